// The device table, the (group, position) look-ups and the driver slots
// after start-up.
#include "devices/device_table.h"

#include <iterator>
#include <map>
#include <string>

#include "devices/printer_files.h"
#include "devices_fixture.h"

namespace {

using devicestest::DevicesTest;

// The slots as the program starts, taken before any test runs (the slots
// are constant-initialised, before this copy).
const std::vector<int16_t> slotsAtStart(std::begin(DriverSlots), std::end(DriverSlots));

TEST(DriverSlots, AreZeroWhenTheProgramStarts) {
    EXPECT_EQ(slotsAtStart, std::vector<int16_t>(deviceGroupCount, 0));
}

// Rows per group, in table order.
constexpr int groupSizes[deviceGroupCount] = {3, 3, 4, 2, 1, 5, 5, 1};

// A running entry number is compared with the pair from nested loops over groupSizes, so both
// look-ups are checked against sizes written here, not against each other. Entry 9, for example,
// is group 3, position 3: groups 1 and 2 take six rows, and 6 + 3 = 9.
TEST(DeviceTable, EveryRowsGroupAndPositionGoBothWays) {
    int16_t entry = 0;
    for (int8_t group = 1; group <= deviceGroupCount; ++group) {
        for (int16_t position = 0; position < groupSizes[group - 1]; ++position, ++entry) {
            const DevicePlace place = deviceGroupOf(entry);
            EXPECT_EQ(place.group, group) << "entry " << entry;
            EXPECT_EQ(place.position, position) << "entry " << entry;
            EXPECT_EQ(deviceIndex(group, position), entry);
        }
    }
    // The sizes add up to 24, so a row added to the table without a change in groupSizes fails
    // here.
    EXPECT_EQ(entry, deviceCount);
}

TEST(DeviceTable, IndexLookUpsWithoutBounds) {
    struct Case {
        int8_t group;
        int16_t position;
        int16_t index;
    };
    // The position is added without a check against the group's size: group 1 has three rows, yet
    // position 5 gives entry 5, a row of group 2. A group outside 1 to 8 gives 0, which is also
    // the index of the first row, so callers cannot tell the two apart.
    for (const Case& c : {Case{3, 3, 9}, Case{9, 0, 0}, Case{0, 0, 0}, Case{-1, 2, 0},
                          Case{1, 5, 5}, Case{8, 0, 23}, Case{5, 0, 12}})
        EXPECT_EQ(deviceIndex(c.group, c.position), c.index) << int(c.group) << ", " << c.position;
}

TEST(DeviceTable, EntriesOutsideTheTableHaveNoGroup) {
    // Groups count from 1, so group 0 marks "no such entry"; position 0 alone does not, as it is
    // also the first row of a group. 24 is the first index past the end.
    for (int16_t entry : std::initializer_list<int16_t>{-1, 24, 100}) {
        EXPECT_EQ(deviceGroupOf(entry).group, 0) << entry;
        EXPECT_EQ(deviceGroupOf(entry).position, 0) << entry;
        EXPECT_EQ(getDriverSlot(entry), 0) << entry;
    }
}

TEST(DeviceTable, ModeNumbersAreTheDriversOwn) {
    // Not in resolution order everywhere.
    EXPECT_EQ(DeviceTable[4].mode, 2);  // 24 pin 360x180
    EXPECT_EQ(DeviceTable[5].mode, 1);  // 24 pin 360x360
    EXPECT_EQ(DeviceTable[11].mode, 2); // PaintJet 180x180
    for (int16_t entry = 13; entry <= 17; ++entry) EXPECT_NE(DeviceTable[entry].mode, 1);
    for (int16_t entry = 0; entry < deviceCount; ++entry)
        EXPECT_EQ(DeviceTable[entry].isPrinter, entry <= 12 ? 1 : 0) << entry;
}

TEST_F(DevicesTest, DisplaySlotsAfterRegistration) {
    registerDisplayDrivers();
    for (int16_t entry = 13; entry < deviceCount; ++entry)
        EXPECT_EQ(getDriverSlot(entry), entry <= 17 ? 8 : entry <= 22 ? 6 : 7) << entry;
}

TEST_F(DevicesTest, SetDriverSlotFillsTheSlotOfTheWholeGroup) {
    // DriverSlots is global and outlives the test, so the old value is kept here and put back at
    // the end.
    const int16_t before = getDriverSlot(3);
    setDriverSlot(5, 77);
    for (int16_t entry = 3; entry <= 5; ++entry) EXPECT_EQ(getDriverSlot(entry), 77);
    // Entry 5 belongs to group 2, whose slot has index 1. Entries 2 and 6 are the nearest rows of
    // the neighbouring groups and must keep their slots.
    EXPECT_EQ(DriverSlots[1], 77);
    EXPECT_NE(getDriverSlot(2), 77);
    EXPECT_NE(getDriverSlot(6), 77);
    setDriverSlot(24, 99); // outside the table: nothing changes
    for (int16_t slot : DriverSlots) EXPECT_NE(slot, 99);
    setDriverSlot(3, before);
}

TEST_F(DevicesTest, PrinterSlotsHoldTheInstalledDriverNumbers) {
    installPrinterDrivers();
    std::map<int16_t, std::string> driverOfNumber;
    for (int16_t entry = 0; entry <= 12; ++entry) {
        const int16_t number = getDriverSlot(entry);
        EXPECT_GE(number, firstUserDriverNumber) << entry;
        // installuserdriver gives a known name its number again.
        EXPECT_EQ(number, installuserdriver(DeviceTable[entry].driverName, nullptr)) << entry;
        // emplace leaves an existing pair alone, so known points to the first name stored under
        // this number, and a second driver with the same number shows up as a different name.
        auto [known, added] = driverOfNumber.emplace(number, DeviceTable[entry].driverName);
        EXPECT_EQ(known->second, DeviceTable[entry].driverName) << "one number, two drivers";
    }
    // The thirteen printer rows form five groups (3 + 3 + 4 + 2 + 1), each with its own driver
    // number.
    EXPECT_EQ(driverOfNumber.size(), 5u);
    // Installing again (a second start-up) keeps the numbers.
    const int16_t first = getDriverSlot(0);
    installPrinterDrivers();
    EXPECT_EQ(getDriverSlot(0), first);
}

// Every row opens with its group's slot and its mode (printers with their
// flag), and the displays have the size their names promise.
TEST_F(DevicesTest, EveryRowOpensWithItsSlotAndMode) {
    registerDisplayDrivers();
    installPrinterDrivers();
    struct Size {
        int width, height, colours;
    };
    const std::map<int16_t, Size> displaySizes = {
        {13, {320, 200, 16}},  {14, {640, 350, 16}},   {15, {640, 480, 16}},  {16, {800, 600, 16}},
        {17, {1024, 768, 16}}, {18, {320, 200, 256}},  {19, {640, 400, 256}}, {20, {640, 480, 256}},
        {21, {800, 600, 256}}, {22, {1024, 768, 256}}, {23, {720, 348, 2}},
    };
    for (int16_t entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        // initgraph takes both values by pointer and may change them, so each row starts from
        // fresh copies.
        int driver = getDriverSlot(entry);
        int mode = row.mode | (row.isPrinter ? printerModeFlag : 0);
        initgraph(&driver, &mode, "");
        // A failed start ends the test here, before the null driver pointer could be used below.
        ASSERT_EQ(graphresult(), grOk) << entry;
        ASSERT_NE(openGraphicsDriver(), nullptr);
        EXPECT_STREQ(openGraphicsDriver()->name(), row.driverName) << entry;
        if (!row.isPrinter) {
            const Size& size = displaySizes.at(entry);
            // getmaxx, getmaxy and getmaxcolor give the highest valid value, not a count: 319
            // stands for a width of 320.
            EXPECT_EQ(getmaxx() + 1, size.width) << entry;
            EXPECT_EQ(getmaxy() + 1, size.height) << entry;
            EXPECT_EQ(getmaxcolor() + 1, size.colours) << entry;
        } else {
            cancelPrinting(); // the page is abandoned at closegraph
        }
        closegraph();
    }
    // The name is relative, so it is looked up in the scratch directory; SetUp has unset
    // MIRL_LPT1.
    EXPECT_FALSE(std::filesystem::exists("LPT1.PRN")) << "an abandoned page reached the port";
}

} // namespace
