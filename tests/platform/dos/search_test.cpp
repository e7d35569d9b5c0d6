// The directory search: wildcards, the attribute mask and the attributes.
#include <map>

#include "dos_fixture.h"

namespace {

using Listing = std::map<std::string, int>; // name -> attribute byte

// Runs one whole search and gathers it into a map. The map sorts by name, so comparisons with an
// expected Listing say nothing about the order of results; a later test walks the search by hand
// for that. A findfirst that fails at once gives an empty Listing.
Listing search(const char* pattern, int mask) {
    Listing found;
    dos::ffblk block;
    // Zero means the block holds an entry, anything else ends the loop. emplace refuses a name
    // already present, so an entry reported twice fails the test instead of vanishing into the
    // map.
    for (int done = dos::findfirst(pattern, &block, mask); done == 0; done = dos::findnext(&block))
        EXPECT_TRUE(found.emplace(block.ff_name, block.ff_attrib).second) << block.ff_name;
    return found;
}

class SearchTest : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        makeDirectory("work");
        // The size is read back as ff_fsize further down. The names here mix lower and upper case
        // so that the expected listings show them turned to upper case.
        writeFile("work/moon.pcx", std::string(1234, 'm'));
        writeFile("work/Sun.PCX", "s");
        writeFile("work/readme", "r");
        // Longer than the eight characters DOS allows before the dot; the tests expect it listed
        // in full, not shortened.
        writeFile("work/a_rather_long_name.pcx", "l");
        writeFile("work/locked.pcx", "k");
        // Without write permission the file is expected as 0x21: archive 0x20 plus read-only 0x01.
        std::filesystem::permissions("work/locked.pcx", std::filesystem::perms::owner_read);
        writeFile("work/.hidden.pcx", "h");
        makeDirectory("work/normal");
        makeDirectory("work/.config");
        makeDirectory("work/frozen");
        // Read and execute without write: a directory needs execute permission to be entered, and
        // the missing write permission is what turns 0x10 into 0x11.
        std::filesystem::permissions("work/frozen", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
    }
};

TEST_F(SearchTest, MaskZeroFindsFilesReadOnlyOnesTooButNoDirectoriesOrHiddenOnes) {
    // The directory is "work" on disk, so this also checks that the path part is matched without
    // regard to case. README has no dot and still matches "*.*".
    EXPECT_EQ(search("WORK\\*.*", 0), (Listing{{"A_RATHER_LONG_NAME.PCX", 0x20},
                                               {"LOCKED.PCX", 0x21},
                                               {"MOON.PCX", 0x20},
                                               {"README", 0x20},
                                               {"SUN.PCX", 0x20}}));
}

TEST_F(SearchTest, DirectoryMaskAddsDirectoriesAndTheDotEntries) {
    // A forward slash separates as well as a backslash. Both .config and .hidden.pcx stay out, as
    // the mask lacks FA_HIDDEN.
    EXPECT_EQ(search("work/*.*", dos::FA_DIREC), (Listing{{".", 0x10},
                                                          {"..", 0x10},
                                                          {"A_RATHER_LONG_NAME.PCX", 0x20},
                                                          {"FROZEN", 0x11},
                                                          {"LOCKED.PCX", 0x21},
                                                          {"MOON.PCX", 0x20},
                                                          {"NORMAL", 0x10},
                                                          {"README", 0x20},
                                                          {"SUN.PCX", 0x20}}));
}

TEST_F(SearchTest, HiddenMaskAddsTheDotNames) {
    // The mask admits directories too, but the pattern holds for none of them here. The hidden
    // file carries 0x20 plus 0x02.
    EXPECT_EQ(search("WORK\\*.PCX", dos::FA_HIDDEN | dos::FA_DIREC),
              (Listing{{".HIDDEN.PCX", 0x22},
                       {"A_RATHER_LONG_NAME.PCX", 0x20},
                       {"LOCKED.PCX", 0x21},
                       {"MOON.PCX", 0x20},
                       {"SUN.PCX", 0x20}}));
    // A hidden directory has both bits, 0x10 + 0x02 = 0x12, and needs both in the mask: the
    // FA_DIREC search above leaves it out.
    EXPECT_EQ(search("WORK\\.C*", dos::FA_HIDDEN | dos::FA_DIREC), (Listing{{".CONFIG", 0x12}}));
}

TEST_F(SearchTest, TheDotEntriesComeFirstAndFilesInNameOrder) {
    dos::ffblk block;
    std::vector<std::string> order;
    // Written out by hand because search() would lose the order in its map.
    for (int done = dos::findfirst("WORK\\*.*", &block, dos::FA_DIREC); done == 0;
         done = dos::findnext(&block))
        order.push_back(block.ff_name);
    // Must stop the test when it fails: order[0], order[1] and begin() + 2 below are valid only
    // with enough entries.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], ".");
    EXPECT_EQ(order[1], "..");
    // Directories are part of this range, so FROZEN and NORMAL have to stand in name order among
    // the files, not in a group of their own.
    EXPECT_TRUE(std::is_sorted(order.begin() + 2, order.end()));
    EXPECT_NE(dos::findnext(&block), 0); // stays finished
}

TEST_F(SearchTest, PatternsNarrowTheListingAndGiveSizes) {
    EXPECT_EQ(search("WORK\\M?ON.PCX", 0), (Listing{{"MOON.PCX", 0x20}}));
    // "*." asks for names without an extension. The dot entries count as such, and so does the
    // file README.
    EXPECT_EQ(
        search("WORK\\*.", dos::FA_DIREC),
        (Listing{{".", 0x10}, {"..", 0x10}, {"FROZEN", 0x11}, {"NORMAL", 0x10}, {"README", 0x20}}));
    dos::ffblk block;
    // A drive letter with no backslash after it leaves the path relative, so WORK is still found
    // from the current directory.
    ASSERT_EQ(dos::findfirst("C:WORK\\MOON.PCX", &block, 0), 0);
    EXPECT_EQ(block.ff_fsize, 1234u);
    EXPECT_STREQ(block.ff_name, "MOON.PCX");
}

