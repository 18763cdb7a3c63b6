// The phone companion's page: pairing, the library, the shared queue, and
// the phone as a microphone.
// Plain script, no build step; every text the guest reads is in strings.js.
'use strict';

(() => {
  // ------------------------------------------------------------- the texts

  const STRINGS = VX_STRINGS; // strings.js

  function pickLanguage() {
    const wanted = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    const code = wanted.slice(0, 2).toLowerCase();
    return STRINGS[code] ? code : 'en';
  }

  const LANG = pickLanguage();
  const T = STRINGS[LANG];
  const errorText = reason => T.err[reason] || T.err.other;

  // ------------------------------------------------------------- constants

  const PAGE_SIZE = 40;
  const SEARCH_DELAY_MS = 150;
  const PING_MS = 20000;
  const SING_PING_MS = 500; // while singing: the game places the voice by these
  // The game refuses pings slower than 2 s; an answer held up that long
  // (a phone waking up) tells nothing anyway.
  const MAX_ROUND_TRIP = 1.5;
  // Frames waiting in the socket beyond this are dropped: they would come
  // too late to be heard.
  const MAX_BUFFERED = 48 * 1024;
  const HIDDEN_STOP_MS = 60000; // a page out of sight that long stops singing
  // The game closes an older page of a phone that opened a newer one.
  const CLOSE_REPLACED = 1001;
  const BACKOFF_FIRST_MS = 500;
  const BACKOFF_MAX_MS = 15000;
  const NAME_KEY = 'vocalumen.name';
  const COLOUR = /^#[0-9a-fA-F]{6}$/;

  const $ = id => document.getElementById(id);

  // ------------------------------------------------------------- state

  const state = {
    token: null,        // the QR token from the address, until used
    socket: null,
    opened: false,      // the current socket reached "open"
    revoked: false,
    retryMs: BACKOFF_FIRST_MS,
    retryTimer: 0,
    pingTimer: 0,
    everWelcomed: false,
    name: '',
    query: '',         // what the search box asks for
    wantedQuery: '',   // the query of the last search sent
    shownQuery: null,  // the query of the rows shown
    seq: 0,
    wantedSeq: -1,      // the answer the list waits for; others are late
    loading: false,
    loaded: 0,          // rows shown for the current query
    total: 0,
    songs: new Map(),   // id -> song, for the rows shown
    queue: null,
    view: 'library'
  };

  // ------------------------------------------------------------- small helpers

  function applyTexts() {
    document.documentElement.lang = LANG;
    for (const el of document.querySelectorAll('[data-t]')) {
      const text = T[el.dataset.t];
      if (typeof text === 'string') el.textContent = text;
    }
    for (const el of document.querySelectorAll('[data-t-placeholder]'))
      el.placeholder = T[el.dataset.tPlaceholder];
    $('view-library').setAttribute('aria-label', T.tabSongs);
  }

  function rememberedName() {
    try {
      return localStorage.getItem(NAME_KEY) || '';
    } catch (e) {
      return '';
    }
  }

  function rememberName(name) {
    try {
      localStorage.setItem(NAME_KEY, name);
    } catch (e) {
      /* private mode: the name is asked again next time */
    }
  }

  let toastTimer = 0;
  function toast(text, bad) {
    const el = $('toast');
    el.textContent = text;
    el.classList.toggle('bad', !!bad);
    el.setAttribute('role', bad ? 'alert' : 'status');
    el.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => (el.hidden = true), bad ? 6000 : 3000);
  }

  function setStatus(text) {
    const el = $('status');
    el.textContent = text || '';
    el.hidden = !text;
  }

  // Relative brightness of "#rrggbb", 0 (black) to 1 (white).
  function brightness(hex) {
    const channel = i => {
      const c = parseInt(hex.substr(i, 2), 16) / 255;
      return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
  }

  function applyColours(colours) {
    if (!colours || typeof colours !== 'object') return;
    for (const key of ['dark', 'light', 'text']) {
      const value = colours[key];
      if (typeof value !== 'string' || !COLOUR.test(value)) continue;
      // A background too light for light text keeps the page's own.
      if (key === 'dark' && brightness(value) > 0.08) continue;
      document.documentElement.style.setProperty('--' + key, value);
    }
  }

  function songTitle(song) {
    return song ? song.title : T.unknownSong;
  }

  // ------------------------------------------------------------- views

  function show(view) {
    for (const name of ['start', 'pair', 'library', 'queue', 'gone'])
      $('view-' + name).hidden = name !== view;
    const inApp = view === 'library' || view === 'queue';
    $('tabs').hidden = !inApp;
    $('sing').hidden = !inApp;
    if (inApp) {
      state.view = view;
      for (const name of ['library', 'queue']) {
        const tab = $('tab-' + name);
        if (name === view) tab.setAttribute('aria-current', 'page');
        else tab.removeAttribute('aria-current');
      }
    }
    document.body.dataset.view = view;
  }

  // ------------------------------------------------------------- pairing

  function showPairing(message) {
    stopSinging();
    stopSocket();
    const byToken = !!state.token;
    $('code-field').hidden = byToken;
    $('pair-intro').textContent = message || (byToken ? T.pairIntroToken : T.pairIntroCode);
    $('pair-error').textContent = '';
    $('pair-name').value = $('pair-name').value || rememberedName();
    setStatus('');
    show('pair');
    (byToken || $('pair-code').value ? $('pair-name') : $('pair-code')).focus();
  }

  function forgetToken() {
    state.token = null;
    history.replaceState(null, '', location.pathname + location.search);
  }

  async function pair(event) {
    event.preventDefault();
    const name = $('pair-name').value.trim();
    const code = $('pair-code').value.replace(/\s+/g, '');
    const error = $('pair-error');
    if (!name || [...name].length > 24) {
      error.textContent = T.err.bad_name;
      $('pair-name').focus();
      return;
    }
    if (!state.token && !/^[0-9]{6}$/.test(code)) {
      error.textContent = T.err.no_token_or_code;
      $('pair-code').focus();
      return;
    }
    const body = state.token ? { token: state.token, name } : { code, name };
    const button = $('pair-submit');
    button.disabled = true;
    button.textContent = T.joining;
    error.textContent = '';
    let answer = null;
    let reply = {};
    try {
      answer = await fetch('/api/pair', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
        credentials: 'same-origin'
      });
      reply = await answer.json().catch(() => ({}));
    } catch (e) {
      answer = null;
    }
    button.disabled = false;
    button.textContent = T.join;
    if (!answer) {
      error.textContent = T.err.network;
      return;
    }
    if (!answer.ok) {
      const reason = reply.error || 'other';
      if (reason === 'bad_token') {
        // The QR code is spent: the typed code is the way in now.
        forgetToken();
        $('code-field').hidden = false;
        $('pair-intro').textContent = T.pairIntroCode;
        $('pair-code').focus();
      } else if (reason === 'bad_code') {
        $('pair-code').select();
        $('pair-code').focus();
      }
      error.textContent = errorText(reason);
      return;
    }
    rememberName(name);
    state.name = reply.name || name;
    forgetToken();
    $('pair-code').value = '';
    state.revoked = false;
    connect();
  }

  // Whether the browser still holds a live session: covers need the cookie,
  // so an unknown cover answers 404 to a paired phone and 401 to others.
  async function sessionAlive() {
    try {
      const answer = await fetch('/covers/0.jpg', { credentials: 'same-origin', cache: 'no-store' });
      return answer.status !== 401;
    } catch (e) {
      return null; // the game cannot be reached at all
    }
  }

  // ------------------------------------------------------------- the socket

  function stopSocket() {
    clearTimeout(state.retryTimer);
    clearInterval(state.pingTimer);
    if (state.socket) {
      const socket = state.socket;
      state.socket = null;
      socket.onclose = socket.onmessage = socket.onopen = null;
      socket.close();
    }
  }

  function connect() {
    stopSocket();
    if (!state.everWelcomed) show('start');
    state.opened = false;
    const socket = new WebSocket(`wss://${location.host}/ws`);
    state.socket = socket;
    socket.onopen = () => {
      state.opened = true;
      state.retryMs = BACKOFF_FIRST_MS;
      setPingRate();
    };
    socket.onmessage = event => {
      let message = null;
      try {
        message = JSON.parse(event.data);
      } catch (e) {
        return;
      }
      if (message && typeof message.type === 'string') receive(message);
    };
    socket.onclose = event => closed(socket, event.code);
  }

  async function closed(socket, code) {
    if (socket !== state.socket) return;
    state.socket = null;
    clearInterval(state.pingTimer);
    state.loading = false;
    if (mic) {
      mic.on = false; // the game stopped hearing it; asked again once welcomed
      renderSing();
    }
    if (state.revoked) {
      showGone();
      return;
    }
    if (code === CLOSE_REPLACED && state.everWelcomed) {
      // The same phone opened the page again elsewhere: this one rests
      // until it is looked at again, so two pages never take turns.
      stopSinging();
      setStatus(T.replaced);
      return;
    }
    if (!state.opened) {
      // A refused upgrade looks the same as a dropped network: ask.
      const alive = await sessionAlive();
      if (alive === false) {
        state.everWelcomed = false;
        showPairing(T.sessionEnded);
        return;
      }
    }
    setStatus(state.everWelcomed ? T.reconnecting : '');
    if (!state.everWelcomed) $('view-start').firstElementChild.textContent = T.reconnecting;
    const wait = state.retryMs * (0.75 + Math.random() * 0.5);
    state.retryMs = Math.min(state.retryMs * 2, BACKOFF_MAX_MS);
    state.retryTimer = setTimeout(connect, wait);
  }

  function send(message) {
    if (!state.socket || state.socket.readyState !== WebSocket.OPEN) return false;
    state.socket.send(JSON.stringify(message));
    return true;
  }

  function showGone() {
    stopSinging();
    stopSocket();
    setStatus('');
    state.everWelcomed = false;
    show('gone');
    $('pair-again').focus();
  }

  function receive(message) {
    switch (message.type) {
      case 'welcome':
        welcome(message);
        break;
      case 'results':
        results(message);
        break;
      case 'queue':
        queueChanged(message);
        break;
      case 'error':
        refused(message);
        break;
      case 'pong':
        pong(message);
        break;
      case 'mic':
        micAnswer(message);
        break;
      case 'revoked':
        state.revoked = true;
        showGone();
        break;
      default:
        break; // anything newer
    }
  }

  function welcome(message) {
    applyColours(message.colors);
    if (typeof message.name === 'string' && message.name) state.name = message.name;
    setStatus('');
    const first = !state.everWelcomed;
    state.everWelcomed = true;
    if (first) {
      show(state.view);
      search(state.query, 0, PAGE_SIZE);
    } else if (state.shownQuery !== state.query || state.loaded === 0) {
      search(state.query, 0, PAGE_SIZE); // typed, or first asked, while the socket was down
    } else if (state.loaded < state.total) {
      watchSentinel(); // a page asked for before the drop is asked again
    }
    if (mic && mic.stream) askToSing(); // singing through a reconnection
  }

  function refused(message) {
    if (message.what === 'search') {
      state.loading = false;
      return;
    }
    if (message.what === 'clock' || message.what === 'mic.stop') return;
    if (message.what === 'mic.start') {
      const reason = message.reason;
      if (mic) stopSinging(reason === 'unavailable' ? T.mic.unavailable : errorText(reason));
      return;
    }
    toast(errorText(message.reason), true);
  }

  // ------------------------------------------------------------- the library

  function search(query, offset, limit) {
    state.seq += 1;
    const sent = send({ type: 'search', seq: state.seq, q: query, offset, limit });
    state.wantedSeq = state.seq;
    state.wantedQuery = query;
    state.loading = sent;
  }

  let searchTimer = 0;
  function typed() {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => {
      const query = $('search').value.trim();
      if (query === state.query) return;
      state.query = query;
      search(query, 0, PAGE_SIZE);
    }, SEARCH_DELAY_MS);
  }

  function results(message) {
    if (message.seq !== state.wantedSeq) return; // an answer overtaken by newer typing
    state.loading = false;
    const songs = Array.isArray(message.songs) ? message.songs : [];
    const list = $('results');
    if (message.offset === 0) {
      list.textContent = '';
      state.songs.clear();
      state.loaded = 0;
      state.shownQuery = state.wantedQuery;
      window.scrollTo(0, 0);
    } else if (message.offset !== state.loaded) {
      return;
    }
    const rows = document.createDocumentFragment();
    for (const song of songs) {
      if (!song || typeof song.id !== 'number') continue;
      state.songs.set(song.id, song);
      rows.appendChild(songRow(song));
    }
    list.appendChild(rows);
    state.loaded += songs.length;
    state.total = Number(message.total) || 0;
    $('result-count').textContent = state.total ? T.songsCount(state.total) : T.noSongs;
    if (state.loaded < state.total && songs.length) watchSentinel();
  }

  function coverElement(song) {
    if (song && song.cover) {
      const img = document.createElement('img');
      img.className = 'cover';
      img.alt = '';
      img.loading = 'lazy';
      img.decoding = 'async';
      img.width = 56;
      img.height = 56;
      img.src = `/covers/${song.id}.jpg`;
      img.addEventListener('error', () => img.removeAttribute('src'), { once: true });
      return img;
    }
    const placeholder = document.createElement('span');
    placeholder.className = 'cover placeholder';
    return placeholder;
  }

  function namesElement(song, second) {
    const names = document.createElement('span');
    names.className = 'names';
    const title = document.createElement('span');
    title.className = 'title';
    title.textContent = songTitle(song);
    const artist = document.createElement('span');
    artist.className = 'artist';
    artist.textContent = second;
    names.append(title, artist);
    return names;
  }

  function songRow(song) {
    const row = document.createElement('li');
    row.className = 'song-row';
    row.dataset.id = song.id;
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'song';
    const meta = document.createElement('span');
    meta.className = 'meta';
    if (song.language) {
      const lang = document.createElement('span');
      lang.className = 'lang';
      lang.textContent = song.language;
      meta.appendChild(lang);
    }
    if (song.duet) {
      const duet = document.createElement('span');
      duet.className = 'tag duet';
      duet.textContent = T.duet;
      meta.appendChild(duet);
    }
    button.append(coverElement(song), namesElement(song, song.artist || ''), meta);
    row.appendChild(button);
    return row;
  }

  // Re-observing reports the sentinel's place now, so a page that leaves it
  // on screen (a tall tablet) asks for the next one too.
  const observer =
    'IntersectionObserver' in window
      ? new IntersectionObserver(
          entries => {
            if (entries.some(e => e.isIntersecting)) more();
          },
          { rootMargin: '0px 0px 600px 0px' }
        )
      : null;

  function watchSentinel() {
    if (!observer) return;
    observer.unobserve($('sentinel'));
    observer.observe($('sentinel'));
  }

  function more() {
    if (state.loading || state.loaded >= state.total || !state.everWelcomed) return;
    search(state.query, state.loaded, PAGE_SIZE);
  }

  // ------------------------------------------------------------- the queue

  let pendingSong = null;

  function askSinger(song) {
    if ($('singer-dialog').open) return;
    pendingSong = song;
    $('singer-song').textContent = `${song.title} — ${song.artist}`;
    $('singer-name').value = state.name || rememberedName();
    $('singer-error').textContent = '';
    $('singer-dialog').showModal();
    $('singer-name').select();
  }

  function addSong(event) {
    event.preventDefault();
    const singer = $('singer-name').value.trim();
    if (!singer || [...singer].length > 24) {
      $('singer-error').textContent = T.err.bad_singer;
      return;
    }
    if (!pendingSong) return;
    if (!send({ type: 'queue.add', song: pendingSong.id, singer })) {
      $('singer-error').textContent = T.reconnecting;
      return;
    }
    toast(T.added(pendingSong.title));
    pendingSong = null;
    $('singer-dialog').close();
  }

  let pendingRemoval = null;

  function askRemove(entry) {
    pendingRemoval = entry;
    $('confirm-text').textContent = T.confirmRemove(songTitle(entry.song));
    $('confirm-dialog').showModal();
    $('confirm-no').focus();
  }

  function removeEntry(event) {
    event.preventDefault();
    if (pendingRemoval) send({ type: 'queue.remove', entry: pendingRemoval.entry });
    pendingRemoval = null;
    $('confirm-dialog').close();
  }

  function queueChanged(message) {
    state.queue = {
      now: message.now && typeof message.now === 'object' ? message.now : null,
      entries: Array.isArray(message.entries) ? message.entries : []
    };
    renderQueue();
  }

  // Who sings, with the guest's own entries marked.
  function singerLine(singer, mine) {
    const line = document.createElement('span');
    line.className = 'singer';
    const name = document.createElement('span');
    name.className = 'singer-name';
    name.textContent = singer;
    line.appendChild(name);
    if (mine) {
      const tag = document.createElement('span');
      tag.className = 'tag you';
      tag.textContent = T.you;
      line.appendChild(tag);
    }
    return line;
  }

  function entryRow(entry, index) {
    const row = document.createElement('li');
    row.className = 'entry' + (entry.mine ? ' mine' : '');
    row.dataset.entry = entry.entry;
    const pos = document.createElement('span');
    pos.className = 'pos';
    pos.textContent = index + 1;
    const names = namesElement(entry.song, entry.song ? entry.song.artist : '');
    names.appendChild(singerLine(entry.singer, entry.mine));
    row.append(pos, coverElement(entry.song), names);
    if (entry.mine) {
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'remove';
      const icon = document.createElement('img');
      icon.src = 'remove.svg';
      icon.alt = '';
      icon.width = icon.height = 24;
      remove.appendChild(icon);
      remove.setAttribute('aria-label', T.removeLabel(songTitle(entry.song)));
      remove.addEventListener('click', () => askRemove(entry));
      row.appendChild(remove);
    }
    return row;
  }

  function renderQueue() {
    const queue = state.queue;
    const now = $('now');
    now.textContent = '';
    now.classList.toggle('idle', !queue.now);
    if (queue.now) {
      const song = queue.now.song;
      const names = namesElement(song, song ? song.artist : '');
      names.appendChild(singerLine(queue.now.singer, false));
      now.append(coverElement(queue.now.song), names);
    } else {
      now.textContent = T.nothingPlaying;
    }
    const list = $('queue-list');
    const rows = document.createDocumentFragment();
    queue.entries.forEach((entry, index) => rows.appendChild(entryRow(entry, index)));
    list.textContent = '';
    list.appendChild(rows);
    $('queue-empty').hidden = queue.entries.length > 0;
    const mine = queue.entries.findIndex(e => e.mine);
    $('my-place').textContent = mine < 0 ? '' : mine === 0 ? T.placeNext : T.place(mine + 1);
    const count = $('queue-count');
    count.textContent = queue.entries.length;
    count.hidden = queue.entries.length === 0;
  }

  // ------------------------------------------------------------- singing

  // The capture while the guest sings (null otherwise): the microphone's
  // stream, an audio graph that cuts it into 10 ms frames (mic-worklet.js),
  // and whether the game hears it (`on`). Frames go to the game only then.
  let mic = null;

  function micSupported() {
    return !!(
      navigator.mediaDevices &&
      navigator.mediaDevices.getUserMedia &&
      window.AudioContext &&
      window.AudioWorkletNode
    );
  }

  function micErrorText(error) {
    switch (error && error.name) {
      case 'NotAllowedError':
      case 'SecurityError':
        return T.mic.refused;
      case 'NotFoundError':
      case 'OverconstrainedError':
        return T.mic.none;
      case 'NotReadableError':
      case 'AbortError':
        return T.mic.busy;
      default:
        return T.mic.unsupported;
    }
  }

  function newAudioContext() {
    let ctx = new AudioContext({ latencyHint: 'interactive' });
    if (ctx.sampleRate < 8000 || ctx.sampleRate > 96000) {
      // The game takes 8 to 96 kHz.
      ctx.close().catch(() => {});
      ctx = new AudioContext({ latencyHint: 'interactive', sampleRate: 48000 });
    }
    return ctx;
  }

  async function startSinging() {
    if (mic) return;
    if (!micSupported()) {
      toast(T.mic.unsupported, true);
      return;
    }
    const capture = {
      ctx: null,
      stream: null,
      source: null,
      node: null,
      asked: false, // mic.start went out
      on: false,
      colour: null,
      seq: 0,
      offset: null, // phone time - audio clock time, in seconds
      estimates: [],
      level: 0,
      raf: 0,
      lock: null,
      hiddenTimer: 0
    };
    mic = capture;
    renderSing();
    try {
      // Made and started at the tap: later, without the guest's gesture, a
      // browser may not let it run.
      capture.ctx = newAudioContext();
      capture.ctx.resume().catch(() => {});
    } catch (e) {
      stopSinging(T.mic.unsupported);
      return;
    }
    let stream = null;
    try {
      stream = await navigator.mediaDevices.getUserMedia({
        audio: {
          echoCancellation: false,
          noiseSuppression: false,
          autoGainControl: false,
          channelCount: 1
        }
      });
    } catch (e) {
      if (mic === capture) stopSinging(micErrorText(e));
      return;
    }
    if (mic !== capture) {
      // Stopped while the browser asked.
      for (const track of stream.getTracks()) track.stop();
      return;
    }
    capture.stream = stream;
    try {
      await capture.ctx.audioWorklet.addModule('mic-worklet.js');
      if (mic !== capture) return;
      capture.source = capture.ctx.createMediaStreamSource(stream);
      // No output: nothing reaches the speakers (no echo), and a node
      // without outputs is processed all the same.
      capture.node = new AudioWorkletNode(capture.ctx, 'vx-mic-frames', {
        numberOfInputs: 1,
        numberOfOutputs: 0,
        channelCount: 1,
        channelCountMode: 'explicit',
        channelInterpretation: 'speakers'
      });
      capture.node.port.onmessage = event => heard(capture, event.data);
      capture.source.connect(capture.node);
      await capture.ctx.resume();
    } catch (e) {
      if (mic === capture) stopSinging(T.mic.unsupported);
      return;
    }
    if (mic !== capture) return;
    for (const track of stream.getAudioTracks())
      track.addEventListener('ended', () => mic === capture && stopSinging(T.mic.lost));
    keepAwake();
    drawLevel(capture);
    setPingRate();
    askToSing();
  }

  // Asks the game to hear this phone (again, after a reconnection).
  function askToSing() {
    if (!mic || !mic.stream || !state.everWelcomed) return;
    if (send({ type: 'mic.start' })) {
      mic.asked = true;
      ping(); // the game places the voice by the clock: a first reading at once
    }
  }

  // Stops singing: the game is told, the microphone and the audio let go.
  // `problem`, when given, is said to the guest.
  function stopSinging(problem) {
    const capture = mic;
    if (!capture) return;
    mic = null;
    if (capture.asked) send({ type: 'mic.stop' });
    if (capture.node) {
      capture.node.port.onmessage = null;
      capture.node.port.postMessage('stop');
    }
    if (capture.source) capture.source.disconnect();
    if (capture.stream) for (const track of capture.stream.getTracks()) track.stop();
    if (capture.ctx) capture.ctx.close().catch(() => {});
    cancelAnimationFrame(capture.raf);
    clearTimeout(capture.hiddenTimer);
    if (capture.lock) capture.lock.release().catch(() => {});
    capture.lock = null;
    setPingRate();
    renderSing();
    if (problem) toast(problem, true);
  }

  function micAnswer(message) {
    if (!mic) return; // the answer to a mic.stop
    if (message.on === true) {
      mic.on = true;
      const colour = message.colour;
      mic.colour = typeof colour === 'string' && COLOUR.test(colour) ? colour : null;
      renderSing();
    } else if (message.reason === 'full') {
      stopSinging(T.mic.full);
    } else if (mic.on) {
      stopSinging(); // the game no longer hears this phone
    }
  }

  function ping() {
    send({ type: 'ping', t: performance.now() / 1000 });
  }

  function setPingRate() {
    clearInterval(state.pingTimer);
    if (state.socket && state.opened)
      state.pingTimer = setInterval(ping, mic ? SING_PING_MS : PING_MS);
  }

  // Each answered ping tells the game how the phone's clock and its own
  // line up.
  function pong(message) {
    const back = performance.now() / 1000;
    const sent = message.t;
    const game = message.game;
    if (!Number.isFinite(sent) || !Number.isFinite(game)) return;
    const trip = back - sent;
    if (!(trip >= 0 && trip <= MAX_ROUND_TRIP)) return;
    send({ type: 'clock', sent, game, back });
  }

  // The phone's time (performance.now() in seconds) minus the audio clock's,
  // for a sample being processed now: when it is processed is when it was
  // captured, but for the microphone's own delay (the game measures that).
  function clockEstimate(ctx) {
    if (typeof ctx.getOutputTimestamp === 'function') {
      const stamp = ctx.getOutputTimestamp();
      // performanceTime is when contextTime leaves the speaker: processing
      // runs the output's latency ahead of that.
      if (stamp && stamp.contextTime > 0 && stamp.performanceTime > 0)
        return (
          stamp.performanceTime / 1000 -
          stamp.contextTime -
          (ctx.outputLatency || ctx.baseLatency || 0)
        );
    }
    return performance.now() / 1000 - ctx.currentTime;
  }

  // The phone time of an audio clock time. The offset stays put, so the
  // frames follow each other without gaps; it moves only when a second's
  // readings drift more than 10 ms from it (the two clocks run apart, or
  // the audio was held up).
  function phoneTime(capture, contextTime) {
    const estimate = clockEstimate(capture.ctx);
    if (capture.offset === null) capture.offset = estimate;
    capture.estimates.push(estimate);
    if (capture.estimates.length >= 100) {
      const mean = capture.estimates.reduce((a, b) => a + b, 0) / capture.estimates.length;
      capture.estimates.length = 0;
      if (Math.abs(mean - capture.offset) > 0.01) capture.offset = mean;
    }
    return contextTime + capture.offset;
  }

  // A 10 ms frame from the worklet: the level meter, and to the game.
  function heard(capture, data) {
    if (mic !== capture || !data || !(data.samples instanceof Float32Array)) return;
    const samples = data.samples;
    if (!Number.isFinite(data.start) || samples.length === 0 || samples.length > 2000) return;
    let sum = 0;
    for (let i = 0; i < samples.length; ++i) sum += samples[i] * samples[i];
    capture.level = Math.max(capture.level, Math.sqrt(sum / samples.length));
    const socket = state.socket;
    if (!capture.on || !socket || socket.readyState !== WebSocket.OPEN) return;
    const rate = capture.ctx.sampleRate;
    const time = phoneTime(capture, data.start / rate);
    const seq = capture.seq;
    capture.seq = (capture.seq + 1) >>> 0;
    if (socket.bufferedAmount > MAX_BUFFERED) return;
    // "VXA1", sequence, phone time, rate, then int16 samples, little-endian.
    const bytes = new ArrayBuffer(20 + 2 * samples.length);
    const view = new DataView(bytes);
    view.setUint32(0, 0x31415856, true);
    view.setUint32(4, seq, true);
    view.setFloat64(8, time, true);
    view.setUint32(16, rate, true);
    for (let i = 0; i < samples.length; ++i) {
      const x = Math.max(-1, Math.min(1, samples[i] || 0));
      view.setInt16(20 + 2 * i, Math.round(x * 32767), true);
    }
    socket.send(bytes);
  }

  // The meter: the loudest 10 ms since the last picture, on a 60 dB scale,
  // falling back smoothly.
  function drawLevel(capture) {
    if (mic !== capture) return;
    const db = capture.level > 1e-6 ? 20 * Math.log10(capture.level) : -120;
    const shown = Math.max(0, Math.min(1, (db + 60) / 60));
    $('sing-level').style.transform = `scaleX(${shown.toFixed(3)})`;
    capture.level *= 0.8;
    capture.raf = requestAnimationFrame(() => drawLevel(capture));
  }

  // The screen stays on while singing (where the browser can).
  async function keepAwake() {
    const capture = mic;
    if (!capture || capture.lock || document.hidden || !navigator.wakeLock) return;
    try {
      const lock = await navigator.wakeLock.request('screen');
      if (mic !== capture || capture.lock) {
        lock.release().catch(() => {});
        return;
      }
      capture.lock = lock;
      lock.addEventListener('release', () => {
        if (capture.lock === lock) capture.lock = null;
      });
    } catch (e) {
      /* refused (a battery saver): the screen may go dark */
    }
  }

  function singVisibility() {
    if (!mic) return;
    clearTimeout(mic.hiddenTimer);
    if (document.hidden) mic.hiddenTimer = setTimeout(() => stopSinging(), HIDDEN_STOP_MS);
    else keepAwake(); // a lock ends when the page is hidden
  }

  function renderSing() {
    const singing = !!mic;
    $('sing-start').hidden = singing;
    $('sing-live').hidden = !singing;
    $('sing').classList.toggle('on', singing);
    if (!singing) {
      $('sing-level').style.transform = 'scaleX(0)';
      return;
    }
    const heardNow = mic.on && !!state.socket && state.opened;
    const away = mic.asked && !(state.socket && state.opened);
    $('sing-state').textContent = heardNow ? T.micOn : away ? T.reconnecting : T.micStarting;
    $('sing').classList.toggle('heard', heardNow);
    if (mic.colour) $('sing').style.setProperty('--meter', mic.colour);
    else $('sing').style.removeProperty('--meter');
  }

  // ------------------------------------------------------------- start

  function wire() {
    $('pair-form').addEventListener('submit', pair);
    $('pair-code').addEventListener('input', e => {
      e.target.value = e.target.value.replace(/[^0-9]/g, '').slice(0, 6);
    });
    $('search').addEventListener('input', typed);
    $('search').addEventListener('keydown', e => {
      if (e.key === 'Enter') e.target.blur(); // closes the phone's keyboard
    });
    $('results').addEventListener('click', e => {
      const row = e.target.closest('.song-row');
      const song = row && state.songs.get(Number(row.dataset.id));
      if (song) askSinger(song);
    });
    $('singer-form').addEventListener('submit', addSong);
    $('singer-cancel').addEventListener('click', () => $('singer-dialog').close());
    $('confirm-dialog').querySelector('form').addEventListener('submit', removeEntry);
    $('confirm-no').addEventListener('click', () => $('confirm-dialog').close());
    $('tab-library').addEventListener('click', () => show('library'));
    $('tab-queue').addEventListener('click', () => show('queue'));
    $('pair-again').addEventListener('click', () => {
      state.revoked = false;
      showPairing();
    });
    $('toast').addEventListener('click', () => ($('toast').hidden = true));
    $('sing-start').addEventListener('click', startSinging);
    $('sing-stop').addEventListener('click', () => stopSinging());
    document.addEventListener('visibilitychange', singVisibility);
    document.addEventListener('visibilitychange', () => {
      // A phone waking up reconnects at once instead of after its backoff.
      if (!document.hidden && !state.socket && state.everWelcomed && !state.revoked) {
        state.retryMs = BACKOFF_FIRST_MS;
        connect();
      }
    });
    window.addEventListener('offline', () => state.everWelcomed && setStatus(T.offline));
  }

  async function start() {
    applyTexts();
    wire();
    const match = /(?:^#|&)t=([A-Za-z0-9_-]+)/.exec(location.hash);
    const alive = await sessionAlive();
    if (match && alive !== true) {
      state.token = match[1];
      showPairing();
      return;
    }
    if (match) forgetToken(); // paired already: the code stays good for another guest
    if (alive === false) showPairing();
    else connect();
  }

  start();
})();
