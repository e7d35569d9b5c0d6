// The exit rules of fields 2 to 4 of the setup screen. Each default taken is
// shown at once in its field, where the setup screen draws that value.
#include "app/setting_rules.h"

#include <cstdint>

#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

// Prompts on the setup screen start at column 3 and run 28 characters, so values begin at column
// 31; these rows must match the ones in setupFields.
constexpr int16_t valueColumn = 31;
constexpr int16_t patternWidthRow = 7;
constexpr int16_t maxElevationRow = 8;
constexpr int16_t fewestColours = 2;
constexpr int16_t mostColours = 256;

} // namespace

void applyPatternWidthRule() {
    if (plotSettings.patternWidth == 0) {
        // Needs elevationHeader already read from the loaded file. The division drops the
        // remainder: a width of 645 gives 80.
        plotSettings.patternWidth = static_cast<int16_t>(elevationHeader.width / 8);
        printAt(valueColumn, patternWidthRow, attrBright, "%5d", plotSettings.patternWidth);
    }
}

bool applyMaxElevationRule() {
    if (plotSettings.maxElevation == 0) {
        // Derived from the pattern width, so that must be settled first: 80 gives 26. A third of a
        // width of 0 or more cannot exceed it, hence no check here.
        plotSettings.maxElevation = static_cast<int16_t>(plotSettings.patternWidth / 3);
        printAt(valueColumn, maxElevationRow, attrBright, "%5d", plotSettings.maxElevation);
        return true;
    }
    return maxElevationWithinPattern(plotSettings.patternWidth, plotSettings.maxElevation);
}

bool maxElevationWithinPattern(int patternWidth, int maxElevation) {
    if (maxElevation <= patternWidth) return true;
    errorMessage("Maximum elevation cannot be greater than pattern width");
    return false;
}

// Unlike the depth rules this takes no default: a refused value stays in maxColors.
bool applyMaxColorsRule() {
    if (plotSettings.maxColors >= fewestColours && plotSettings.maxColors <= mostColours)
        return true;
    warnMessage("Error, number must be between 2 and 256.");
    return false;
}

// Field order matters, as the elevation default uses the width just set. The first refusal ends
// the run, so one message shows, and defaults already taken remain.
int16_t settingRuleFault() {
    applyPatternWidthRule();
    if (!applyMaxElevationRule()) return maxElevationField;
    if (!applyMaxColorsRule()) return maxColorsField;
    return 0;
}

bool applySettingRules() {
    return settingRuleFault() == 0;
}
