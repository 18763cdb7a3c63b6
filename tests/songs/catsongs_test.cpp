#include "config/language.h"
#include "core/text.h"
#include "songs/collation.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

class CatSongsTest : public ::testing::Test {
protected:
  void SetUp() override { SetSongCollationLocale("en_US"); }

  TSong& Add(const std::string& artist, const std::string& title = "T",
             const std::string& genre = "Unknown") {
    auto song = std::make_unique<TSong>();
    song->Header.Artist = artist;
    song->Header.Title = title;
    song->Header.Genre = genre;
    song->Header.Edition = "Unknown";
    song->Header.Language = "Unknown";
    song->Header2.LoadID = static_cast<int32_t>(FSongs.Songs.size()) + 1;
    FSongs.Songs.push_back(std::move(song));
    return *FSongs.Songs.back();
  }

  // Entry texts: "[Name]" for a category entry, the artist for a song.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (TSong* e : FCat.Entries())
      out.push_back(e->Main ? "[" + e->Header.Artist + "]" : e->Header.Artist);
    return out;
  }

  std::vector<std::string> Visible() const {
    std::vector<std::string> out;
    for (TSong* e : FCat.Entries())
      if (e->Visible)
        out.push_back(e->Main ? "[" + e->Header.Artist + "]" : e->Header.Artist);
    return out;
  }

  TSongs FSongs;
  TCatSongs FCat;
};

using Strings = std::vector<std::string>;

TEST_F(CatSongsTest, ArtistInitialsWithDigitsAndPolishLetters) {
  for (const char* artist : {"\xC5\x81za", "abc", "Zorro", "\xC5\xB9rebak", "\xC5\xBBuk", "1up",
                             "Abba", "9lives", "\xC3\x98rn", "Cuba"})
    Add(artist);
  FCat.SetUseTabs(true);
  FCat.SetSortOrder(sArtist);
  FCat.Rebuild(FSongs);
  EXPECT_EQ(Entries(),
            (Strings{"[0-9]", "1up", "9lives", "[A]", "Abba", "abc", "[C]", "Cuba", "[\xC5\x81]",
                     "\xC5\x81za", "[Z]", "Zorro", "[\xC5\xBB]", "\xC5\xBBuk", "[\xC5\xB9]",
                     "\xC5\xB9rebak", "[\xC3\x98]", "\xC3\x98rn"}));
  // Only the category entries are visible after a rebuild with tabs.
  EXPECT_EQ(FCat.GetVisibleTabsCount(), 8);
  EXPECT_EQ(FCat.GetVisibleSongsCount(), 0);
  EXPECT_EQ(FCat.Entry(3)->Header.Title, "( 2 SING_SONGS )");
  EXPECT_EQ(FCat.Entry(4)->ParentCatNum, 1);
}

TEST_F(CatSongsTest, WithoutTabsEverySongIsVisible) {
  Add("b");
  Add("a");
  FCat.Rebuild(FSongs);
  EXPECT_EQ(Visible(), (Strings{"a", "b"}));
}

TEST_F(CatSongsTest, GenreCategoryIgnoresCaseButGroupsDoNot) {
  Add("C", "t", "pop");
  Add("A", "t", "Pop");
  Add("B", "t", "Rock");
  Add("D", "t", "Pop");
  FCat.SetUseTabs(true);
  FCat.SetSortOrder(sGenre);
  FCat.Rebuild(FSongs);
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0], "[Pop]"); // named as the first song of the group writes it
  EXPECT_EQ(FCat.Entry(0)->Header.Title, "( 3 SING_SONGS )");
  EXPECT_EQ(entries[4], "[Rock]");
  // Inside a group, songs are in artist order.
  EXPECT_EQ(Strings(entries.begin() + 1, entries.begin() + 4).size(), 3u);
  Strings popGroup(entries.begin() + 1, entries.begin() + 4);
  // "Pop" songs A, D stay together and ordered; "pop" C is its own group.
  EXPECT_TRUE(popGroup == (Strings{"A", "D", "C"}) || popGroup == (Strings{"C", "A", "D"}));
}

TEST_F(CatSongsTest, GroupedOrdersSortGroupsInTextOrderAndArtistsInside) {
  Add("Zed").Header.Edition = "beta";
  Add("Amy").Header.Edition = "Alpha";
  Add("Bob").Header.Edition = "beta";
  Add("Cid").Header.Edition = "Alpha";
  FCat.SetSortOrder(sEdition);
  FCat.Rebuild(FSongs);
  EXPECT_EQ(Entries(), (Strings{"Amy", "Cid", "Bob", "Zed"}));
}

