#include "screens/sing/screen_sing.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "game/note_mods.h"
#include "game/players.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "render/texture.h"
#include "render/video.h"
#include "screens/sing/sing_data.h"
#include "screens/sing/sing_duet.h"
#include "screens/sing/sing_line_bonus.h"
#include "screens/sing/sing_lyrics_fade.h"
#include "screens/sing/sing_model.h"
#include "screens/sing/sing_notes_layout.h"
#include "screens/sing/sing_stems.h"
#include "songs/song.h"
#include "theme/theme.h"
#include "ui/decorative.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

namespace vx {

namespace {

// Without lyrics the song information sits this far below its place in the
// theme, clear of the middle of the picture.
constexpr float kInfoDropWithoutLyrics = 70;

// A duet's two lines in the lyrics band: part 1 where the line being sung
// stands, part 2 where the next line would.
constexpr float kDuetLineY[2] = {490, 538};

// The prefix lists of the theme ("SingStatic...") also hold the sections the
// screen places by name; added twice they would show while the named ones
// are hidden.
const std::set<std::string>& NamedStatics() {
  static const std::set<std::string> names = {"SingStaticTime", "SingStaticLyrics",
                                              "SingStaticLyricsTranslate", "SingStaticInfo",
                                              "SingStaticVignette"};
  return names;
}

} // namespace

TScreenSing::TScreenSing()
    : TScreen("ScreenSing"), FHelpBar(std::make_unique<TMenuHelpBar>()),
      FSecondHelpBar(std::make_unique<TMenuHelpBar>()) {
  Log().Info("TScreenSing.Create");
  // A finished line shows each singer's rating of it, and sparkles for a
  // line sung perfectly.
  FBeats.OnSentenceEnd = [this](int32_t part, int32_t line) {
    if (CurrentSong && Players)
      StartLineBonus(CurrentSong->PartAt(part), *Players, CurrentSingers(), line, part);
    if (Effects)
      Effects->AddPerfectLineSimpleEffectAllFrames(line, part);
  };
  if (!Theme)
    return;
  try {
    BuildFromTheme();
    ElementData.Visible = false;
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenSing.Create ") + e.what());
    throw;
  }
}

TScreenSing::~TScreenSing() {
  if (Video == FVideoPlayer.get())
    Video = nullptr;
}

void TScreenSing::BuildFromTheme() {
  const TThemeSing& theme = Theme->Sing;
  LoadBasic(theme, NamedStatics());
  StaticTime = AddStatic(theme.StaticTime);
  TextTime = AddText(theme.TextTime);
  StaticInfo = AddStatic(theme.StaticInfo);
  TextTitle = AddText(theme.TextTitle);
  TextArtist = AddText(theme.TextArtist);
  TextAlbum = AddText(theme.TextAlbum);
  StaticLyrics = AddStatic(theme.StaticLyrics);
  StaticLyricsTranslate = AddStatic(theme.StaticLyricsTranslate);
  auto notes = std::make_unique<TMenuSingNotes>(theme.SingNotes);
  FNotes = notes.get();
  FNotes->StateSource = [this] { return NotesState(); };
  FSingNotes.push_back(std::move(notes));
  auto data = std::make_unique<TMenuSingData>(theme.SingData);
  FData = data.get();
  FSingData.push_back(std::move(data));
  FTimeBarWidth = Static[size_t(StaticTime)]->FDrawObject.W;
  FInfoRest.StaticY = Static[size_t(StaticInfo)]->FDrawObject.Y;
  FInfoRest.StaticAlpha = Static[size_t(StaticInfo)]->FDrawObject.Alpha;
  FInfoRest.LyricsAlpha = Static[size_t(StaticLyrics)]->FDrawObject.Alpha;
  FInfoRest.TranslateAlpha = Static[size_t(StaticLyricsTranslate)]->FDrawObject.Alpha;
  const TThemeText& title = Text[size_t(TextTitle)]->FThemeText;
  const TThemeText& artist = Text[size_t(TextArtist)]->FThemeText;
  const TThemeText& album = Text[size_t(TextAlbum)]->FThemeText;
  FInfoRest.TitleY = title.DeselectY;
  FInfoRest.ArtistY = artist.DeselectY;
  FInfoRest.AlbumY = album.DeselectY;
  FInfoRest.TitleA = title.DA;
  FInfoRest.ArtistA = artist.DA;
  FInfoRest.AlbumA = album.DA;
}

// --- widgets -----------------------------------------------------------------

// --- showing -----------------------------------------------------------------

void TScreenSing::OnShow(bool fast) {
  Log().Info("TScreenSing.OnShow");
  TScreen::OnShow(fast);
  SetStaticVisible(StaticLyrics, false);
  SetStaticVisible(StaticLyricsTranslate, false);
  State.LoadSong();
  ShowSongInfo();
  SetUpInfoLayout();
  LoadBackground();
  StartSinging();
  SetUpLyrics();
  SetUpNotes();
  if (!State.ModJukebox)
    ProcessBeats();
  FadeSongInfo();
  UpdateTimeBar();
  SetText(TextTime, State.TimeText());
}

// The jukebox has no singers and scores nothing.
void TScreenSing::StartSinging() {
  if (State.ModJukebox || !CurrentSong || !State.SongLoaded()) {
    FBeats.Clear();
    return;
  }
  FBeats.Start(*CurrentSong, CurrentSingers(), State.ModFreeplay, FToneSource, State.ModSwapParts);
  PlaceLineBonuses();
}

namespace {

// Visits the notes frames of monitor `screen`.
template <class TVisit> void ForEachNotesFrame(int32_t screen, TVisit visit) {
  const int32_t screens = Display ? Display->FScreens : 1;
  const int32_t singers = CurrentSingers();
  const int32_t difficulty = Options ? Options->Settings.Difficulty : 0;
  for (int32_t k = 0; k < GetNotesFrameCount(screen, screens, singers); ++k)
    visit(CreateNotesFrame(k, screen, screens, singers, difficulty, DrawMetrics().RenderW));
}

} // namespace

// Each singer's pop-up rises above the right end of that singer's notes.
void TScreenSing::PlaceLineBonuses() {
  if (!Players)
    return;
  const int32_t screens = Display ? Display->FScreens : 1;
  for (int32_t screen = 0; screen < screens; ++screen)
    ForEachNotesFrame(screen, [](const TNotesFrame& f) {
      if (TPlayer* player = Players->Player(f.PlayerNum))
        PlaceLineBonus(*player, f.X, f.Y, f.Width);
    });
}

void TScreenSing::DrawLineBonuses() const {
  if (!Players || State.ModJukebox || !State.SongLoaded())
    return;
  ForEachNotesFrame(Display ? Display->ScreenCur : 0, [](const TNotesFrame& f) {
    if (const TPlayer* player = Players->Player(f.PlayerNum))
      DrawLineBonus(*player);
  });
}

void TScreenSing::ProcessBeats() {
  if (State.ModJukebox)
    return;
  FBeats.Process(SingClock, Music ? Music->Position() : -1.0, State.PausedTime);
}

// The jukebox shows no lyrics; a song with no lines has none to show. A
// duet shows the current line of each part, part 1 above part 2, each in
// the colour of the singer who sings it and under its name.
void TScreenSing::SetUpLyrics() {
  FLyricsShown = State.ModLyrics && !State.ModJukebox && CurrentSong && Options &&
                 !CurrentSong->PartAt(0).Sentences.empty();
  FSecondLyrics.Clear();
  if (!FLyricsShown) {
    FLyrics.Clear();
    return;
  }
  if (!CurrentSong->IsDuet()) {
    FLyrics.SetUp(CurrentSong->PartAt(0), Options->Settings, State.ModTranslate);
    return;
  }
  TSingLyrics* lines[2] = {&FLyrics, &FSecondLyrics};
  for (int32_t part = 0; part < 2; ++part)
    lines[part]->SetUpDuet(CurrentSong->PartAt(part), Options->Settings, kDuetLineY[part],
                           SingerOfPart(part, State.ModSwapParts),
                           DuetPartName(*CurrentSong, part));
}

// Lines after a long instrumental gap fade in shortly before they are sung,
// and the lines fade away after the song's last note.
void TScreenSing::FadeLyrics() {
  if (!FLyricsShown || !CurrentSong || !Built())
    return;
  TLyricFade fade =
      LyricFadeAt(*CurrentSong, FLyrics.Line(), SingClock.MidBeat, State.ModLyrics, 0);
  FLyrics.Main.LineAlphaI = FLyrics.Name.LineAlphaI = fade.Main;
  FLyrics.Sub.LineAlphaI = fade.Sub;
  FLyrics.Translate.LineAlphaI = fade.Translate;
  if (FSecondLyrics.Duet()) {
    const TLyricFade second =
        LyricFadeAt(*CurrentSong, FSecondLyrics.Line(), SingClock.MidBeat, State.ModLyrics, 1);
    FSecondLyrics.Main.LineAlphaI = FSecondLyrics.Name.LineAlphaI = second.Main;
    // The band stays while either part has a line to show.
    fade.Statics = std::max(fade.Statics, second.Statics);
  }
  Static[size_t(StaticLyrics)]->FDrawObject.Alpha = fade.Statics * FInfoRest.LyricsAlpha;
  Static[size_t(StaticLyricsTranslate)]->FDrawObject.Alpha =
      fade.Statics * FInfoRest.TranslateAlpha;
  SetStaticVisible(StaticLyricsTranslate,
                   FLyrics.Translation() && !FLyrics.Translate.LineText().empty());
}

// Every song starts with fresh pitch lines; the jukebox shows no notes.
void TScreenSing::SetUpNotes() {
  const bool singing = !State.ModJukebox && CurrentSong && State.SongLoaded();
  const int32_t screens = Display ? Display->FScreens : 1;
  if (FNotes && singing)
    FNotes->Initialize();
  else if (FNotes)
    FNotes->Initialize(screens, 0, 0);
  if (FData && singing)
    FData->Initialize();
  else if (FData)
    FData->Initialize(screens, 0, 0);
}

TSingDrawState TScreenSing::NotesState() const {
  TSingDrawState s;
  if (State.ModJukebox || !State.SongLoaded() || !CurrentSong)
    return s;
  s.Song = CurrentSong;
  s.Players = Players;
  s.Clock = &SingClock;
  s.LineAlpha = FLyricsShown ? FLyrics.Main.LineAlphaI : 1;
  s.SecondLineAlpha = FLyricsShown && FSecondLyrics.Duet() ? FSecondLyrics.Main.LineAlphaI : 1;
  s.PausedTime = State.PausedTime;
  s.Effects = Effects.get();
  s.Mods = NoteMods;
  s.ScreenX = Display ? float(Display->ScreenX) : 0;
  return s;
}

void TScreenSing::OnShowFinish() {
  Log().Info("TScreenSing.OnShowFinish");
  TScreen::OnShowFinish();
  FPSLimit = 200;
  State.StartMusic();
}

void TScreenSing::OnHideFinish() {
  TScreen::OnHideFinish();
  if (Video && Video == FVideoPlayer.get())
    Video->Close();
  FVideoLoaded = false;
  ReleaseBackground();
  FHasSongPicture = false;
}

void TScreenSing::ShowSongInfo() {
  const TSong* song = CurrentSong;
  SetText(TextTitle, song ? song->Header.Title : "");
  SetText(TextArtist, song ? song->Header.Artist : "");
  SetText(TextAlbum, song ? song->Header.Album : "");
}

// With lyrics the band at the bottom carries the song; without, the title
// and artist show over the picture for a few seconds.
void TScreenSing::SetUpInfoLayout() {
  if (!Built())
    return;
  const bool lyrics = State.ModLyrics;
  const bool hasLines = CurrentSong && !CurrentSong->PartAt(0).Sentences.empty();
  SetStaticVisible(StaticLyrics, lyrics && hasLines);
  SetStaticVisible(StaticInfo, !lyrics);
  const float drop = lyrics ? 0 : kInfoDropWithoutLyrics;
  Static[size_t(StaticInfo)]->FDrawObject.Y = FInfoRest.StaticY + drop;
  const std::pair<int32_t, float> texts[] = {{TextTitle, FInfoRest.TitleY},
                                             {TextArtist, FInfoRest.ArtistY},
                                             {TextAlbum, FInfoRest.AlbumY}};
  for (const auto& [index, restY] : texts) {
    TThemeText& t = Text[size_t(index)]->FThemeText;
    t.Visible = !lyrics;
    t.DeselectY = t.SelectY = restY + drop;
  }
}

void TScreenSing::LoadBackground() {
  ReleaseBackground();
  FHasSongPicture = false;
  FSongPicture = {};
  const TSong* song = CurrentSong;
  FVideoLoaded = song && LoadVideo();
  if (!song || !Texture || FVideoLoaded)
    return;
  // A song without a background picture shows its cover rather than the
  // theme's picture: the jukebox then still looks like the song.
  const std::string cover = song->ResolveFile(song->Header.Cover);
  for (const std::string& file : {song->ResolveFile(song->Header.Background), cover}) {
    if (file.empty())
      continue;
    TDrawObject picture = Texture->GetDrawObject(file, "plain", false, 0, 0);
    const TTextureEntry* entry = Texture->FindTextureEntry(file, false);
    if (!entry || entry->LoadFailed || picture.TexWPix <= 0 || picture.TexHPix <= 0) {
      Log().Error("TScreenSing.LoadBackground: cannot load the picture \"" + file + "\"");
      continue;
    }
    FSongPicture = picture;
    FHasSongPicture = true;
    // The cover may be the song browser's too; a background is this
    // screen's alone.
    FOwnedPicture = file != cover ? file : std::string();
    return;
  }
}

bool TScreenSing::LoadVideo() {
  if (Video)
    Video->Close();
  const TSong* song = CurrentSong;
  const std::string name = song ? TVideo::FindVideo(*song) : std::string();
  if (name.empty())
    return false;
  if (!Video) {
    FVideoPlayer = std::make_unique<TVideo>();
    Video = FVideoPlayer.get();
  }
  const std::string dir = song->Header2.Dir.empty() ? "." : song->Header2.Dir;
  if (!Video->Open(dir + "/" + name))
    return false;
  Video->Seek(song->Header.VideoGAP + song->Header.Start);
  return true;
}

void TScreenSing::UpdateVideo(float songTime) {
  if (Video && CurrentSong)
    Video->Update(songTime + CurrentSong->Header.VideoGAP);
}

void TScreenSing::DrawVideo() {
  if (Video)
    Video->View();
}

bool TScreenSing::VideoCoversCanvas() { return Video && Video->CoversCanvas(); }

// One song's background at a time: a jukebox left playing through a large
// library would otherwise keep every picture it showed.
void TScreenSing::ReleaseBackground() {
  if (FOwnedPicture.empty())
    return;
  if (Texture)
    if (TTextureEntry* entry = Texture->FindTextureEntry(FOwnedPicture, false))
      Texture->RemoveTexture(entry);
  FOwnedPicture.clear();
}

// --- every frame -------------------------------------------------------------

void TScreenSing::Step(float seconds) {
  ModelFrame(seconds);
  // The notes' sparkles follow the clock just read.
  TScreen::Step(seconds);
}

bool TScreenSing::Draw() {
  DrawBG();
  if (FShowFinish && FVideoLoaded)
    DrawVideo();
  const TCommandLineSettings* switches = CommandLine ? &CommandLine->Settings : nullptr;
  if (!switches || !switches->DrawFGOff)
    DrawFGSorted(0);
  if (FLyricsShown) {
    DrawHelpBar(*FHelpBar, FLyrics, 0);
    FLyrics.Draw();
    if (FSecondLyrics.Duet()) {
      DrawHelpBar(*FSecondHelpBar, FSecondLyrics, 1);
      FSecondLyrics.Draw();
    }
  }
  DrawLineBonuses();
  if (!switches || !switches->DrawEffectsOff)
    Effects->Draw(1);
  DrawDebug();
  return true;
}

// Before a line's first note a bar slides towards the line's first word, so
// the singer sees when to come in.
void TScreenSing::DrawHelpBar(TMenuHelpBar& bar, const TSingLyrics& lyrics, int32_t part) {
  const int32_t line = lyrics.Line();
  const TSongPart* song = CurrentSong ? &CurrentSong->PartAt(part) : nullptr;
  bar.FHasSentence = State.ModLyrics && song && line >= 0 &&
                     size_t(line) < song->Sentences.size() &&
                     !song->Sentences[size_t(line)].Notes.empty();
  if (!bar.FHasSentence)
    return;
  const TSentence& sentence = song->Sentences[size_t(line)];
  bar.FFirstSentence = line == 0;
  bar.FFirstBeat = sentence.ExtData.FirstBeat;
  bar.FStartBeat = sentence.Start;
  bar.FMidBeat = SingClock.MidBeat;
  TElementData& e = bar.ElementData;
  e.ColR = lyrics.Main.ColSR;
  e.ColG = lyrics.Main.ColSG;
  e.ColB = lyrics.Main.ColSB;
  e.X = 20;
  e.W = lyrics.Main.ClientX() - 20;
  bar.ViewBar();
}

void TScreenSing::ModelFrame(float seconds) {
  State.Tick();
  if (State.FSinging && !State.ModJukebox)
    ProcessBeats();
  if (Players && !State.ModJukebox)
    AnimateLineBonus(*Players, CurrentSingers(), seconds);
  if (State.FSinging && FLyricsShown && CurrentSong) {
    FLyrics.Update(CurrentSong->PartAt(0), SingClock.MidBeat);
    if (FSecondLyrics.Duet())
      FSecondLyrics.Update(CurrentSong->PartAt(1), SingClock.MidBeat);
  }
  FadeLyrics();
  FadeSongInfo();
  UpdateTimeBar();
  SetText(TextTime, State.TimeText());
  if (State.SongEnded(FShowFinish))
    Go(State.FinishSong());
  if (FShowFinish && FVideoLoaded)
    UpdateVideo(SingClock.CurrentTime);
}

void TScreenSing::FadeSongInfo() {
  if (!Built())
    return;
  const float start = CurrentSong ? CurrentSong->Header.Start : 0;
  const TInfoAlpha a = SongInfoAlpha(double(SingClock.CurrentTime) - start);
  Static[size_t(StaticInfo)]->FDrawObject.Alpha = a.Panel * FInfoRest.StaticAlpha;
  const std::pair<int32_t, float> texts[] = {{TextTitle, FInfoRest.TitleA},
                                             {TextArtist, FInfoRest.ArtistA},
                                             {TextAlbum, FInfoRest.AlbumA}};
  for (const auto& [index, restA] : texts) {
    TThemeText& t = Text[size_t(index)]->FThemeText;
    t.DA = t.SA = a.Texts * restA;
  }
}

// The bar grows with the song and shows as much of its picture as it is
// long, so the picture is not stretched.
void TScreenSing::UpdateTimeBar() {
  if (!Built())
    return;
  const float total = SingClock.TotalTime;
  float f = total > 0 ? SingClock.CurrentTime / total : 0;
  f = std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f);
  TDrawObject& bar = Static[size_t(StaticTime)]->FDrawObject;
  bar.W = f * FTimeBarWidth;
  bar.TexX2 = f;
}

