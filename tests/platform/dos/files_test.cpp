// Files under DOS names: reading, writing, links planted under a name,
// deleting, fnsplit and the date.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "dos_fixture.h"

namespace {

using FilesTest = DosTest;

TEST_F(FilesTest, WrittenBytesReadBackWithSeekAndTell) {
    FILE* out = dos::fopen("DATA.RAW", "wb");
    ASSERT_NE(out, nullptr);
    // Six bytes, two to a word: the seek to 2 lands on the second word, and the third is left to
    // be read as two single bytes.
    const uint16_t words[3] = {1, 0x1234, 0xFFFF};
    EXPECT_EQ(dos::fwrite(words, 2, 3, out), 3u);
    EXPECT_EQ(dos::fclose(out), 0);
    EXPECT_TRUE(std::filesystem::exists("DATA.RAW"));

    FILE* in = dos::fopen("data.raw", "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(dos::fseek(in, 2, SEEK_SET), 0);
    EXPECT_EQ(dos::ftell(in), 2);
    uint16_t word = 0;
    EXPECT_EQ(dos::fread(&word, 2, 1, in), 1u);
    EXPECT_EQ(word, 0x1234);
    // A byte of FFh has to come back as 255, distinct from EOF, which is negative; only the read
    // after the last byte gives EOF.
    EXPECT_EQ(dos::fgetc(in), 0xFF);
    EXPECT_EQ(dos::fgetc(in), 0xFF);
    EXPECT_EQ(dos::fgetc(in), EOF);
    EXPECT_EQ(dos::fread(&word, 2, 1, in), 0u); // the end of the file
    EXPECT_EQ(dos::fclose(in), 0);
}

TEST_F(FilesTest, AReadStopsAtTheEndCountingWholeItems) {
    writeFile("five", "12345");
    FILE* in = dos::fopen("FIVE", "rb");
    ASSERT_NE(in, nullptr);
    char buffer[8];
    // Five bytes asked for as four items of two: two whole items count, and the odd fifth byte
    // does not.
    EXPECT_EQ(dos::fread(buffer, 2, 4, in), 2u);
    dos::fclose(in);
}

TEST_F(FilesTest, AppendModeAddsToTheEnd) {
    writeFile("log.txt", "one");
    FILE* out = dos::fopen("LOG.TXT", "ab");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(dos::fwrite("two", 1, 3, out), 3u);
    dos::fclose(out);
    EXPECT_EQ(readFile("log.txt"), "onetwo");
    // The upper-case name must lead to the file already there; a second file beside it would have
    // left "log.txt" at "one".
    EXPECT_FALSE(std::filesystem::exists("LOG.TXT"));
}

TEST_F(FilesTest, WritingATypedUpperCaseNameReplacesTheExistingFile) {
    writeFile("temp.raw", "old contents");
    FILE* out = dos::fopen("TEMP.RAW", "wb");
    ASSERT_NE(out, nullptr);
    dos::fwrite("new", 1, 3, out);
    dos::fclose(out);
    EXPECT_EQ(readFile("temp.raw"), "new");
    EXPECT_FALSE(std::filesystem::exists("TEMP.RAW"));
}

TEST_F(FilesTest, WriteModeReplacesAPlantedLinkInsteadOfFollowingIt) {
    writeFile("victim", "precious");
    std::filesystem::create_symlink(directory / "victim", "temp.raw");
    // A link to nothing: an open that followed it would create "nowhere", so its absence below
    // shows the link was not followed.
    std::filesystem::create_symlink(directory / "nowhere", "dangling.$$$");
    for (const char* name : {"temp.raw", "DANGLING.$$$"}) {
        FILE* out = dos::fopen(name, "wb");
        ASSERT_NE(out, nullptr) << name;
        EXPECT_EQ(dos::fwrite("data", 1, 4, out), 4u);
        dos::fclose(out);
    }
    EXPECT_EQ(readFile("victim"), "precious");
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    for (const char* name : {"temp.raw", "dangling.$$$"}) {
        // is_symlink looks at the name itself and not at its target, so this tells a replaced link
        // from one written through, which would also read back "data".
        EXPECT_FALSE(std::filesystem::is_symlink(name)) << name;
        EXPECT_EQ(readFile(name), "data") << name;
    }
}

TEST_F(FilesTest, WriteModeReplacesAPlantedHardLinkInsteadOfWritingThrough) {
    writeFile("victim", "precious");
    for (const char* name : {"temp.raw", "bgican.$$$"}) {
        // A hard link is an ordinary file by type; only its link count shows that another name
        // shares the contents. Writing in place would change "victim" as well.
        std::filesystem::create_hard_link(directory / "victim", name);
        FILE* out = dos::fopen(name, "wb");
        ASSERT_NE(out, nullptr) << name;
        EXPECT_EQ(dos::fwrite("data", 1, 4, out), 4u);
        dos::fclose(out);
        EXPECT_EQ(readFile(name), "data") << name;
    }
    EXPECT_EQ(readFile("victim"), "precious");
    // Back to one link: both names have let go of the shared file and now have files of their own.
    EXPECT_EQ(std::filesystem::hard_link_count("victim"), 1u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared. The exact
    // list also shows that no helper file is left behind by the replacement.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bgican.$$$", "temp.raw", "victim"}));
}

// Named pipes and devices planted where a file is read: refused at once
// (an alarm ends a test whose open waits for a writer), never asked about.
// A device named for writing is written in place, never replaced.
TEST_F(FilesTest, PipesAndDevicesAreNoFilesToReadAndPipesNoneToWrite) {
    static int asked = 0;
    asked = 0;
    // Counts the question and answers retry. The lambda can't capture, so the counter is static.
    dos::harderr([](int, int, int, int) { return ++asked, 1; });
    alarm(30);
    ASSERT_EQ(mkfifo("mirl.vid", 0600), 0);
    // A link to a device is judged by what it leads to. This one never reaches an end, so reading
    // it as a document would not finish.
    std::filesystem::create_symlink("/dev/zero", "mirl.doc");
    for (const char* name : {"MIRL.VID", "mirl.doc"}) {
        errno = 0;
        EXPECT_EQ(dos::fopen(name, "rb"), nullptr) << name;
        EXPECT_EQ(errno, dos::notAFileError) << name;
    }
    // The same pipe under a name to be written. Unlike the links above it is refused, not
    // replaced, and must still be a pipe afterwards.
    std::filesystem::rename("mirl.vid", "temp.raw");
    errno = 0;
    EXPECT_EQ(dos::fopen("temp.raw", "wb"), nullptr);
    EXPECT_EQ(errno, dos::notAFileError);
    EXPECT_TRUE(std::filesystem::is_fifo("temp.raw"));
    // Cancels the alarm, which would otherwise end the process during a later test.
    alarm(0);
    EXPECT_EQ(asked, 0);

    FILE* device = dos::fopen("/dev/null", "wb");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(dos::fwrite("data", 1, 4, device), 4u);
    dos::fclose(device);
    // Still a device: had the open replaced the name as it does a link, an ordinary file would be
    // here.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Linux reports a read-only directory (EROFS) before a missing name: a
// name that is not there is not deleted, and nothing is asked. The
// directory is a read-only tmpfs in a mount namespace of the test's own.
bool enterReadOnlyDirectory(const char* path) {
    // The order counts, and the first failure stops the chain. The mounts are made private before
    // the tmpfs goes on, or it could spread to the host's namespace. The chdir comes last, since a
    // directory entered before the mount would still be the one underneath.
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", path, "tmpfs", MS_RDONLY, nullptr) == 0 && chdir(path) == 0;
}

TEST_F(FilesTest, DeletingWhatIsNotThereAsksNothingOnAReadOnlyDirectory) {
    makeDirectory("readonly");
    const pid_t probe = fork();
    // Tried in a child first, because a new namespace and working directory stay with the process
    // that takes them. _exit leaves without running the test program's exit handlers or flushing
    // its copied buffers.
    if (probe == 0) _exit(enterReadOnlyDirectory("readonly") ? 0 : 1);
    int probed = 0;
    waitpid(probe, &probed, 0);
    if (!WIFEXITED(probed) || WEXITSTATUS(probed) != 0)
        GTEST_SKIP() << "no mount namespace for a read-only directory here";
    // The status tells what happened: 10 is the expected result, 11 the same with one question
    // asked, 20 and up a wrong result from dos::unlink. 99 means the plain unlink did not meet
    // EROFS, so the directory proved nothing, and 100 that it could not be set up.
    EXPECT_EXIT(
        {
            if (!enterReadOnlyDirectory("readonly")) std::_Exit(100);
            static int asked = 0;
            dos::harderr([](int, int, int, int) { return ++asked, 0; });
            const bool missing = dos::unlink("TEMP.RAW") == -1 && errno == ENOENT;
            const bool refused = ::unlink("other") == -1 && errno == EROFS;
            std::_Exit(refused ? (missing ? 10 : 20) + asked : 99);
        },
        ::testing::ExitedWithCode(10), "");
}

TEST_F(FilesTest, MissingFilesAndDirectoriesFailWithoutAsking) {
    static int asked = 0;
    asked = 0;
    // Any question would be counted here, even where the call went on to fail as expected.
    dos::harderr([](int, int, int, int) { return ++asked, 1; });
    errno = 0;
    EXPECT_EQ(dos::fopen("NOFILE.PCX", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(dos::fopen("NODIR\\NEW.RAW", "wb"), nullptr);
    EXPECT_EQ(dos::unlink("NOFILE.PCX"), -1);
    makeDirectory("adir");
    EXPECT_EQ(dos::fopen("ADIR", "wb"), nullptr); // a directory is not a file
    EXPECT_EQ(dos::fopen("ADIR", "rb"), nullptr);
    // Left by the open for reading just before; a plain fopen with "rb" would succeed on a
    // directory in Linux and fail only at the read.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(dos::fopen("x", "q"), nullptr); // nor is "q" a mode
    EXPECT_EQ(asked, 0);
}

TEST_F(FilesTest, UnlinkDeletesWhateverTheCase) {
    writeFile("bgicnf.$$$", "x");
    EXPECT_EQ(dos::unlink("BGICNF.$$$"), 0);
    EXPECT_FALSE(std::filesystem::exists("bgicnf.$$$"));
}

struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
    int flags;
};

TEST(Fnsplit, SplitsAsDosDoes) {
    using namespace dos;
    // Each part keeps its punctuation, so the four joined give the path again. The extension
    // starts at the last dot after the directory: "ARCHIVE.TAR.GZ" gives ".GZ", and "DIR.X\\NOEXT"
    // gives none. A lone dot still counts as an extension, while ".." is all name.
    const SplitCase cases[] = {
        {"C:\\PICS\\MOON.PCX", "C:", "\\PICS\\", "MOON", ".PCX",
         DRIVE | DIRECTORY | FILENAME | EXTENSION},
        {"MOON.RAW", "", "", "MOON", ".RAW", FILENAME | EXTENSION},
        {"A:X.raw", "A:", "", "X", ".raw", DRIVE | FILENAME | EXTENSION},
        {"dir/sub/file", "", "dir/sub/", "file", "", DIRECTORY | FILENAME},
        {"ARCHIVE.TAR.GZ", "", "", "ARCHIVE.TAR", ".GZ", FILENAME | EXTENSION},
        {"*.PCX", "", "", "*", ".PCX", WILDCARDS | FILENAME | EXTENSION},
        {"DIR.X\\NOEXT", "", "DIR.X\\", "NOEXT", "", DIRECTORY | FILENAME},
        {"PICS\\", "", "PICS\\", "", "", DIRECTORY},
        {"..", "", "", "..", "", FILENAME},
        {"NAME.", "", "", "NAME", ".", FILENAME | EXTENSION},
        {"", "", "", "", "", 0},
    };
    for (const auto& c : cases) {
        char drive[MAXDRIVE], dir[MAXDIR], name[MAXFILE], ext[MAXEXT];
        EXPECT_EQ(fnsplit(c.path, drive, dir, name, ext), c.flags) << c.path;
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(Fnsplit, NullOutputsAreSkippedAndLongPartsCut) {
    char ext[dos::MAXEXT];
    // The flags tell of all four parts, including those whose output is null.
    EXPECT_EQ(dos::fnsplit("C:\\A\\B.RAW", nullptr, nullptr, nullptr, ext),
              dos::DRIVE | dos::DIRECTORY | dos::FILENAME | dos::EXTENSION);
    EXPECT_STREQ(ext, ".RAW");
    const std::string longExt = "x." + std::string(400, 'e');
    EXPECT_EQ(dos::fnsplit(longExt.c_str(), nullptr, nullptr, nullptr, ext),
              dos::FILENAME | dos::EXTENSION);
    // MAXEXT counts the terminator, so the 401 characters from the dot on are cut to one less than
    // that. The flags stay as for a short extension.
    EXPECT_EQ(std::strlen(ext), std::size_t(dos::MAXEXT - 1));
}

TEST(Getdate, TheTestDateStandsInForTheClock) {
    dos::setTestDate(1999, 12, 31);
    dos::date today{};
    dos::getdate(&today);
    EXPECT_EQ(today.da_year, 1999);
    EXPECT_EQ(today.da_mon, 12);
    EXPECT_EQ(today.da_day, 31);

    // These tests have no fixture to clear the date after them, so without this 1999 would stay
    // set for later tests.
    dos::clearTestDate();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    dos::getdate(&today);
    // The C library counts years from 1900 and months from 0, while dos::date holds the full year
    // and months from 1.
    EXPECT_EQ(today.da_year, local.tm_year + 1900);
    EXPECT_EQ(today.da_mon, local.tm_mon + 1);
}

} // namespace
