/*
 * Tests for TIniFile, which parses raw bytes into sections and keys that are looked up without
 * regard to case. Serialize gives back the input byte for byte, except for lines that Set or Erase
 * touched and non-UTF-8 lines, which are re-encoded one line at a time. Edits put new keys and
 * sections next to related lines and use the line breaks the file already has. Load and Save add a
 * size limit, a file mode for new files and no partial write on failure. Seeded random documents
 * check round trips and that edits leave other keys alone.
 */
#include "config/inifile.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include <sys/stat.h>

#include "core/text.h"
#include "support/test_support.h"

namespace vx {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Expected of nullopt means the key must be absent, while an empty string means it is present with
// an empty value.
struct TParseCase {
  const char* Name;
  std::string Bytes;
  const char* Section;
  const char* Key;
  std::optional<std::string> Expected;
};

// Each case is parsed and then looked up once with Get; the case Name is printed on failure.
class IniParseTest : public ::testing::TestWithParam<TParseCase> {};

TEST_P(IniParseTest, FindsTheValue) {
  const TParseCase& c = GetParam();
  TIniFile ini = TIniFile::Parse(c.Bytes);
  EXPECT_EQ(ini.Get(c.Section, c.Key), c.Expected) << c.Name;
}

// Notes on some cases: a bare CR ends a line on its own, so "Tabs=On" on the last unbroken line is
// still found. A non-UTF-8 value is read as cp1252 and returned as UTF-8. The NUL case passes its
// length, 14, explicitly because the literal has an embedded zero byte.
const TParseCase kParseCases[] = {
    {"plain", "[Game]\nSorting=Artist\n", "Game", "Sorting", "Artist"},
    {"crlf", "[Game]\r\nSorting=Artist\r\n", "Game", "Sorting", "Artist"},
    {"lone cr", "[Game]\rSorting=Artist\rTabs=On", "Game", "Tabs", "On"},
    {"no final break", "[Game]\nSorting=Artist", "Game", "Sorting", "Artist"},
    {"bom", "\xEF\xBB\xBF[Game]\nSorting=Artist\n", "Game", "Sorting", "Artist"},
    {"section case", "[GAME]\nSorting=Artist\n", "game", "Sorting", "Artist"},
    {"key case", "[Game]\nSORTING=Artist\n", "Game", "sorting", "Artist"},
    {"split at first equals", "[Net]\nProfile=a=b\n", "Net", "Profile", "a=b"},
    {"value verbatim", "[Name]\nP1=  Anna \t\n", "Name", "P1", "  Anna \t"},
    {"key trimmed", "[Name]\n  P1 \t=Anna\n", "Name", "P1", "Anna"},
    {"section name trimmed", "[ Name ]\nP1=Anna\n", "Name", "P1", "Anna"},
    {"indented header", "  [Name]\nP1=Anna\n", "Name", "P1", "Anna"},
    {"empty value", "[Name]\nP1=\n", "Name", "P1", ""},
    {"first duplicate wins", "[Name]\nP1=Anna\nP1=Bert\n", "Name", "P1", "Anna"},
    {"duplicate differing case", "[Name]\np1=Anna\nP1=Bert\n", "Name", "P1", "Anna"},
    {"repeated section searched in order", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\nx=4\n", "A", "z", "3"},
    {"repeated section first wins", "[A]\nx=1\n[B]\ny=2\n[a]\nx=4\n", "A", "x", "1"},
    {"semicolon comment", "[Name]\n;P1=Anna\n", "Name", "P1", std::nullopt},
    {"hash comment", "[Name]\n#P1=Anna\n", "Name", "P1", std::nullopt},
    {"indented comment", "[Name]\n  ;P1=Anna\n", "Name", "P1", std::nullopt},
    {"key before any section", "P1=Anna\n[Name]\n", "", "P1", std::nullopt},
    {"key in other section", "[Other]\nP1=Anna\n[Name]\n", "Name", "P1", std::nullopt},
    {"line without equals", "[Name]\nP1\n", "Name", "P1", std::nullopt},
    {"empty key", "[Name]\n=Anna\n", "Name", "", std::nullopt},
    {"brackets inside section name", "[Queen - Live [1986]]\nScore=10\n", "Queen - Live [1986]",
     "Score", "10"},
    {"text after header", "[Name] ; players\nP1=Anna\n", "Name", "P1", "Anna"},
    {"unclosed header is not a section", "[Name\nP1=Anna\n", "Name", "P1", std::nullopt},
    {"utf8 value", "[Name]\nP1=Zo\xC3\xAB\n", "Name", "P1", "Zo\xC3\xAB"},
    {"cp1252 value", "[Name]\nP1=Zo\xEB \x80\n", "Name", "P1", "Zo\xC3\xAB \xE2\x82\xAC"},
    {"nul byte in value", std::string("[Name]\nP1=a\0b\n", 14), "Name", "P1",
     std::string("a\0b", 3)},
    {"empty file", "", "Name", "P1", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniParseTest, ::testing::ValuesIn(kParseCases));

// With SemicolonAndHash, '#' lines (indented too) are comments, so no key exists and Keys is
// empty. With SemicolonOnly they become the keys "#" and "#two". ";x" is a comment in both modes.
TEST(IniFile, HashStartsACommentUnlessOnlySemicolonsDo) {
  const std::string text = "[artist]\n#=digits.jpg\n  #two=2.jpg\n;x=y.jpg\n";
  struct TCase {
    TIniComments Comments;
    std::optional<std::string> Hash, Two;
  };
  const TCase cases[] = {
      {TIniComments::SemicolonAndHash, std::nullopt, std::nullopt},
      {TIniComments::SemicolonOnly, "digits.jpg", "2.jpg"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Comments));
    TIniFile ini = TIniFile::Parse(text, c.Comments);
    EXPECT_EQ(ini.Get("artist", "#"), c.Hash);
    EXPECT_EQ(ini.Get("artist", "#two"), c.Two);
    EXPECT_EQ(ini.Get("artist", ";x"), std::nullopt);
    EXPECT_EQ(ini.Keys("artist").size(), c.Hash ? 2u : 0u);
    EXPECT_EQ(ini.Serialize(), text); // comments or not, every line is kept
  }
  test::TempDir dir;
  test::WriteFile(dir / "covers.ini", text);
  // The arguments are path, error output, byte limit, link handling and comment mode, so the mode
  // reaches parsing through Load as well.
  auto loaded = TIniFile::Load(dir / "covers.ini", nullptr, TIniFile::kMaxFileBytes,
                               TFollowLinks::Yes, TIniComments::SemicolonOnly);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Get("artist", "#"), "digits.jpg");
}

// The whole value must be an integer, with only surrounding spaces allowed: "12abc", "",
// "99999999999" (too big for int) and "1.5" all give the default, and "+3" is accepted. ReadFloat
// takes "1.5" but still refuses trailing junk.
TEST(IniFile, ReadIntegerIsStrictAndLocaleFree) {
  TIniFile ini = TIniFile::Parse("[N]\na=42\nb= -7 \nc=12abc\nd=\ne=99999999999\nf=+3\ng=1.5\n");
  EXPECT_EQ(ini.ReadInteger("N", "a", 0), 42);
  EXPECT_EQ(ini.ReadInteger("N", "b", 0), -7);
  EXPECT_EQ(ini.ReadInteger("N", "c", 5), 5);
  EXPECT_EQ(ini.ReadInteger("N", "d", 5), 5);
  EXPECT_EQ(ini.ReadInteger("N", "e", 5), 5);
  EXPECT_EQ(ini.ReadInteger("N", "f", 0), 3);
  EXPECT_EQ(ini.ReadInteger("N", "g", 5), 5);
  EXPECT_EQ(ini.ReadInteger("N", "missing", -1), -1);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "g", 0), 1.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "c", 2.5), 2.5);
}