namespace {

// The picture across the whole width in rows 110..490, each row showing the
// picture's row at the same height, and softened into the black over its top
// and bottom 20 rows so the lyrics and notes stay clear above and below.
void DrawBackgroundBand(const TDrawObject& picture) {
  TTextureEntry* entry =
      Texture ? Texture->FindTextureEntry(picture.Name, picture.FromCache) : nullptr;
  if (!entry || !entry->HasGraphicsTexture())
    return;
  TDrawTarget& target = DrawTarget();
  target.BindTexture(uint32_t(entry->GrTexNum));
  const float s = entry->TexW(), t = entry->TexH();
  const float left = DrawMetrics().View.Left, right = DrawMetrics().View.Right;
  constexpr float kRows[] = {110, 130, 470, 490};
  constexpr float kAlpha[] = {0, 1, 1, 0};
  for (size_t i = 0; i + 1 < std::size(kRows); ++i) {
    const float y1 = kRows[i], y2 = kRows[i + 1];
    const TRGBA top{1, 1, 1, kAlpha[i]}, bottom{1, 1, 1, kAlpha[i + 1]};
    TQuad quad;
    quad[0] = {left, y1, 0, 0, t * y1 / 600, top};
    quad[1] = {left, y2, 0, 0, t * y2 / 600, bottom};
    quad[2] = {right, y2, 0, s, t * y2 / 600, bottom};
    quad[3] = {right, y1, 0, s, t * y1 / 600, top};
    target.DrawQuad(quad);
  }
}

} // namespace