TEST_F(CatSongsTest, TitleOrder) {
  Add("x", "beta");
  Add("y", "Alpha");
  Add("z", "alpha");
  FCat.SetSortOrder(sTitle);
  FCat.Rebuild(FSongs);
  EXPECT_EQ(Entries(), (Strings{"y", "z", "x"})); // stable for equal titles
}

TEST_F(CatSongsTest, CrowdedInitialIsStillAlphabetical) {
  for (int count : {50, 51}) {
    SCOPED_TRACE(count);
    FSongs.Clear();
    Strings expected;
    for (int i = 0; i < count; ++i) {
      std::string artist =
          std::string("M") + static_cast<char>('z' - i % 26) + static_cast<char>('a' + i / 26);
      Add(artist);
      expected.push_back(artist);
    }
    std::sort(expected.begin(), expected.end());
    FCat.SetUseTabs(false);
    FCat.SetSortOrder(sArtist);
    FCat.Rebuild(FSongs);
    EXPECT_EQ(Entries(), expected);
  }
}

// In Danish "aa" is the letter after z, yet its first "a" is below "N": a
// crowded bucket sorts such an artist by its second letter alone, into the
// first half, while a bucket of 50 sorts it whole, to the end.
TEST_F(CatSongsTest, CrowdedArtistInitialIsSplitAtTheSecondLetter) {
  SetSongCollationLocale("da_DK");
  for (int count : {50, 51}) {
    SCOPED_TRACE(count);
    FSongs.Clear();
    Strings below, above; // second letter before or from "n"
    for (int i = 0; i + 1 < count; ++i) {
      char second = static_cast<char>('b' + i % 24); // b to y
      std::string artist = std::string("M") + second + static_cast<char>('a' + i / 24);
      Add(artist);
      (second < 'n' ? below : above).push_back(artist);
    }
    Add("Maagaard");
    std::sort(below.begin(), below.end());
    std::sort(above.begin(), above.end());
    Strings expected = below;
    if (count > 50)
      expected.push_back("Maagaard");
    expected.insert(expected.end(), above.begin(), above.end());
    if (count <= 50)
      expected.push_back("Maagaard");
    FCat.SetUseTabs(false);
    FCat.SetSortOrder(sArtist);
    FCat.Rebuild(FSongs);
    EXPECT_EQ(Entries(), expected);
  }
}

// The user's locale comes from LC_ALL, LC_COLLATE or LANG; the C and POSIX
// locales, or none, sort as the root collation does: case is ignored.
TEST_F(CatSongsTest, UserLocaleFromTheEnvironment) {
  using Env = std::optional<std::string>;
  const Strings root = {"[A]", "a\xC3\xA4ren", "abba", "ABC", "Abe", "apple", "Azur"};
  const Strings swedish = {"[A]", "abba", "ABC", "Abe", "apple", "Azur", "a\xC3\xA4ren"};
  struct TCase {
    const char* Name;
    Env All, Collate, Lang;
    const Strings& Expected;
  };
  const TCase cases[] = {
      {"C.UTF-8 in LANG", std::nullopt, std::nullopt, "C.UTF-8", root},
      {"nothing set", std::nullopt, std::nullopt, std::nullopt, root},
      {"empty values count as unset", "", "", "", root},
      {"LC_COLLATE C", std::nullopt, "C", std::nullopt, root},
      {"LC_ALL POSIX over a Swedish LANG", "POSIX", std::nullopt, "sv_SE.UTF-8", root},
      {"LC_COLLATE C over a Swedish LANG", std::nullopt, "C", "sv_SE.UTF-8", root},
      {"Swedish LANG", std::nullopt, std::nullopt, "sv_SE.UTF-8", swedish},
      {"Swedish LC_ALL over C", "sv_SE.UTF-8@euro", "C", "C", swedish},
  };
  auto set = [](const char* name, const Env& value) {
    return value ? std::make_unique<test::ScopedEnv>(name, *value)
                 : std::make_unique<test::ScopedEnv>(name, std::nullopt);
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto all = set("LC_ALL", c.All);
    auto collate = set("LC_COLLATE", c.Collate);
    auto lang = set("LANG", c.Lang);
    SetSongCollationLocale("");
    FSongs.Clear();
    for (const char* artist : {"apple", "Abe", "abba", "ABC", "Azur", "a\xC3\xA4ren"})
      Add(artist);
    FCat.SetUseTabs(true);
    FCat.SetSortOrder(sArtist);
    FCat.Rebuild(FSongs);
    EXPECT_EQ(Entries(), c.Expected);

    if (&c.Expected != &root)
      continue;
    // A crowded bucket is split by a case-blind comparison with "N" too.
    FSongs.Clear();
    Strings expected;
    for (int i = 0; i < 52; ++i) {
      int letter = i % 26;
      char second = static_cast<char>(((i / 26 + letter) % 2 ? 'A' : 'a') + letter);
      std::string artist = std::string("M") + second + static_cast<char>('x' + i / 26);
      Add(artist);
      expected.push_back(artist);
    }
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return AsciiLower(a) < AsciiLower(b);
    });
    FCat.SetUseTabs(false);
    FCat.Rebuild(FSongs);
    EXPECT_EQ(Entries(), expected);
  }
  SetSongCollationLocale("");
}