// A key that is present with an empty value gives "" rather than the fallback, and ValueExists
// ignores case in both names.
TEST(IniFile, ReadStringFallsBackOnlyWhenMissing) {
  TIniFile ini = TIniFile::Parse("[N]\nempty=\n");
  EXPECT_EQ(ini.ReadString("N", "empty", "x"), "");
  EXPECT_EQ(ini.ReadString("N", "missing", "x"), "x");
  EXPECT_TRUE(ini.ValueExists("n", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("N", "missing"));
}

// The orphan "x=0" belongs to no section, and [b] merges into B under its first spelling. Keys
// drops the case duplicate K2, but Entries keeps every line: k2, k1, K2 from B and k3 from [b], so
// index 2 is K2=3.
TEST(IniFile, ListsSectionsAndKeysOnceInFileOrder) {
  TIniFile ini = TIniFile::Parse("x=0\n[B]\nk2=1\nk1=2\nK2=3\n[A]\n;c=1\n[b]\nk3=4\n");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(ini.Keys("b"), (std::vector<std::string>{"k2", "k1", "k3"}));
  EXPECT_TRUE(ini.Keys("A").empty());
  EXPECT_TRUE(ini.HasSection("a"));
  EXPECT_FALSE(ini.HasSection("C"));
  auto entries = ini.Entries("B");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"K2", "3"}));
}

