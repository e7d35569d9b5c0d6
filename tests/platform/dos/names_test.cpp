// DOS names on the host file system, and the DOS wildcards.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "platform/dos/dos_internal.h"

namespace {

class HostPathTest : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        makeDirectory("Pics");
        writeFile("Pics/moon.pcx", "lower");
        writeFile("Pics/MOON.pcx", "mixed");
        makeDirectory("Deep/Er");
        writeFile("Deep/Er/file.txt", "deep");
    }
};

struct NameCase {
    const char* dosName;
    const char* expected; // relative to the scratch directory
};

TEST_F(HostPathTest, ResolvesEveryComponentIgnoringCase) {
    const NameCase cases[] = {
        {"PICS\\MOON.PCX", "Pics/MOON.pcx"},        // no exact match: first in byte order
        {"pics/moon.pcx", "Pics/moon.pcx"},         // exact match wins over the other spelling
        {"Pics/MOON.pcx", "Pics/MOON.pcx"},         // exact
        {"C:PICS\\MOON.PCX", "Pics/MOON.pcx"},      // drive dropped, still relative
        {"x:pics\\moon.pcx", "Pics/moon.pcx"},      // any drive letter, either case
        {"DEEP\\ER\\FILE.TXT", "Deep/Er/file.txt"}, // mixed separators below
        {"deep/er\\FILE.txt", "Deep/Er/file.txt"},
        {"DEEP\\MISSING\\FILE.TXT", "Deep/MISSING/FILE.TXT"}, // a missing middle component
        {"NEW.RAW", "NEW.RAW"},                               // a new file keeps its name
        {"PICS\\.\\MOON.PCX", "Pics/./MOON.pcx"},
        {"DEEP\\ER\\..\\ER\\FILE.TXT", "Deep/Er/../Er/file.txt"},
        {"PICS\\\\MOON.PCX", "Pics/MOON.pcx"}, // doubled separators count once
        {"C:", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::hostPath(c.dosName), c.expected) << c.dosName;
}

// A DOS name in code page 437 names the UTF-8 file: typed (é 82h), as
// listed (É 90h), or with the stand-in glyph FEh of a character the code
// page lacks (the first entry in byte order whose DOS form it is). A new
// name is made in UTF-8. An ASCII name never matches an accented one.
TEST_F(HostPathTest, CodePage437NamesFindTheirUtf8Files) {
    makeDirectory("Caf\xC3\xA9");                             // Café
    writeFile("Caf\xC3\xA9/\xC3\xA9t\xC3\xA9.raw", "summer"); // été.raw
    writeFile("a\xE2\x82\xAC.pcx", "euro");                   // a€.pcx
    writeFile("a\xE2\x82\xA4.pcx", "lira");                   // a₤.pcx, the same DOS form
    const NameCase cases[] = {
        {"CAF\x82\\\x82T\x82.RAW", "Caf\xC3\xA9/\xC3\xA9t\xC3\xA9.raw"},
        {"CAF\x90\\\x90T\x90.RAW", "Caf\xC3\xA9/\xC3\xA9t\xC3\xA9.raw"},
        {"caf\x82\\\x82t\x82.raw", "Caf\xC3\xA9/\xC3\xA9t\xC3\xA9.raw"},
        {"A\xFE.PCX", "a\xE2\x82\xA4.pcx"}, // ₤ (E2 82 A4) sorts before € (E2 82 AC)
        {"NEW\x82.RAW", "NEW\xC3\xA9.RAW"},
        {"CAFE\\ETE.RAW", "CAFE/ETE.RAW"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::hostPath(c.dosName), c.expected) << c.dosName;
    auto* file = dos::fopen("CAF\x90\\\x90T\x90.RAW", "rb");
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(dos::fread(text, 1, 6, file), 6u);
    EXPECT_STREQ(text, "summer");
    dos::fclose(file);
}

// The spellings of a name in the case of its letters, tried in byte order,
// find what reading a directory of those names finds: the first of the
// names that equal it ignoring case. Every subset of the spellings of a
// short name is a directory.
TEST(CaseSpellings, FindTheFirstInByteOrderAsTheDirectoryReadDoes) {
    for (const std::string query : {"AB.1", "ab.1", "aB.1", "x-Y_z", "9.9"}) {
        std::vector<std::string> spellings;
        dos::detail::firstCaseSpelling(query, [&](const std::string& spelling) {
            spellings.push_back(spelling);
            return false;
        });
        ASSERT_EQ(spellings.size(), dos::detail::caseSpellingCount(query)) << query;
        ASSERT_TRUE(std::is_sorted(spellings.begin(), spellings.end())) << query;
        for (std::uint64_t subset = 0; subset < (std::uint64_t{1} << spellings.size()); ++subset) {
            std::set<std::string> directory;
            for (std::size_t k = 0; k < spellings.size(); ++k)
                if (subset >> k & 1) directory.insert(spellings[k]);
            directory.insert("zz-other");
            std::optional<std::string> read;
            for (const std::string& entry : directory) // in byte order
                if (!read && dos::detail::equalIgnoringDosCase(entry, query)) read = entry;
            EXPECT_EQ(dos::detail::firstCaseSpelling(
                          query, [&](const std::string& s) { return directory.count(s) > 0; }),
                      read)
                << query << " in a directory of " << directory.size();
        }
    }
}

TEST(CaseSpellings, CountTwoToTheLettersAndNoneForAccentedNames) {
    struct Case {
        const char* name;
        std::uint64_t count;
    };
    for (const Case& c :
         {Case{"MAP.PNG", 64}, Case{"123.456", 1}, Case{"", 1}, Case{"CAF\x82.RAW", 0},
          Case{"A\xFE", 0},
          Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJK", UINT64_MAX}})
        EXPECT_EQ(dos::detail::caseSpellingCount(c.name), c.count) << c.name;
    EXPECT_EQ(dos::detail::firstCaseSpelling(std::string(63, 'a'),
                                             [](const std::string&) { return true; }),
              std::nullopt);
}

// In a directory of thousands of entries a name is found by its spellings,
// without reading the directory: the same entries as the read finds, and a
// new name kept as typed.
TEST_F(HostPathTest, ALargeDirectoryFindsTheSameEntriesAsItsRead) {
    makeDirectory("Many");
    for (int k = 0; k < 4000; ++k) writeFile("Many/filler" + std::to_string(k) + ".dat", "");
    for (const char* name : {"moon.pcx", "MOON.pcx", "Moon.Pcx", "sun.raw", "a\xC3\xA9.raw"})
        writeFile(std::string("Many/") + name, name);
    const NameCase cases[] = {
        {"MANY\\MOON.PCX", "Many/MOON.pcx"}, // no exact match: first in byte order
        {"MANY\\moon.pcx", "Many/moon.pcx"}, // exact
        {"MANY\\mOOn.pCX", "Many/MOON.pcx"},       {"MANY\\SUN.RAW", "Many/sun.raw"},
        {"MANY\\A\x90.RAW", "Many/a\xC3\xA9.raw"}, // read: an accented name
        {"MANY\\NEW.RAW", "Many/NEW.RAW"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos::hostPath(c.dosName), c.expected) << c.dosName;
        // The lookup by reading: the exact spelling, else the read's entry.
        const std::string component = std::string(c.dosName).substr(5);
        const std::string typed = dos::detail::hostNameFromDos(component);
        const std::string read = dos::detail::firstEntryMatching("Many", component);
        const bool exact =
            std::filesystem::exists(std::filesystem::symlink_status("Many/" + typed));
        EXPECT_EQ("Many/" + (exact || read.empty() ? typed : read), std::string(c.expected))
            << c.dosName;
    }
}

TEST_F(HostPathTest, ALeadingSeparatorStartsAtTheRoot) {
    std::string upper = directory.string();
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    std::string dosStyle = "C:" + upper + "\\PICS\\MOON.PCX";
    std::replace(dosStyle.begin(), dosStyle.end(), '/', '\\');
    EXPECT_EQ(dos::hostPath(dosStyle.c_str()), directory.string() + "/Pics/MOON.pcx");
    EXPECT_EQ(dos::hostPath((upper + "/PICS/*.PCX").c_str()), directory.string() + "/Pics/*.PCX");
    EXPECT_EQ(dos::hostPath("\\"), "/");
}

TEST_F(HostPathTest, EmptyAndNullNamesNameNothing) {
    EXPECT_EQ(dos::hostPath(""), "");
    EXPECT_EQ(dos::hostPath(nullptr), "");
    EXPECT_EQ(dos::fopen("", "rb"), nullptr);
}

TEST_F(HostPathTest, FopenOpensTheFileWhateverItsCase) {
    FILE* file = dos::fopen("C:DEEP\\ER\\FILE.TXT", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(dos::fread(buffer, 1, sizeof buffer, file), 4u);
    EXPECT_STREQ(buffer, "deep");
    EXPECT_EQ(dos::fclose(file), 0);
}

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(Wildcards, MatchAsDosDoesIgnoringCase) {
    const WildcardCase cases[] = {
        {"*.PCX", "moon.pcx", true},
        {"*.PCX", "MOON.PCX", true},
        {"*.PCX", "moon.pcxx", false},
        {"*.PCX", "moon.raw", false},
        {"*.PCX", "moonpcx", false},
        {"*.PCX", "archive.tar.pcx", true}, // the extension is after the last dot
        {"*.*", "moon.pcx", true},
        {"*.*", "README", true}, // "*.*" takes names without a dot too
        {"*.*", ".hidden", true},
        {"*", "moon.pcx", true},
        {"*", "README", true},
        {"*.", "README", true}, // a trailing dot: names without an extension only
        {"*.", "moon.pcx", false},
        {"M*.", "MAKEFILE", true},
        {"MOON.*", "moon", true}, // a trailing ".*" also takes no extension
        {"MOON.*", "moon.pcx", true},
        {"MOON.*", "moonlight.pcx", false},
        {"M?ON.PCX", "moon.pcx", true},
        {"M?ON.PCX", "mon.pcx", false},
        {"MOON?.PCX", "moon.pcx", true}, // "?" may be nothing before the dot
        {"MOON?.PCX", "moon1.pcx", true},
        {"MOON?.PCX", "moon12.pcx", false},
        {"MOON.PC?", "moon.pc", true}, // ... or at the end
        {"MOON.P??", "moon.p", true},
        {"???", "abc", true},
        {"???", "ab", true},
        {"???", "abcd", false},
        {"A?B", "a.b", false}, // "?" never stands for the dot
        {"MOON.PCX", "moon.pcx", true},
        {"MOON.PCX", "moon.pcx.bak", false},
        {"*LIGHT.PCX", "moonlight.pcx", true},
        {"VERYLONGNAME*.TXT", "verylongname_of_a_file.txt", true}, // longer than 8.3
        {"*.JPEG", "photo.jpeg", true},
        {"*.*", ".", true}, // a directory's own entry and its parent's
        {"*.*", "..", true},
        {"*.", ".", true},
        {"*", "..", true},
        {"*.PCX", ".", false},
        {"*.PCX", "..", false},
        {"A*.*", ".", false},
        {"", "moon.pcx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::matchesWildcard(c.pattern, c.name), c.matches)
            << c.pattern << " vs " << c.name;
}

} // namespace
