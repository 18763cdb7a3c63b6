/*
 * Gives TSongsDisplay bodies that do nothing. Each command returns at once; LoadMP3 and
 * LoadMP3Preview report false, ScreenOf gives no screen, VisibleRank gives -1 and PreviewFile an
 * empty name. VisibleEntries returns the FVisible list, which none of these calls fill.
 */
#include "screens/songs_display.h"

#include "screens/screen_song_browser.h"

namespace vx {

TSongsDisplay::TSongsDisplay() = default;
TSongsDisplay::~TSongsDisplay() = default;

void TSongsDisplay::Attach(int32_t, TScreenSongBrowser*) {}
void TSongsDisplay::Detach(int32_t, const TScreenSongBrowser*) {}
// Attach stores no screen, so callers get null here for every index.
TScreenSongBrowser* TSongsDisplay::ScreenOf(int32_t) const { return nullptr; }
void TSongsDisplay::CreateButtons(int32_t) {}
void TSongsDisplay::RemoveButtons(int32_t) {}
void TSongsDisplay::Sort(int32_t, int32_t) {}
void TSongsDisplay::SortNext(int32_t, bool) {}
void TSongsDisplay::SelectSong(int32_t, int32_t, bool) {}
void TSongsDisplay::SelectSongNextVisible(int32_t, bool, bool) {}
void TSongsDisplay::SelectSongRandom() {}
void TSongsDisplay::SelectChessUp(int32_t) {}
void TSongsDisplay::SelectChessDown(int32_t) {}
void TSongsDisplay::SelectChessPageUp(int32_t) {}
void TSongsDisplay::SelectChessPageDown(int32_t) {}
void TSongsDisplay::SelectChessHome(int32_t) {}
void TSongsDisplay::SelectChessEnd(int32_t) {}
void TSongsDisplay::UpdateFilter(int32_t) {}
void TSongsDisplay::RebuildSongInformation(int32_t) {}
bool TSongsDisplay::LoadMP3(int32_t) { return false; }
bool TSongsDisplay::LoadMP3Preview(int32_t) { return false; }
void TSongsDisplay::LoadFullCover(int32_t, int32_t) {}
void TSongsDisplay::UnloadFullCover(int32_t) {}
void TSongsDisplay::SetScrollRoulette(int32_t) {}
void TSongsDisplay::SetScrollChess(int32_t) {}
void TSongsDisplay::Model(int32_t, float) {}
// The list is returned by reference, so it lives as long as the display, and as no call here adds
// to it, it stays empty.
const std::vector<int32_t>& TSongsDisplay::VisibleEntries() { return FVisible; }
int32_t TSongsDisplay::VisibleRank(int32_t) { return -1; }
std::string TSongsDisplay::PreviewFile(const TSong&, bool) { return {}; }

} // namespace vx