TEST_F(CatSongsTest, ClickOpensAndClosesCategories) {
  for (const char* artist : {"a1", "b1", "b2", "c1", "d1", "e1", "f1"})
    Add(artist);
  FCat.SetUseTabs(true);
  FCat.Rebuild(FSongs);
  // Entries: [A] a1 [B] b1 b2 [C] c1 [D] d1 [E] e1 [F] f1
  FCat.ClickCategoryButton(7); // [D]
  EXPECT_EQ(FCat.CatNumShow(), 3);
  EXPECT_EQ(Visible(), (Strings{"[A]", "[B]", "[C]", "[D]", "d1", "[E]", "[F]"}));
  FCat.ClickCategoryButton(8); // d1, in the open category: closes it
  EXPECT_EQ(FCat.CatNumShow(), -1);
  EXPECT_EQ(FCat.GetVisibleSongsCount(), 0);
  FCat.ClickCategoryButton(2);  // [B]
  FCat.ClickCategoryButton(11); // f1's category replaces it
  EXPECT_EQ(Visible(), (Strings{"[A]", "[B]", "[C]", "[D]", "[E]", "[F]", "f1"}));
  FCat.ClickCategoryButton(-1);
  FCat.ClickCategoryButton(999);
  EXPECT_EQ(FCat.CatNumShow(), 5);
}

TEST_F(CatSongsTest, FilterAndIndexConversions) {
  Add("Anna", "One");
  Add("anna", "Two");
  Add("Bert", "Anna's song");
  Add("\xC3\xA9mile", "Three"); // lower-case e acute
  FCat.SetUseTabs(true);
  FCat.Rebuild(FSongs);
  FCat.Filter("anna|");
  EXPECT_EQ(Visible(), (Strings{"Anna", "anna"}));
  FCat.Filter("\xC3\x89MILE"); // upper-case E acute finds it
  EXPECT_EQ(Visible(), (Strings{"\xC3\xA9mile"}));
  FCat.Filter("anna");
  EXPECT_EQ(Visible(), (Strings{"Anna", "anna", "Bert"}));
  // Entries: [A] Anna anna [B] Bert [É] émile
  EXPECT_EQ(FCat.GetVisibleCoversCount(), 3);
  EXPECT_EQ(FCat.VisibleFirst(), 1);
  EXPECT_EQ(FCat.VisibleLast(), 4);
  EXPECT_EQ(FCat.GetVisibleCoverIndexFromCoverIndex(4), 2);
  EXPECT_EQ(FCat.GetVisibleCoverIndexFromCoverIndex(99), 0);
  EXPECT_EQ(FCat.GetVisibleSongIndexFromCoverIndex(4), 2);
  EXPECT_EQ(FCat.GetVisibleTabIndexFromCoverIndex(4), 0);
  EXPECT_EQ(FCat.GetCoverIndexFromVisibleCoverIndex(2), 4);
  EXPECT_EQ(FCat.GetCoverIndexFromVisibleCoverIndex(3), -1);
  FCat.Filter("");
  EXPECT_EQ(Visible(), (Strings{"[A]", "[B]", "[\xC3\x89]"}));
  FCat.Filter("nobody");
  EXPECT_EQ(FCat.VisibleFirst(), 0);
  EXPECT_EQ(FCat.VisibleLast(), 6);
}