void TScreenSing::DrawBG() {
  // Under a video the background is never seen; a software renderer would
  // still spend a whole screen of pixels on it every frame.
  if (FShowFinish && FVideoLoaded && VideoCoversCanvas()) {
    if (Display)
      Display->Device().DisableDepthTest();
    return;
  }
  if (!FHasSongPicture) {
    TScreen::DrawBG();
    return;
  }
  if (Display)
    Display->Device().DisableDepthTest();
  const TCanvasView& view = DrawMetrics().View;
  DrawColorRect(view.Left, view.Top, view.W(), view.H(), 0, 0, 0);
  const int32_t size = Options ? Options->Settings.MovieSize : 1;
  TDrawObject picture = FSongPicture;
  picture.Alpha = 1;
  picture.ColR = picture.ColG = picture.ColB = 1;
  if (size == 0) {
    DrawBackgroundBand(picture);
    return;
  }
  if (size == 1) {
    FitBackground(picture, view);
  } else {
    return;
  }
  DrawTextureObject(picture);
}

// --- leaving -----------------------------------------------------------------

void TScreenSing::Go(TSingExit exit) {
  if (exit == TSingExit::None || !Screens)
    return;
  PScreen target = nullptr;
  switch (exit) {
  case TSingExit::SameScreen: target = Screens->SlotOf(this); break;
  case TSingExit::Jukebox: target = &Screens->ScreenJukebox; break;
  case TSingExit::Score:
    target = Screens->ScreenScore ? &Screens->ScreenScore : &Screens->ScreenSong;
    break;
  case TSingExit::SongSelection:
  case TSingExit::None: target = &Screens->ScreenSong; break;
  }
  if (!target || !*target) {
    Log().Info("TScreenSing: the screen to go to is not available; back to the main menu");
    target = &Screens->ScreenMain;
  }
  if (*target)
    FadeTo(target);
  // The player sees why the song ended at once, over the song selection.
  if (exit == TSingExit::SongSelection && !State.UnplayableMusic().empty())
    if (auto* popup = dynamic_cast<TScreenPopup*>(Screens->ScreenPopup.get()))
      popup->ShowSongNotPlayable(State.UnplayableMusic());
}