// Everything a user or another program wrote must survive a load and save.
const std::string kMessyFile = "\xEF\xBB\xBF"
                               "; written by hand\r\n"
                               "orphan=before any section\r\n"
                               "\r\n"
                               "[Game]\r\n"
                               "  Sorting = Artist  \r\n"
                               "# keep me\r\n"
                               "Unknown=Value=With=Equals\r\n"
                               "garbage line without equals\r\n"
                               "\r\n"
                               "[MyTool]\n"
                               "Setting=\t tabbed\n"
                               "[Name]\r"
                               "P1=Zo\xC3\xAB\r"
                               "P2=";

// kMessyFile mixes a BOM, CRLF, LF and bare CR breaks, an orphan key, a garbage line and a final
// line with no break.
TEST(IniFile, RoundTripKeepsEveryByte) {
  EXPECT_EQ(TIniFile::Parse(kMessyFile).Serialize(), kMessyFile);
}

// Only the text after '=' is replaced. The key part with its spaces, "  Sorting =", and the CRLF
// stay, and the old value with its trailing spaces (20 characters in all) becomes "  Sorting
// =Title".
TEST(IniFile, ChangingOneKeyChangesOnlyItsLine) {
  TIniFile ini = TIniFile::Parse(kMessyFile);
  ini.Set("game", "SORTING", "Title");
  std::string expected = kMessyFile;
  expected.replace(expected.find("  Sorting = Artist  "), 20, "  Sorting =Title");
  EXPECT_EQ(ini.Serialize(), expected);
  EXPECT_EQ(ini.Get("Game", "Sorting"), "Title");
}

// The new key goes right after A=1, before the blank and comment lines that lead into the next
// section, and it takes the file's CRLF.
TEST(IniFile, MissingKeyGoesAfterTheLastKeyOfItsSection) {
  TIniFile ini = TIniFile::Parse("[Game]\r\nA=1\r\n\r\n; graphics next\r\n[Graphics]\r\nB=2\r\n");
  ini.Set("Game", "C", "3");
  EXPECT_EQ(ini.Serialize(),
            "[Game]\r\nA=1\r\nC=3\r\n\r\n; graphics next\r\n[Graphics]\r\nB=2\r\n");
}

// With no key in [Game], the new line follows the header. For [Other] the unbroken "x=1" first
// gets a '\n' so that y=2 starts its own line.
TEST(IniFile, MissingKeyInEmptySectionFollowsTheHeader) {
  TIniFile ini = TIniFile::Parse("[Game]\n; nothing yet\n[Other]\nx=1");
  ini.Set("Game", "A", "1");
  ini.Set("Other", "y", "2");
  EXPECT_EQ(ini.Serialize(), "[Game]\nA=1\n; nothing yet\n[Other]\nx=1\ny=2\n");
}

TEST(IniFile, HeaderAsLastLineGetsALineBreak) {
  TIniFile ini = TIniFile::Parse("[Game]");
  ini.Set("Game", "A", "1");
  EXPECT_EQ(ini.Serialize(), "[Game]\nA=1\n");
}