// The filter finds a duet by the player's word for one, and any song by the
// words of its tags, beside its artist and title.
TEST_F(CatSongsTest, FilterFindsDuetsByTheLanguagesWordAndSongsByTheirTags) {
  TSong& duet = Add("Ann and Bo", "Together");
  duet.Header.Duet = true;
  duet.Header.Tags = "Love, 80s";
  TSong& solo = Add("Cleo", "Duet for One"); // the word in its title, one part
  solo.Header.Tags = "Rock";
  TSong& rap = Add("Dan", "Streets");
  rap.Header.Tags = "Hip Hop, rap";
  FCat.Rebuild(FSongs);

  struct TCase {
    const char* Language;
    const char* Typed;
    Strings Found;
  };
  const TCase cases[] = {
      {"English", "duet", {"Ann and Bo", "Cleo"}},
      {"English", "DUET", {"Ann and Bo", "Cleo"}},
      {"English", "duett", {}},
      {"German", "duett", {"Ann and Bo"}},
      {"German", "Duett 80s", {"Ann and Bo"}}, // every word must match
      {"German", "duett rock", {}},
      {"Polish", "duet", {"Ann and Bo", "Cleo"}},
      {"English", "rock", {"Cleo"}},
      {"English", "hip hop", {"Dan"}},
      {"English", "love together", {"Ann and Bo"}},
      {"English", "cleo|duet", {"Cleo"}}, // the whole text within artist|title
      {"English", "  ", {}},
  };
  for (const TCase& c : cases) {
    TLanguage language((test::SourceDir() / "data" / "Languages").string());
    language.ChangeLanguage(c.Language);
    test::ScopedGlobal published(Language, &language);
    FCat.Filter(c.Typed);
    EXPECT_EQ(Visible(), c.Found) << c.Language << " \"" << c.Typed << "\"";
  }
}

TEST_F(CatSongsTest, LoadIdLookup) {
  Add("b");
  Add("a");
  FCat.Rebuild(FSongs);
  EXPECT_EQ(FCat.GetNumByLoadID(1), 1);
  EXPECT_EQ(FCat.GetNumByLoadID(2), 0);
  EXPECT_EQ(FCat.GetNumByLoadID(77), 0);
}

TEST_F(CatSongsTest, EmptyKeyOfFirstSongStillOpensACategory) {
  Add("a").Header2.Folder = "";
  Add("b").Header2.Folder = "Rock";
  FCat.SetUseTabs(true);
  FCat.SetSortOrder(sFolder);
  FCat.Rebuild(FSongs);
  EXPECT_EQ(Entries(), (Strings{"[]", "a", "[Rock]", "b"}));
  EXPECT_EQ(FCat.Entry(1)->ParentCatNum, 0);
}

TEST_F(CatSongsTest, SelectionSteps) {
  FCat.SelectNextCover();
  FCat.SelectPreviousCover();
  FCat.SelectNextSong();
  FCat.SelectPreviousVisibleSong();
  EXPECT_EQ(FCat.Selected, 0);

  Add("a1");
  Add("a2");
  Add("b1");
  FCat.SetUseTabs(true);
  FCat.Rebuild(FSongs); // [A] a1 a2 [B] b1
  FCat.SelectPreviousCover();
  EXPECT_EQ(FCat.Selected, 4);
  FCat.SelectNextCover();
  EXPECT_EQ(FCat.Selected, 0);
  FCat.SelectNextSong();
  EXPECT_EQ(FCat.Selected, 1);
  FCat.Selected = 2;
  FCat.SelectNextSong();
  EXPECT_EQ(FCat.Selected, 4);
  // No song visible: the visible-song steps stay put.
  FCat.SelectNextVisibleSong();
  EXPECT_EQ(FCat.Selected, 4);
  FCat.ShowCategory(0);
  FCat.SelectNextVisibleSong();
  EXPECT_EQ(FCat.Selected, 1);
  FCat.SelectPreviousVisibleSong();
  EXPECT_EQ(FCat.Selected, 2);
  FCat.Selected = -7; // out of range from an outside caller
  FCat.SelectNextCover();
  EXPECT_GE(FCat.Selected, 0);
  EXPECT_LT(FCat.Selected, 5);
}

TEST(Collation, PinnedLocaleIgnoresCaseNotAccents) {
  TTextCollator german("de_DE");
  EXPECT_EQ(german.Compare("apple", "APPLE"), 0);
  EXPECT_LT(german.Compare("apple", "Banana"), 0);
  EXPECT_LT(german.Compare("\xC3\xA4pfel", "Banane"), 0); // a umlaut sorts with a
  EXPECT_NE(german.Compare("\xC3\xA4", "a"), 0);
  EXPECT_EQ(german.SortKey("Abc"), german.SortKey("aBC"));
  EXPECT_LT(german.SortKey("abc"), german.SortKey("abd"));
  TTextCollator swedish("sv_SE");
  EXPECT_GT(swedish.Compare("\xC3\xA4pple", "zebra"), 0); // a umlaut after z in Swedish
}