void TScreenSing::LeaveWithBackSound() {
  if (State.FadeOut)
    return;
  State.OnSongFinish();
  if (Music)
    Music->PlayBack();
  Go(State.LeaveScreen());
}

// --- modes and pause -----------------------------------------------------------

void TScreenSing::SetSingModes(const TSingModes& modes) {
  State.ModFreeplay = modes.Freeplay;
  State.ModTranslate = modes.Translate;
  State.ModLyrics = modes.Lyrics;
  State.ModJukebox = modes.Jukebox;
  State.ScreenAfterQuit = modes.ScreenAfterQuit;
  State.Playlist = modes.Playlist;
  State.ModSwapParts = modes.SwapParts;
}

void TScreenSing::SetScreenAfterQuit(int32_t screenNum) { State.ScreenAfterQuit = screenNum; }

void TScreenSing::HandlePause() {
  if (State.Paused || State.FadeOut)
    return;
  State.Pause();
  if (auto* popup = Screens ? dynamic_cast<TScreenPopup*>(Screens->ScreenPopup.get()) : nullptr)
    popup->ShowSingMenu();
}

void TScreenSing::HandleUnpause() {
  State.Resume();
  FLyrics.Resume();
  FSecondLyrics.Resume();
}

void TScreenSing::HandleRestart() {
  State.Paused = false;
  State.OnSongFinish();
  if (Screens)
    FadeTo(Screens->SlotOf(this));
}

