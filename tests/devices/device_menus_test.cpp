// The device and resolution menus on the headless console: the lists built
// from the table, the item each menu opens on, Esc and the single-row groups.
#include "devices/device_menus.h"

#include <cstring>

#include "devices/device_table.h"
#include "devices_fixture.h"
#include "tui/windows.h"

namespace {

using devicestest::DevicesTest;

TEST(DeviceLists, OneItemPerGroupWithTheLastTwoCharactersCut) {
    EXPECT_EQ(deviceList(), " Epson 9 pin ~ Epson 24 pin ~ HP LaserJet/DeskJet ~ HP PaintJet ~"
                            " Generic Postscript ~ VGA/EGA 16 ~ VGA 256 ~ Mono Graphics");
}

TEST(DeviceLists, TheResolutionsOfEachGroup) {
    const char* expected[] = {
        "",
        " 60x72 dpi ~ 120x144 dpi ~ 240x216 dpi",
        " 180x180 dpi ~ 360x180 dpi ~ 360x360 dpi",
        " 75x75 dpi ~ 100x100 dpi ~ 150x150 dpi ~ 300x300 dpi",
        " 90x90 dpi ~ 180x180 dpi",
        " 720x720 dpi",
        " 320x200 ~ 640x350 ~ VGA 640x480 ~ SVGA 800x600 ~ SVGA 1024x768",
        " 320x200 ~ 640x400 ~ SVGA 640x480 ~ SVGA 800x600 ~ SVGA 1024x768",
        " 720x350",
        "",
    };
    for (int8_t group = 0; group <= 9; ++group)
        EXPECT_EQ(resolutionList(group), expected[group]) << int(group);
}

struct SelectCase {
    const char* name;
    int16_t current;
    std::vector<int16_t> keys;
    int16_t result;
};

class SelectDevice : public DevicesTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectDevice, OpensOnThePreviousChoice) {
    const SelectCase& c = GetParam();
    pushKeys(c.keys);
    EXPECT_EQ(selectDevice(c.current), c.result);
    expectKeysUsedUp();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectDevice,
    ::testing::Values(
        // Entry 20: the device menu on item 7, the resolution menu on item 3.
        SelectCase{"SameRowAgain", 20, {keyEnter, keyEnter}, 20},
        SelectCase{"NeighbourResolution", 20, {keyEnter, keyDown, keyEnter}, 21},
        // Another group opens its resolutions on item 1.
        SelectCase{"OtherGroupOnItemOne", 20, {keyUp, keyEnter, keyEnter}, 13},
        // Esc in the resolution menu: the device menu again, on the group
        // just chosen; back in the first group the position stays 0.
        SelectCase{
            "EscBackToTheChosenGroup", 20, {keyUp, keyEnter, keyEsc, keyEnter, keyEnter}, 13},
        SelectCase{
            "PositionStaysZero", 20, {keyUp, keyEnter, keyEsc, keyDown, keyEnter, keyEnter}, 18},
        SelectCase{
            "EscKeepsThePositionInTheSameGroup", 20, {keyEnter, keyEsc, keyEnter, keyEnter}, 20},
        SelectCase{"EscInTheDeviceMenu", 20, {keyEsc}, -1},
        SelectCase{"EscInBothMenus", 20, {keyEnter, keyEsc, keyEsc}, -1},
        // -1 counts as entry 0.
        SelectCase{"NoEntryLikeTheFirst", -1, {keyEnter, keyEnter}, 0},
        SelectCase{"NoEntrySecondResolution", -1, {keyEnter, keyDown, keyEnter}, 1},
        SelectCase{"OutsideTheTableLikeTheFirst", 24, {keyEnter, keyEnter}, 0},
        // Single-row groups: no resolution menu.
        SelectCase{"MonoGraphicsAtOnce", 0, {keyEnd, keyEnter}, 23},
        SelectCase{"PostscriptAtOnce", 0, {keyDown, keyDown, keyDown, keyDown, keyEnter}, 12},
        SelectCase{"MonoGraphicsAgain", 23, {keyEnter}, 23},
        SelectCase{"FromPostscriptToPaintJet", 12, {keyUp, keyEnter, keyEnter}, 10},
        SelectCase{"LastRowOfAGroup", 5, {keyEnter, keyEnter}, 5},
        SelectCase{"LaserJet300ThenEnd", 9, {keyEnter, keyHome, keyEnter}, 6},
        // Every item starts with a blank: letters find nothing.
        SelectCase{"LettersFindNothing", 0, {'G', 'm', keyEnter, keyEnter}, 0}),
    [](const ::testing::TestParamInfo<SelectCase>& testCase) {
        return std::string(testCase.param.name);
    });

struct ResolutionCase {
    int8_t group;
    int16_t position;
    std::vector<int16_t> keys;
    int16_t result;
};

class SelectResolution : public DevicesTest,
                         public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(SelectResolution, OpensOnThePositionOrTheFirstItem) {
    const ResolutionCase& c = GetParam();
    pushKeys(c.keys);
    EXPECT_EQ(selectResolution(c.group, c.position), c.result);
    expectKeysUsedUp();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectResolution,
    ::testing::Values(ResolutionCase{7, 4, {keyEnter}, 22}, ResolutionCase{7, 0, {keyEnter}, 18},
                      ResolutionCase{3, 3, {keyEnter}, 9},
                      // Past the last item: item 1.
                      ResolutionCase{4, 3, {keyEnter}, 10}, ResolutionCase{7, 5, {keyEnter}, 18},
                      ResolutionCase{2, 2, {keyUp, keyEnter}, 4},
                      ResolutionCase{7, 1, {keyEsc}, -1}, ResolutionCase{5, 0, {}, 12},
                      ResolutionCase{8, 3, {}, 23}));

// The device menu's geometry: 8 items, title " Select Printer/Display "
// (24 characters): width 26, height 10, left 28, top 7; item k on row 9 + k.
constexpr int deviceMenuLeft = 28;
constexpr int deviceMenuTop = 7;
int deviceItemRow(int group) {
    return deviceMenuTop + 2 + group;
}

TEST_F(DevicesTest, TheDeviceMenuStaysUnderTheResolutionMenu) {
    pushKeys({keyEnter, keyEnter});
    ASSERT_EQ(selectDevice(20), 20);
    // The resolution menu has put back what it covered: the device menu with
    // its title and item 7 highlighted.
    EXPECT_EQ(headless::textAt(deviceMenuLeft + 1, deviceMenuTop + 1, 24),
              " Select Printer/Display ");
    EXPECT_EQ(headless::characterAt(deviceMenuLeft, deviceMenuTop), 0xC9);
    EXPECT_EQ(headless::textAt(deviceMenuLeft + 1, deviceItemRow(7), 24),
              "        VGA 256         ");
    for (int group = 1; group <= deviceGroupCount; ++group)
        EXPECT_EQ(headless::attributeAt(deviceMenuLeft + 5, deviceItemRow(group)) == attrReverse,
                  group == 7)
            << group;
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(headless::rowText(row).find("Select Resolution"), std::string::npos) << row;
}

TEST_F(DevicesTest, TheResolutionMenuPutsBackTheScreen) {
    ScreenSave before;
    putText(1, 12, attrBright, "something under the menu");
    saveScreen(&before);
    pushKeys({keyDown, keyEnter});
    EXPECT_EQ(selectResolution(1, 0), 1);
    EXPECT_EQ(std::memcmp(before.cells, textScreenMemory, screenBytes), 0);
}

} // namespace