// A new section is appended after one blank line, and both the unbroken "A=1" and the new lines
// use the file's CRLF.
TEST(IniFile, MissingSectionGoesAtTheEnd) {
  TIniFile ini = TIniFile::Parse("[Game]\r\nA=1");
  ini.Set("Net", "Profile", "Anna");
  EXPECT_EQ(ini.Serialize(), "[Game]\r\nA=1\r\n\r\n[Net]\r\nProfile=Anna\r\n");
}

// With nothing to copy from, '\n' is used, and a blank line separates sections but never comes
// before the first one.
TEST(IniFile, EmptyDocumentGetsNoLeadingBlankLine) {
  TIniFile ini;
  ini.Set("Game", "Sorting", "Artist");
  ini.Set("Game", "Tabs", "On");
  ini.SetInteger("Record", "Input1", -2);
  EXPECT_EQ(ini.Serialize(), "[Game]\nSorting=Artist\nTabs=On\n\n[Record]\nInput1=-2\n");
}

// Each '\r' and '\n' becomes one space, so "\r\n" becomes two. The written text therefore stays a
// single line and cannot add a [Net] section or a key of its own.
TEST(IniFile, LineBreaksInWrittenTextBecomeSpaces) {
  TIniFile ini;
  ini.Set("Name\r\n[Evil]", "P1\nX", "Anna\r\n[Net]\nProfile=hacked");
  TIniFile reread = TIniFile::Parse(ini.Serialize());
  EXPECT_EQ(reread.Sections(), (std::vector<std::string>{"Name  [Evil]"}));
  EXPECT_EQ(reread.Get("Name  [Evil]", "P1 X"), "Anna  [Net] Profile=hacked");
  EXPECT_FALSE(reread.HasSection("Net"));
}

// Lookups apply the same replacement, so names passed with line breaks find what was written. The
// second Set overwrites the first, and erasing the only section leaves an empty document.
TEST(IniFile, NamesWithLineBreaksAreFoundAgainAsWritten) {
  TIniFile ini;
  ini.Set("My\nSection", "the\nkey", "1");
  ini.Set("My\nSection", "the\nkey", "2");
  EXPECT_EQ(ini.Serialize(), "[My Section]\nthe key=2\n");
  EXPECT_EQ(ini.Get("my\nsection", "THE\nKEY"), "2");
  ini.EraseKey("My\nSection", "the\nkey");
  EXPECT_TRUE(ini.Keys("My Section").empty());
  ini.EraseSection("My\nSection");
  EXPECT_EQ(ini.Serialize(), "");
}

// Only the first matching line changes; the later duplicate and the one in the repeated section
// keep their values.
TEST(IniFile, SetChangesTheFirstOfDuplicates) {
  TIniFile ini = TIniFile::Parse("[A]\nx=1\nx=2\n[a]\nx=3\n");
  ini.Set("A", "X", "9");
  EXPECT_EQ(ini.Serialize(), "[A]\nx=9\nx=2\n[a]\nx=3\n");
}

// Values are written and read back verbatim, so leading and trailing spaces survive.
TEST(IniFile, ValuesWithSpacesSurviveARewrite) {
  TIniFile ini;
  ini.Set("Name", "P1", "  Anna  ");
  EXPECT_EQ(TIniFile::Parse(ini.Serialize()).Get("Name", "P1"), "  Anna  ");
}

// Every spelling of the key is removed, in the repeated section too, while the comment, the other
// key and both headers stay.
TEST(IniFile, EraseKeyRemovesEveryOccurrence) {
  TIniFile ini = TIniFile::Parse("[Net]\nProfile=a\n;c\nprofile=b\nOther=1\n[net]\nPROFILE=c\n");
  ini.EraseKey("NET", "Profile");
  EXPECT_EQ(ini.Serialize(), "[Net]\n;c\nOther=1\n[net]\n");
  EXPECT_FALSE(ini.ValueExists("Net", "Profile"));
}

// Lines between a header and the next header belong to that section, so "; about B" goes with [A].
// A later Set appends [A] as a new section at the end.
TEST(IniFile, EraseSectionRemovesItsLinesAndKeepsTheRest) {
  TIniFile ini = TIniFile::Parse("[A]\nx=1\n; about B\n[B]\ny=2\n[a]\nz=3\n[C]\nw=4\n");
  ini.EraseSection("a");
  EXPECT_EQ(ini.Serialize(), "[B]\ny=2\n[C]\nw=4\n");
  EXPECT_FALSE(ini.HasSection("A"));
  EXPECT_EQ(ini.Get("C", "w"), "4");
  ini.Set("A", "x", "5");
  EXPECT_EQ(ini.Serialize(), "[B]\ny=2\n[C]\nw=4\n\n[A]\nx=5\n");
}