TEST(Collation, SearchFoldIgnoresCaseAndAccents) {
  struct TCase {
    const char* Text;
    const char* Folded;
  };
  for (const TCase& c : {
           TCase{"ABBA", "abba"},
           TCase{"\xC3\x89milie", "emilie"}, // E acute
           TCase{"Stra\xC3\x9F"
                 "e",
                 "strasse"}, // sharp s
           TCase{"\xC5\x81\xC3\xB3"
                 "d\xC5\xBA",
                 "lodz"}, // L with a stroke
           TCase{"S\xC3\xB8ren \xC4\x90or\xC4\x91"
                 "e",
                 "soren dorde"},                    // o and d with a stroke
           TCase{"e\xCC\x81t\xC3\xA9", "ete"},      // combining and precomposed
           TCase{"\xEF\xAC\x81n", "fin"},           // the fi ligature
           TCase{"\xEF\xBC\xA1\xEF\xBC\xA2", "ab"}, // full-width letters
           TCase{"\xD0\x9C\xD0\xB8\xD1\x80",
                 "\xD0\xBC\xD0\xB8\xD1\x80"}, // Cyrillic keeps its letters
           TCase{"", ""},
       })
    EXPECT_EQ(SearchFold(c.Text), c.Folded) << c.Text;
  // Malformed bytes never fold into a letter someone could type.
  EXPECT_EQ(SearchFold("a\xFF"
                       "b")
                .find_first_of("ab"),
            0u);
  EXPECT_EQ(SearchFold("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST(CatSongsCovers, CategoryEntriesTakeTheirPictureFromTheCategoryCovers) {
  SetSongCollationLocale("en_US");
  test::TempDir dir;
  std::filesystem::create_directories(dir / "artist");
  test::WriteFile(dir / "artist" / "A.jpg", "jpg");
  test::WriteFile(dir / "artist" / "#.jpg", "jpg");
  TCategoryCovers covers;
  covers.SetPath(dir.path().string());
  covers.SetLogEnabled(false);
  covers.Load();

  TSongs songs;
  for (const char* artist : {"abba", "4 seasons", "Zed"}) {
    songs.Songs.push_back(std::make_unique<TSong>());
    songs.Songs.back()->Header.Artist = artist;
    songs.Songs.back()->Header.Title = "t";
  }
  TCatSongs list;
  list.SetUseTabs(true);
  {
    test::ScopedGlobal coversGlobal(CategoryCovers, &covers);
    list.Rebuild(songs); // [0-9] 4 seasons [A] abba [Z] Zed
  }

  const TSong* digits = list.Entry(0);
  ASSERT_TRUE(digits->Main);
  EXPECT_EQ(digits->Header.Artist, "0-9");
  EXPECT_TRUE(digits->Header2.CoverExists);
  EXPECT_EQ(digits->Header.Cover, "#.jpg");
  EXPECT_EQ(digits->Header2.Dir, (dir / "artist").string());
  const TSong* letterA = list.Entry(2);
  EXPECT_EQ(letterA->Header.Cover, "A.jpg");
  const TSong* letterZ = list.Entry(4);
  EXPECT_FALSE(letterZ->Header2.CoverExists);
  EXPECT_EQ(letterZ->Header.Cover, "");
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// Every change of the entries or of their visibility gives a revision never
// seen before; a question about the list changes nothing.
TEST_F(CatSongsTest, EveryChangeGivesANewRevisionAndQuestionsNone) {
  Add("Abba");
  Add("Beatles");
  TCatSongs other;
  EXPECT_NE(other.Revision(), FCat.Revision()); // not even two new lists share one
  std::vector<uint64_t> seen = {FCat.Revision(), other.Revision()};
  TSong extra;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"Rebuild", [&] { FCat.Rebuild(FSongs); }},
      {"Filter", [&] { FCat.Filter("ab"); }},
      {"Filter again", [&] { FCat.Filter("ab"); }},
      {"ShowCategory", [&] { FCat.ShowCategory(0); }},
      {"HideCategory", [&] { FCat.HideCategory(0); }},
      {"ClickCategoryButton", [&] { FCat.ClickCategoryButton(0); }},
      {"AddSong", [&] { FCat.AddSong(&extra); }},
      {"ClearSongs", [&] { FCat.ClearSongs(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    EXPECT_EQ(std::find(seen.begin(), seen.end(), FCat.Revision()), seen.end());
    seen.push_back(FCat.Revision());
  }
  FCat.Rebuild(FSongs);
  const uint64_t before = FCat.Revision();
  FCat.GetVisibleCoversCount();
  FCat.GetCoverIndexFromVisibleCoverIndex(1);
  FCat.VisibleFirst();
  FCat.SelectNextCover();
  EXPECT_EQ(FCat.Revision(), before);
}

} // namespace
} // namespace vx