TEST_F(SearchTest, NoMatchOrNoDirectoryIsNonZero) {
    dos::ffblk block;
    // Four ways to find nothing: no name matches, the directory is missing, the pattern has no
    // name part after the backslash, and the directory exists but is empty.
    EXPECT_NE(dos::findfirst("WORK\\*.RAW", &block, 0), 0);
    EXPECT_NE(dos::findfirst("NOSUCH\\*.*", &block, dos::FA_DIREC), 0);
    EXPECT_NE(dos::findfirst("WORK\\", &block, dos::FA_DIREC), 0);
    EXPECT_NE(dos::findfirst("WORK\\NORMAL\\*.PCX", &block, 0), 0);
}

TEST_F(SearchTest, WithoutADirectoryPartTheCurrentDirectoryIsSearched) {
    // Changes the directory of the whole process, so the relative paths that follow start from
    // work/normal.
    std::filesystem::current_path("work/normal");
    writeFile("x.raw", "x");
    EXPECT_EQ(search("*.*", dos::FA_DIREC), (Listing{{".", 0x10}, {"..", 0x10}, {"X.RAW", 0x20}}));
    // The four are A_RATHER_LONG_NAME, LOCKED, MOON and SUN; .hidden.pcx is left out by mask 0.
    EXPECT_EQ(search("..\\*.PCX", 0).size(), 4u);
}

TEST_F(SearchTest, TheRootHasNoDotEntries) {
    const Listing root = search("\\*.*", dos::FA_DIREC);
    EXPECT_EQ(root.count("."), 0u);
    EXPECT_EQ(root.count(".."), 0u);
    // Shows that the root really was listed; on an empty listing the two checks above would pass
    // by themselves.
    EXPECT_EQ(root.count("TMP"), 1u);
}

TEST_F(SearchTest, OtherKindsOfEntryAreSystemEntries) {
    ASSERT_EQ(mkfifo("work/pipe", 0600), 0);
    // The target does not exist, so there is nothing whose kind the link could take on, unlike
    // link.pcx below.
    std::filesystem::create_symlink("nowhere", "work/broken");
    std::filesystem::create_symlink("moon.pcx", "work/link.pcx");
    const Listing plain = search("WORK\\*.*", dos::FA_DIREC);
    EXPECT_EQ(plain.count("PIPE"), 0u);
    EXPECT_EQ(plain.count("BROKEN"), 0u);
    EXPECT_EQ(plain.at("LINK.PCX"), 0x20); // a link counts as what it points at
    const Listing system = search("WORK\\*.*", dos::FA_SYSTEM);
    // at() throws when the name is missing, which also fails the test.
    EXPECT_EQ(system.at("PIPE"), 0x04);
    EXPECT_EQ(system.at("BROKEN"), 0x04);
}

TEST_F(SearchTest, ACopiedBlockGoesOnWhereTheSearchWas) {
    dos::ffblk block;
    ASSERT_EQ(dos::findfirst("WORK\\*.PCX", &block, 0), 0);
    dos::ffblk copy = block;
    // Leaves the copy without its entries, so findnext must find its place again from the other
    // fields. Both blocks stood on the first match, and both must move to the same second one.
    copy.searchEntries.reset(); // as if only the plain fields came across
    ASSERT_EQ(dos::findnext(&block), 0);
    ASSERT_EQ(dos::findnext(&copy), 0);
    EXPECT_STREQ(copy.ff_name, block.ff_name);
}

// Linux names are UTF-8; DOS lists them in code page 437: é is 82h and, in
// upper case, É 90h; ï (8Bh) has no capital there and keeps its case; a
// character the code page lacks, or a byte that is not UTF-8, shows as the
// stand-in glyph FEh, one per character. ASCII names are listed as before.
TEST_F(SearchTest, NamesAreListedInCodePage437) {
    makeDirectory("intl");
    writeFile("intl/caf\xC3\xA9.pcx", "c");  // café.pcx
    writeFile("intl/na\xC3\xAFve.raw", "n"); // naïve.raw
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the
    // "b" would be read as part of \xAC. The expected name below is split for the same reason.
    writeFile("intl/a\xE2\x82\xAC"
              "b.pcx",
              "e");                   // a€b.pcx
    writeFile("intl/x\xE9.pcx", "l"); // Latin-1, not UTF-8
    writeFile("intl/plain.pcx", "p");
    EXPECT_EQ(search("INTL\\*.*", 0), (Listing{{"A\xFE"
                                                "B.PCX",
                                                0x20},
                                               {"CAF\x90.PCX", 0x20},
                                               {"NA\x8BVE.RAW", 0x20},
                                               {"PLAIN.PCX", 0x20},
                                               {"X\xFE.PCX", 0x20}}));
    // Patterns match the DOS form: "?" is one character, é either case.
    EXPECT_EQ(search("INTL\\CAF?.PCX", 0), (Listing{{"CAF\x90.PCX", 0x20}}));
    // 82h is the small letter, and the listed name holds the capital 90h, so case is ignored
    // beyond ASCII too.
    EXPECT_EQ(search("INTL\\caf\x82.*", 0), (Listing{{"CAF\x90.PCX", 0x20}}));
    // The accent counts: a plain E does not match 90h.
    EXPECT_EQ(search("INTL\\CAFE.PCX", 0), Listing{});
}

} // namespace