// 0xF6 is not valid UTF-8, so the line is read as cp1252 and written back as the two-byte UTF-8
// form.
TEST(IniFile, Cp1252FileIsWrittenBackAsUtf8) {
  TIniFile ini = TIniFile::Parse("[Name]\nP1=J\xF6rg\n");
  EXPECT_EQ(ini.Serialize(), "[Name]\nP1=J\xC3\xB6rg\n");
}

// One byte that is not UTF-8 must not change how any other line reads.
TEST(IniFile, EachLineIsDecodedOnItsOwn) {
  // Every case keeps a UTF-8 P1 line that must read the same whatever byte sits elsewhere in the
  // file.
  const std::string utf8Name = "P1=Bj\xC3\xB6rk\n";
  const struct {
    const char* Name;
    std::string Bytes;
    std::string WrittenBack; // the document after changing P2
  } cases[] = {
      {"comment", "; caf\xE9\n[Name]\n" + utf8Name,
       "; caf\xC3\xA9\n[Name]\n" + utf8Name + "P2=x\n"},
      {"unknown key", "[Name]\n" + utf8Name + "note=\xFF\n",
       "[Name]\n" + utf8Name + "note=\xC3\xBF\nP2=x\n"},
      {"header", "[N\xE4me]\n[Name]\r\n" + utf8Name,
       "[N\xC3\xA4me]\n[Name]\r\n" + utf8Name + "P2=x\n"},
      {"last line, no break", "\xEF\xBB\xBF[Name]\n" + utf8Name + ";\x80",
       "\xEF\xBB\xBF[Name]\n" + utf8Name + "P2=x\n;\xE2\x82\xAC"},
      {"the value itself", "[Name]\nP1=Bj\xF6rk\n", "[Name]\nP1=Bj\xC3\xB6rk\nP2=x\n"},
  };
  // For the "last line" case, P2 goes after P1 and before the unbroken trailing comment, which is
  // re-encoded but still has no break.
  for (const auto& c : cases) {
    TIniFile ini = TIniFile::Parse(c.Bytes);
    EXPECT_EQ(ini.Get("Name", "P1"), "Bj\xC3\xB6rk") << c.Name;
    ini.Set("Name", "P2", "x");
    EXPECT_EQ(ini.Serialize(), c.WrittenBack) << c.Name;
  }
}

// The value is "0.25" with a point, not a comma.
TEST(IniFile, FloatsAreWrittenWithAPoint) {
  TIniFile ini;
  ini.SetFloat("S", "f", 0.25);
  EXPECT_EQ(ini.Get("S", "f"), "0.25");
}

// Random documents built from the characters that matter to the format.
std::string RandomDocument(std::mt19937& random) {
  // The pieces combine brackets, comment signs, '=', spaces, every kind of line break, mixed-case
  // names and ready-made lines, so section and key boundaries come out in odd places.
  static const char* const pieces[] = {"[",     "]",     "=",        ";",      "#",      " ",
                                       "\t",    "\r",    "\n",       "\r\n",   "a",      "B",
                                       "k",     "K",     "\xC3\xA9", "x=y",    "[S]",    "[s]",
                                       "[T]\n", "\nk=1", "\nK = 2 ", "\n;k=3", "\n[ T ]"};
  // One document in four starts with a BOM.
  std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
  size_t count = random() % 40;
  for (size_t i = 0; i < count; ++i)
    text += pieces[random() % std::size(pieces)];
  return text;
}

TEST(IniFile, RandomDocumentsRoundTripExactly) {
  // A fixed seed makes every failing document reproducible.
  std::mt19937 random(20261213);
  for (int i = 0; i < 3000; ++i) {
    std::string text = RandomDocument(random);
    ASSERT_EQ(TIniFile::Parse(text).Serialize(), text) << ::testing::PrintToString(text);
  }
}

