// The song browser view's media: the preview's audio file and the
// full-size cover that fades in over a cover once the selection rests.
#include "screens/browser/songs_display.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/files.h"
#include "core/log.h"
#include "render/texture.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "ui/menu_button.h"

#include <algorithm>

namespace vx {

namespace {

TSong* EntryAt(int32_t index) { return CatSongs ? CatSongs->Entry(index) : nullptr; }

} // namespace

// --- audio -----------------------------------------------------------------------

std::string TSongsDisplay::PreviewFile(const TSong& song, bool withFallback) {
  if (song.Main)
    return {};
  std::string file = song.ResolveFile(song.Header.MP3);
  if (!file.empty() || !withFallback || song.Header2.Dir.empty())
    return file;
  std::vector<TSearchEntry> found =
      ListFolder(Utf8ToPath(song.Header2.Dir), "*.mp3", TListFilter::FilesOnly);
  std::sort(found.begin(), found.end(),
            [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
  // Through the song's own lookup, so a link cannot lead out of its folder.
  for (const TSearchEntry& entry : found)
    if (std::string inside = song.ResolveFile(entry.Name); !inside.empty())
      return inside;
  return {};
}

namespace {

bool OpenPreview(const TSong& song, const std::string& file) {
  if (file.empty() || !Music || !Music->OpenMusic(file))
    return false;
  if (song.Header.PreviewStart >= 0)
    Music->MoveTo(song.Header.PreviewStart);
  else
    Music->MoveTo(Music->GetMusicLength() / 4);
  const int32_t volume = Options ? Options->Settings.PreviewVolume : 7;
  Music->SetMusicVolume(volume / 10.0);
  return true;
}

} // namespace

bool TSongsDisplay::LoadMP3(int32_t catSongNum) {
  if (Music)
    Music->Close();
  const TSong* song = EntryAt(catSongNum);
  return song && OpenPreview(*song, PreviewFile(*song, true));
}

bool TSongsDisplay::LoadMP3Preview(int32_t catSongNum) {
  const TSong* song = EntryAt(catSongNum);
  return song && OpenPreview(*song, PreviewFile(*song, false));
}

// --- full cover ------------------------------------------------------------------

void TSongsDisplay::LoadFullCover(int32_t screenNum, int32_t catSongNum) {
  Log().Debug("TSongsDisplay.LoadFullCover");
  TMenuButton* button = CoverButton(screenNum, catSongNum);
  if (!button)
    return;
  TFullCover& full = FFullCover[size_t(screenNum)];
  if (full.Loaded)
    UnloadFullCover(screenNum);
  const std::string& picture = button->FThemeButton.Tex;
  button->DrawObject.Alpha = 1;
  if (Texture && !picture.empty()) {
    button->DrawObject2 = Texture->GetDrawObject(picture, "plain", false, 0, -1);
  } else {
    button->DrawObject2 = button->DrawObject;
    button->DrawObject2.Name = picture;
    button->DrawObject2.FromCache = false;
  }
  button->DrawObject2.Alpha = 0;
  // A second picture is what makes the button draw it over the first.
  button->FThemeButton.Tex2 = picture;
  full.Loaded = true;
  full.Entry = catSongNum;
  full.Path = picture;
}

void TSongsDisplay::UnloadFullCover(int32_t screenNum) {
  Log().Debug("SongsDisplay.UnloadFullCover");
  if (!ValidScreen(screenNum))
    return;
  TFullCover& full = FFullCover[size_t(screenNum)];
  if (full.Loaded) {
    // The default cover and a cover the cache lacks are the very textures
    // the small covers draw with: those stay.
    const bool shared =
        full.Path == FCoverTextures.DefaultCover() || FCoverTextures.HoldsFromFile(full.Path);
    if (Texture && !shared && !full.Path.empty())
      if (TTextureEntry* entry = Texture->FindTextureEntry(full.Path, false))
        Texture->RemoveTexture(entry);
    if (TMenuButton* button = CoverButton(screenNum, full.Entry)) {
      button->DrawObject.Alpha = 1;
      button->DrawObject2.Alpha = 0;
      button->DrawObject2.Name.clear();
      button->FThemeButton.Tex2.clear();
    }
    full = {};
  }
  if (TMenuButton* button = CoverButton(screenNum, SelectedEntry(screenNum))) {
    button->DrawObject.Alpha = 1;
    button->DrawObject2.Alpha = 0;
    button->DrawObject2.Name.clear();
    button->FThemeButton.Tex2.clear();
  }
}

} // namespace vx