void TScreenSing::HandleQuit() {
  State.Paused = false;
  State.OnSongFinish();
  Go(State.LeaveScreen());
}

// --- input -------------------------------------------------------------------

// Ctrl with a digit, F5 to F12 or M picks how the notes move (sway, shake,
// hide ...); true when the key was one of those.
bool TScreenSing::ChangeNoteModifier(uint32_t key) {
  static const int32_t kByDigit[] = {0, 256, 512, 1024, 1500, 2000, 2500, 3000, 3500, 4000};
  static const int32_t kByFunctionKey[] = {1, 2, 32, 64, 8, 4, 6, 7}; // F5 .. F12
  if (!NoteMods)
    return false;
  if (key >= '0' && key <= '9')
    NoteMods->SetMode(kByDigit[key - '0']);
  else if (key >= keys::F1 + 4 && key <= keys::F1 + 11)
    NoteMods->SetMode(kByFunctionKey[key - (keys::F1 + 4)]);
  else if (key == 'm')
    NoteMods->ModeNext();
  else
    return false;
  Log().Info("TScreenSing: note modifier " + NoteMods->GetModeName());
  return true;
}

bool TScreenSing::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  const bool ctrl = CtrlHeld();
  switch (pressedKey) {
  case keys::Escape:
  case keys::Backspace: LeaveWithBackSound(); return true;
  case keys::Space: HandlePause(); return true;
  case keys::Right:
  case keys::Left:
    if (State.ModJukebox && !State.FadeOut)
      Go(pressedKey == keys::Right ? State.JukeboxNextSong() : State.JukeboxPreviousSong());
    return true;
  case keys::F4:
    if ((KeyModifiers() & kmLAlt) == 0)
      return true;
    State.OnSongFinish();
    return false;
  default: break;
  }
  if (ctrl && ChangeNoteModifier(pressedKey))
    return true;
  if (ctrl && pressedKey == 'd') {
    if (Options)
      Options->Settings.Debug = (Options->Settings.Debug + 1) % 4;
  } else if (ctrl && pressedKey == 'o') {
    if (Options)
      Options->Settings.Oscilloscope = 1 - Options->Settings.Oscilloscope;
  } else if (!ctrl && pressedKey == 'q') {
    LeaveWithBackSound();
  } else if (!ctrl && pressedKey == 'p') {
    HandlePause();
  } else if (!ctrl && pressedKey == 'v') {
    ToggleGuideVoice();
  }
  return true;
}

bool TScreenSing::ParseMouseRightClick() { return ParseKeyboard(keys::Space, U' ', true); }

} // namespace vx
