/*
 * Turns the current line of each part, and what each player sang in it, into note strips of three
 * pieces (left end, middle, right end) gathered in FStrips; DrawStrips then draws and empties that
 * list. The layout methods only fill FStrips, so DrawSentenceBG, DrawSentence and DrawSentenceSang
 * lay out and then flush, while AddGoldenSparkles reuses the same layouts just for the strips'
 * positions and discards them. Each note is placed by PlaceNote and then moved by the note
 * modifiers at the clock's MidBeatD; State supplies the song, players, clock, effects and fades.
 */
#include "screens/sing/sing_draw.h"

#include "game/note_mods.h"
#include "game/players.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/particles.h"
#include "screens/sing/sing_model.h"
#include "songs/song.h"

#include <algorithm>
#include <cmath>

namespace vx {

TSingDraw* SingDraw = nullptr;

namespace {

// 0 stands for a texture that is missing or not yet on the graphics card, so a strip still gets a
// slot in its three-texture array.
uint32_t TextureId(const std::unique_ptr<TTextureEntry>& entry) {
  return entry && entry->HasGraphicsTexture() ? uint32_t(entry->GrTexNum) : 0;
}

// One quad from xa to xb (xa is the texture's left edge even when the frame
// is mirrored) with the whole texture.
TQuad StripQuad(float xa, float xb, float y0, float y1, const TRGBA& color) {
  // Corners run top-left, bottom-left, bottom-right, top-right; u goes 0 to 1 from xa to xb and v
  // goes 0 to 1 from y0 to y1.
  TQuad q;
  q[0] = {xa, y0, 0, 0, 0, color};
  q[1] = {xa, y1, 0, 0, 1, color};
  q[2] = {xb, y1, 0, 1, 1, color};
  q[3] = {xb, y0, 0, 1, 0, color};
  return q;
}

} // namespace

TStripTextures TSingDraw::NoteTextures(int32_t index) {
  // Index 0 is the grey song note and 1..6 the players; any other index, or no graphics, gives
  // three zero textures.
  if (!Graphics || index < 0 || index > 6)
    return {};
  const TBasicTextures& t = Graphics->Tex();
  const size_t i = size_t(index);
  return {TextureId(t.NoteLeft[i]), TextureId(t.NoteMid[i]), TextureId(t.NoteRight[i])};
}

TStripTextures TSingDraw::GlowTextures(int32_t index) {
  if (!Graphics || index < 0 || index > 6)
    return {};
  const TBasicTextures& t = Graphics->Tex();
  const size_t i = size_t(index);
  return {TextureId(t.NoteBGLeft[i]), TextureId(t.NoteBGMid[i]), TextureId(t.NoteBGRight[i])};
}

void TSingDraw::ManipulateNotesFrame(TNotesFrame& frame) {
  if (!State.Song)
    return;
  // The resolution is settled first so the modifiers below work with the value the notes are
  // placed with.
  AdjustResolution(State.Song->Header);
  if (State.Mods && State.Clock)
    State.Mods->ModifyNoteFrame(frame, State.Clock->MidBeatD, State.Song->Header.Resolution);
}

int32_t TSingDraw::PartOfPlayer(int32_t playerNum) const {
  const TPlayer* player = State.Players ? State.Players->Player(playerNum) : nullptr;
  return player ? player->SongPart : 0;
}

const TSentence* TSingDraw::CurrentLine(int32_t partIndex) const {
  if (!State.Song)
    return nullptr;
  const TSongPart& part = State.Song->PartAt(partIndex);
  // Akt outside the part's lines (such as -1 before the first line) yields null, and every caller
  // then draws nothing for that part.
  if (part.Akt < 0 || part.Akt >= part.GetSentencesCount())
    return nullptr;
  return &part.Sentences[size_t(part.Akt)];
}

TNote TSingDraw::Placed(const TNotesFrame& frame, const TSentence& line, const TNote& note,
                        float height) {
  TNote n = note;
  PlaceNote(frame, line, height, State.ScreenX, n);
  if (State.Mods && State.Clock && State.Song)
    State.Mods->ModifyNote(n, State.Clock->MidBeatD, State.Song->Header.Resolution);
  return n;
}

void TSingDraw::DrawStrips(int16_t direction) {
  TDrawTarget& target = DrawTarget();
  target.SetTexturing(true);
  target.SetBlending(true);
  // Pass 0 draws X0..X1, pass 1 X1..X2 (skipped for strips without a middle in this direction),
  // pass 2 X2..X3. Within a pass, a texture is bound only when it differs from the previous
  // strip's, and `any` forces the first bind even for texture 0. Example: three notes of one
  // player bind once per pass, three binds instead of nine.
  for (size_t pass = 0; pass < 3; ++pass) {
    uint32_t bound = 0;
    bool any = false;
    for (const TStripDraw& d : FStrips) {
      const TNoteStrip& s = d.Strip;
      if (pass == 1 && !s.HasMiddle(direction))
        continue;
      if (!any || d.Textures[pass] != bound) {
        bound = d.Textures[pass];
        target.BindTexture(bound);
        any = true;
      }
      const TRGBA color{d.Tint.R, d.Tint.G, d.Tint.B, d.Alpha};
      const float xa = pass == 0 ? s.X0 : pass == 1 ? s.X1 : s.X2;
      const float xb = pass == 0 ? s.X1 : pass == 1 ? s.X2 : s.X3;
      target.DrawQuad(StripQuad(xa, xb, s.Y0, s.Y1, color));
    }
  }
  // Emptied so the next layout starts from no strips.
  FStrips.clear();
}

void TSingDraw::AddSparkles(int32_t noteNum, bool golden, const TNoteStrip& strip,
                            float chancePerUnit, float alpha) {
  if (!State.Effects || State.ScreenCur != 0)
    return;
  // The chance grows with the strip's width; a strip 50 units wide at 40 per unit gives 20, handed
  // to GetRandom together with the step's TimeSkip.
  const float chance = std::fabs(strip.X3 - strip.X0) * chancePerUnit / 100;
  const int32_t n = State.Effects->GetRandom(State.TimeSkip, chance);
  // A mirrored frame has X3 left of X0, so the span is ordered before the effects get it.
  const float x1 = std::min(strip.X0, strip.X3), x2 = std::max(strip.X0, strip.X3);
  for (int32_t i = 0; i < n; ++i)
    State.Effects->AddNoteEffect(noteNum, golden, x1, x2, strip.Y0, strip.Y1, alpha, -0.6f);
}

void TSingDraw::DrawSentenceBG(const TNotesFrame& frame, int32_t part, int32_t player) {
  const TSentence* line = CurrentLine(part);
  if (!line || line->Notes.empty() || !State.Clock)
    return;
  // Glows are given twice the height the notes get and use texture player+1, because index 0 is
  // the grey song note.
  const float pulse = BackgroundPulse(State.Clock->CurrentTime, State.LineAlphaOf(part));
  const TStripTextures textures = GlowTextures(player + 1);
  FStrips.clear();
  for (const TNote& note : line->Notes) {
    if (note.FreeStyle())
      continue;
    TNote n = Placed(frame, *line, note, 4 * frame.NotesH);
    ClampNoteWidthHalf(n);
    // The pulse times the note's own alpha can leave 0..1, so it is clamped.
    FStrips.push_back({BackgroundStrip(frame, n), textures, std::clamp(pulse * n.Alpha, 0.f, 1.f)});
  }
  DrawStrips(frame.Direction);
}

std::vector<TSingDraw::TGoldenNote> TSingDraw::LayOutSentence(const TNotesFrame& frame,
                                                              int32_t part) {
  FStrips.clear();
  std::vector<TGoldenNote> golden;
  const TSentence* line = CurrentLine(part);
  if (!line)
    return golden;
  const float alpha = State.LineAlphaOf(part) * 0.9f;
  for (size_t i = 0; i < line->Notes.size(); ++i) {
    const TNote& note = line->Notes[i];
    if (note.FreeStyle())
      continue;
    TNote n = Placed(frame, *line, note, 2 * frame.NotesH);
    ClampNoteWidthFull(n);
    // Colours 1..6 pick that player's note texture; 0, negative or larger values fall back to the
    // grey one.
    const int32_t texture = note.Color > 0 && note.Color <= 6 ? note.Color : 0;
    const TNoteStrip strip = NoteStrip(frame, n);
    // A rap note goes in as beads, yet its golden entry below keeps the strip of the whole note.
    if (note.Rap())
      LayOutRapNote(frame, *line, note, NoteTextures(texture), alpha);
    else
      FStrips.push_back({strip, NoteTextures(texture), alpha * n.Alpha});
    if (note.Golden())
      golden.push_back({int32_t(i), strip, n.Alpha});
  }
  return golden;
}

// A rap note asks for no pitch, only the rhythm: it is drawn as one short
// bead a beat, tinted apart from the sung notes' bars.
void TSingDraw::LayOutRapNote(const TNotesFrame& frame, const TSentence& line, const TNote& note,
                              const TStripTextures& textures, float alpha) {
  TNote beat = note;
  beat.BeatLength = 1;
  // A four-beat rap note starting at beat 10 gives one-beat beads at 10, 11, 12 and 13; a length
  // of zero or less gives none.
  for (int32_t b = 0; b < std::min(note.BeatLength, kMaxRapBeads); ++b) {
    beat.BeatStart = note.BeatStart + b;
    TNote n = Placed(frame, line, beat, 2 * frame.NotesH);
    ClampNoteWidthFull(n);
    FStrips.push_back({NoteStrip(frame, n), textures, alpha * n.Alpha, kRapTint});
  }
}

void TSingDraw::DrawSentence(const TNotesFrame& frame, int32_t part, bool /*editor*/) {
  LayOutSentence(frame, part);
  DrawStrips(frame.Direction);
}

TSingDraw::TSungLayout TSingDraw::LayOutSentenceSang(const TNotesFrame& frame, int32_t playerNum) {
  FStrips.clear();
  TSungLayout layout;
  const TPlayer* player = State.Players ? State.Players->Player(playerNum) : nullptr;
  const int32_t part = PartOfPlayer(playerNum);
  const TSentence* line = CurrentLine(part);
  if (!line || !player || !State.Clock || !State.Song)
    return layout;
  // The player's sung lines are indexed like the part's lines; an empty Nuta means nothing was
  // sung on this line yet.
  const size_t akt = size_t(State.Song->PartAt(part).Akt);
  if (akt >= player->Sentence.size() || player->Sentence[akt].Nuta.empty())
    return layout;
  const TSingClock& clock = *State.Clock;
  const float bw = BeatWidth(frame, *line);
  // Whether the clock has passed the point of the last pause is handed to GrowSungNote with each
  // sung note.
  const bool pastPause = double(clock.CurrentTime) > State.PausedTime;
  const float lineAlpha = State.LineAlphaOf(part);
  const float alpha = lineAlpha * 0.9f;
  const TStripTextures textures = NoteTextures(playerNum + 1);
  const std::vector<TNote>& sung = player->Sentence[akt].Nuta;
  for (size_t i = 0; i < sung.size(); ++i) {
    const TNote& note = sung[i];
    TNote n = Placed(frame, *line, note, 2 * frame.NotesH);
    ClampNoteWidthFull(n);
    TNoteStrip strip = NoteStrip(frame, n);
    GrowSungNote(n, bw, clock, pastPause, frame.Direction, strip);
    FStrips.push_back({strip, textures, std::clamp(alpha * n.Alpha, 0.f, 1.f)});
    // Scoring keeps sung notes plain (":") and marks those sung on a golden
    // note by their doubled beat value.
    if (note.Golden() || note.ExtData.BeatValue > 1)
      layout.Golden.push_back({int32_t(i), strip, n.Alpha});
    // A star appears only once the sung note stops growing, and its alpha depends on the time
    // since the note's end beat.
    if (note.Perfect && !NoteIsGrowing(note, clock)) {
      const float end = GetTimeFromBeat(*State.Song, note.BeatStart + note.BeatLength);
      layout.Stars.push_back({StarAlpha(clock.CurrentTime, end, lineAlpha, n.Alpha),
                              StarX(frame, *line, note, bw, State.ScreenX), strip.Y0 + 5});
    }
  }
  return layout;
}

void TSingDraw::DrawSentenceSang(const TNotesFrame& frame, int32_t playerNum) {
  const TSungLayout layout = LayOutSentenceSang(frame, playerNum);
  DrawStrips(frame.Direction);
  // Stars go after the strips so they sit on top; fully faded ones are skipped.
  for (const TStar& s : layout.Stars)
    if (s.Alpha > 0)
      DrawNoteStar(s.Alpha, s.Y, s.X);
}

void TSingDraw::AddGoldenSparkles(const TNotesFrame& frame, int32_t playerNum) {
  // Invisible notes throw nothing: the lyrics (and the notes with them) are
  // faded out.
  const int32_t part = PartOfPlayer(playerNum);
  const float lineAlpha = State.LineAlphaOf(part);
  if (lineAlpha <= 0)
    return;
  // The song's golden notes throw sparkles at 40 per unit, the golden notes the player sang at 80;
  // both layouts leave strips in FStrips, which are thrown away below so the next draw starts
  // empty.
  for (const TGoldenNote& g : LayOutSentence(frame, part))
    AddSparkles(g.Index, false, g.Strip, 40, lineAlpha * 0.7f * g.NoteAlpha);
  for (const TGoldenNote& g : LayOutSentenceSang(frame, playerNum).Golden)
    AddSparkles(g.Index, true, g.Strip, 80, lineAlpha * 0.7f * g.NoteAlpha);
  FStrips.clear();
}

void TSingDraw::DrawNoteStar(float alpha, float y, float x) {
  // A non-finite alpha becomes 0; the star is one of 16 frames side by side in its texture, so
  // frame k spans u from k/16 to (k+1)/16.
  alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.f, 1.f) : 0.f;
  const float u0 = float(StarFrameFor(alpha)) / 16;
  const float u1 = u0 + 1.0f / 16;
  // The star is 72 units tall and 72 divided by the aspect wide; an aspect of zero or less counts
  // as 1.
  const float w = 36 / (State.ScreenAspectW > 0 ? State.ScreenAspectW : 1);
  const TRGBA color{1, 1, 1, alpha};
  TDrawTarget& target = DrawTarget();
  target.SetTexturing(true);
  target.SetBlending(true);
  if (Graphics && Graphics->Tex().NoteStar)
    target.BindTexture(TextureId(Graphics->Tex().NoteStar));
  TQuad q;
  q[0] = {x - w, y - 36, 0, u0, 0, color};
  q[1] = {x - w, y + 36, 0, u0, 1, color};
  q[2] = {x + w, y + 36, 0, u1, 1, color};
  q[3] = {x + w, y - 36, 0, u1, 0, color};
  target.DrawQuad(q);
}

void TSingDraw::DrawBlackBackground() {
  TDrawTarget& target = DrawTarget();
  // Without blending or texturing the quad replaces whatever was drawn before it.
  target.SetBlending(false);
  target.SetTexturing(false);
  const TRGBA black{0, 0, 0, 1};
  // The whole window, past the canvas's sides where it is wider.
  const TCanvasView& v = DrawMetrics().View;
  TQuad q;
  q[0] = {v.Left, v.Top, 0, 0, 0, black};
  q[1] = {v.Left, v.Bottom, 0, 0, 1, black};
  q[2] = {v.Right, v.Bottom, 0, 1, 1, black};
  q[3] = {v.Right, v.Top, 0, 1, 0, black};
  target.DrawQuad(q);
}

} // namespace vx
