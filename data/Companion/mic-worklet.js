// The phone's microphone, cut into 10 ms frames on the audio thread. Each
// frame goes to the page with the audio clock's frame number of its first
// sample; the page stamps it with the phone's time and sends it to the game.
// Loaded by app.js through audioWorklet.addModule (no inline code: the
// page's content policy forbids it).
'use strict';

class VxMicFrames extends AudioWorkletProcessor {
  constructor() {
    super();
    this.size = Math.max(1, Math.round(sampleRate / 100));
    this.frame = new Float32Array(this.size);
    this.filled = 0;
    this.start = 0; // the frame number of frame[0]
    this.next = -1; // the frame number the next block should start at
    this.stopped = false;
    this.port.onmessage = event => {
      if (event.data === 'stop') this.stopped = true;
    };
  }

  process(inputs) {
    if (this.stopped) return false;
    const input = inputs[0];
    const samples = input && input[0];
    if (!samples || samples.length === 0) return true; // not connected (yet)
    // A block that does not follow the last one: the part gathered so far
    // would be stamped wrongly, so it goes.
    if (currentFrame !== this.next) this.filled = 0;
    this.next = currentFrame + samples.length;
    for (let i = 0; i < samples.length; ) {
      if (this.filled === 0) this.start = currentFrame + i;
      const take = Math.min(samples.length - i, this.size - this.filled);
      this.frame.set(samples.subarray(i, i + take), this.filled);
      this.filled += take;
      i += take;
      if (this.filled === this.size) {
        const frame = this.frame;
        this.port.postMessage({ start: this.start, samples: frame }, [frame.buffer]);
        this.frame = new Float32Array(this.size);
        this.filled = 0;
      }
    }
    return true;
  }
}

registerProcessor('vx-mic-frames', VxMicFrames);