TEST(IniFile, RandomEditsChangeOnlyWhatWasSet) {
  std::mt19937 random(7);
  const char* const sections[] = {"S", "s", "T", "New"};
  const char* const keys[] = {"k", "K", "m"};
  const char* const values[] = {"", "1", " two ", "a=b", "[S]", ";x", "\xC3\xA9", "line\nbreak"};
  for (int i = 0; i < 1000; ++i) {
    std::string text = RandomDocument(random);
    TIniFile ini = TIniFile::Parse(text);
    // Values from before the edits are keyed by lowercased names, matching lookups that ignore
    // case.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> before;
    for (const auto& section : ini.Sections())
      for (const auto& key : ini.Keys(section))
        before[{AsciiLower(section), AsciiLower(key)}] = ini.Get(section, key);

    std::map<std::pair<std::string, std::string>, std::string> written;
    // Each document gets zero to three Sets; a later Set to the same name replaces the earlier
    // entry in written, as it does in the file.
    for (int n = random() % 4; n > 0; --n) {
      const char* section = sections[random() % std::size(sections)];
      const char* key = keys[random() % std::size(keys)];
      std::string value = values[random() % std::size(values)];
      ini.Set(section, key, value);
      // The expected value mirrors the line-break-to-space rule of Set.
      for (char& c : value)
        if (c == '\n')
          c = ' ';
      written[{AsciiLower(section), AsciiLower(key)}] = value;
    }

    TIniFile reread = TIniFile::Parse(ini.Serialize());
    SCOPED_TRACE(::testing::PrintToString(text));
    for (const auto& [where, value] : written)
      EXPECT_EQ(reread.Get(where.first, where.second), value);
    // Every key not written must still read as it did before the edits.
    for (const auto& [where, value] : before)
      if (!written.count(where)) {
        EXPECT_EQ(reread.Get(where.first, where.second), value);
      }
  }
}

TEST(IniFile, LoadMissingFileGivesNothing) {
  TempDir dir;
  std::string error;
  // A missing file gives nullopt and fills the error text.
  EXPECT_FALSE(TIniFile::Load(dir / "config.ini", &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST(IniFile, LoadRefusesOversizedFile) {
  TempDir dir;
  WriteFile(dir / "big.ini", std::string(2000, 'x'));
  // The limit counts bytes: 2000 bytes fail at 1000 and load at 4000.
  EXPECT_FALSE(TIniFile::Load(dir / "big.ini", nullptr, 1000).has_value());
  EXPECT_TRUE(TIniFile::Load(dir / "big.ini", nullptr, 4000).has_value());
}

TEST(IniFile, SaveThenLoadRoundTrips) {
  TempDir dir;
  WriteFile(dir / "config.ini", kMessyFile);
  auto ini = TIniFile::Load(dir / "config.ini");
  ASSERT_TRUE(ini.has_value());
  ini->Set("Name", "P2", "Bert");
  ASSERT_TRUE(ini->Save(dir / "config.ini"));
  auto reread = TIniFile::Load(dir / "config.ini");
  ASSERT_TRUE(reread.has_value());
  EXPECT_EQ(reread->Get("Name", "P2"), "Bert");
  EXPECT_EQ(reread->Get("MyTool", "Setting"), "\t tabbed");
  // P2 was the empty last line with no break, so Save adds only "Bert" and no line break.
  EXPECT_EQ(ReadFile(dir / "config.ini"), kMessyFile + "Bert");
}

TEST(IniFile, SaveUsesTheGivenModeForANewFile) {
  TempDir dir;
  TIniFile ini;
  ini.Set("profile", "password", "secret");
  // 0600 applies to a newly created file; the check below masks st_mode down to its permission
  // bits.
  ASSERT_TRUE(ini.Save(dir / "profile.vxp", 0600));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "profile.vxp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(IniFile, FailedSaveReportsFailureAndKeepsNothingHalfWritten) {
  TempDir dir;
  TIniFile ini;
  ini.Set("A", "b", "c");
  EXPECT_FALSE(ini.Save(dir / "no-such-folder" / "config.ini"));
  // The failed Save must not create the missing directory either.
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

} // namespace
} // namespace vx
