// The exchange files with the printer drivers: the configuration file
// deleted, the cancel request written.
#include "devices/printer_files.h"

#include <sys/stat.h>

#include "devices_fixture.h"

namespace {

using devicestest::DevicesTest;
using devicestest::readBytes;
using devicestest::writeBytes;
namespace fs = std::filesystem;

const std::vector<uint8_t> cancelRequest = {0xFF};

TEST_F(DevicesTest, CancelPrintingWritesOneByteAndReplacesAnEarlierFile) {
    // The old content is longer than the request, so bytes left over from it would show in the
    // comparison.
    writeBytes("bgican.$$$", "an older and much longer file");
    EXPECT_EQ(cancelPrinting(), 1);
    EXPECT_EQ(readBytes("bgican.$$$"), cancelRequest);
    // The second call finds the one-byte file of the first; appending would leave two bytes.
    EXPECT_EQ(cancelPrinting(), 1);
    EXPECT_EQ(readBytes("bgican.$$$"), cancelRequest);
}

TEST_F(DevicesTest, CancelPrintingDoesNotFollowAPlantedLink) {
    writeBytes("victim", "keep me");
    fs::create_symlink(directory / "victim", "bgican.$$$");
    EXPECT_EQ(cancelPrinting(), 1);
    // readBytes follows links, so the content alone would not show whether the link was replaced
    // by a real file.
    EXPECT_FALSE(fs::is_symlink("bgican.$$$"));
    EXPECT_EQ(readBytes("bgican.$$$"), cancelRequest);
    EXPECT_EQ(readBytes("victim"), std::vector<uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
}

TEST_F(DevicesTest, CancelPrintingFailsWhenTheFileCannotBeCreated) {
    // A directory of that name blocks the creation whatever rights the test runs with. It is
    // empty, so a removal that also takes directories would delete it, which the check below would
    // catch.
    fs::create_directory("bgican.$$$");
    EXPECT_EQ(cancelPrinting(), 0);
    EXPECT_TRUE(fs::is_directory("bgican.$$$"));
    // Row 25 stays blank: the failure is reported by the return value alone.
    EXPECT_EQ(headless::rowText(25), std::string(80, ' '));
}

TEST_F(DevicesTest, DeletePrinterConfigRemovesTheFileAndNothingElse) {
    writeBytes("bgicnf.$$$", "driver settings");
    writeBytes("bgican.$$$", "\xFF");
    deletePrinterConfig();
    EXPECT_FALSE(fs::exists("bgicnf.$$$"));
    EXPECT_TRUE(fs::exists("bgican.$$$"));
}

TEST_F(DevicesTest, DeletePrinterConfigWithoutAFileShowsNothing) {
    deletePrinterConfig();
    EXPECT_FALSE(fs::exists("bgicnf.$$$"));
    EXPECT_EQ(headless::rowText(25), std::string(80, ' '));
    // SetUp cleared the records, so a tone found here would come from this call.
    EXPECT_TRUE(headless::tones().empty());
}

} // namespace
