// The plot run, from the device menus to the closed device.
#include "app/plot_run.h"
#include "app/app_state.h"
#include "app/setting_rules.h"
#include "app/setup_screen.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "devices/device_menus.h"
#include "devices/device_table.h"
#include "devices/printer_files.h"
#include "engine/engine_state.h"
#include "engine/random_generator.h"
#include "engine/sized_stereogram.h"
#include "engine/stereogram.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "tui/keyboard.h"
#include "tui/pick_list.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr int16_t menuFrameKind = -2; // double frame with shadow
constexpr const char* orientationTitle = "Select Orientation";
constexpr const char* orientationItems = " Portrait ~ Landscape ";
constexpr int16_t detailsColumn = 3;
constexpr int16_t printerRow = 12;
constexpr int16_t portRow = 13;
constexpr int16_t orientationRow = 14;
constexpr int graphicsErrorBytes = 128;
constexpr const char* outOfMemoryText = "ERROR:  not enough memory to plot";
constexpr std::string_view postScriptDriverName = "PSBGI";

// Whether the file field, its trailing blanks aside, names the file that is
// open: the one its last load took.
bool fieldNamesOpenFile() {
    std::string_view named = plotSettings.fileName;
    while (!named.empty() && static_cast<unsigned char>(named.back()) <= ' ')
        named.remove_suffix(1);
    return plotFile && named == appState.lastLoadedName;
}

// A form accepted without an open file, or with a file field edited since
// the load and not left with Enter, first loads the named file, as leaving
// that field with Enter would. On failure the load's message stays until a
// key, and nothing is plotted.
bool haveFileToPlot() {
    if (fieldNamesOpenFile()) return true;
    const bool pickerName = std::strchr(plotSettings.fileName, '*') != nullptr;
    if (loadPlotFile() && plotFile) return true;
    // A wildcard name opened the directory picker instead: the setup screen
    // comes back with the chosen name, nothing to read here.
    if (!pickerName) getKey();
    lastKey = 0;
    return false;
}

// A setting rule's refusal sends the user back to the field at fault, as
// leaving that field would, its message on the message line; any other
// refusal's message is seen on the text screen until a key.
bool settingsPlottable() {
    if (const int16_t field = settingRuleFault()) {
        appState.fieldAtFault = field;
        lastKey = 0;
        return false;
    }
    const bool plottable = settingsAccepted();
    if (!plottable) {
        getKey();
        lastKey = 0;
    }
    return plottable;
}

} // namespace

bool settingsAccepted() {
    if (!applySettingRules()) return false;
    if (const char* refusal = plotRefusal(elevationHeader.width, elevationHeader.length,
                                          plotSettings.patternWidth, plotSettings.maxElevation)) {
        errorMessage(refusal);
        return false;
    }
    return true;
}

int modeWord(const DeviceEntry& row) {
    if (!row.isPrinter) return row.mode;
    int word = row.mode | printerModeFlag;
    if (orientation == landscape) word |= landscapeModeFlag;
    return word;
}

PlotRecipe recipeOfSettings(PlotRecipe choices) {
    choices.patternWidth = plotSettings.patternWidth;
    choices.maxElevation = plotSettings.maxElevation;
    choices.maxColors = plotSettings.maxColors;
    choices.seed = plotSettings.seed;
    choices.maxValue = elevationHeader.maxValue;
    return choices;
}

PlotRecipe prepareOpenDevice(const DeviceEntry& row, const PlotRecipe& choices) {
    if (row.isPrinter) deletePrinterConfig();
    if (getmaxcolor() + 1 < plotSettings.maxColors)
        plotSettings.maxColors = static_cast<int16_t>(getmaxcolor() + 1);
    // Seen only where the display stayed in text mode; Esc then stops the plot.
    if (!row.isPrinter) showMessage("Your video card does not support this mode, press <ESC>");
    const PlotRecipe recipe = recipeOfSettings(choices);
    seedGenerator(static_cast<uint32_t>(recipe.seed));
    return recipe;
}

int16_t drawOnOpenDevice(const DeviceEntry& row) {
    FileRows rows(plotFile, elevationHeader);
    return drawOnOpenDevice(row, rows, appState.recipeInForce);
}

int16_t drawOnOpenDevice(const DeviceEntry& row, RowSource& source, const PlotRecipe& choices) {
    return plotStereogramRows(source, prepareOpenDevice(row, choices));
}

int16_t drawOnOpenDevice(const DeviceEntry& row, RowSource& source, const PlotRecipe& choices,
                         const PaperLayout& layout) {
    if (!layout.sized) return drawOnOpenDevice(row, source, choices);
    PlotRecipe sized = prepareOpenDevice(row, choices);
    sized.patternWidth = layout.patternDots;
    sized.maxElevation = layout.elevationDots;
    return plotSizedStereogram(source, layout.geometry, sized);
}

bool showGraphicsError() {
    const int code = graphresult();
    if (code == grOk) return false;
    char message[graphicsErrorBytes];
    std::snprintf(message, sizeof message, "GRAPHICS ERROR: %s", grapherrormsg(code));
    errorMessage(message);
    getKey();
    return true;
}

void runPlot() {
    if (!haveFileToPlot() || !settingsPlottable()) return;

    ScreenSave saved;
    saveScreen(&saved);
    lastDevice = selectDevice(lastDevice);
    if (lastDevice < 0) {
        restoreScreen(&saved);
        lastKey = 0;
        return;
    }
    restoreScreen(&saved);
    const DeviceEntry& row = DeviceTable[lastDevice];
    int driver = getDriverSlot(lastDevice);
    isPrinter = static_cast<uint8_t>(row.isPrinter);

    if (row.isPrinter) {
        const int16_t chosen =
            pickList(orientation, menuFrameKind, orientationTitle, orientationItems, paperBlue);
        restoreScreen(&saved);
        if (chosen == 0) {
            lastKey = 0;
            return;
        }
    }

    printAt(detailsColumn, printerRow, attrNormal, "Printer    : %s", row.deviceName);
    printAt(detailsColumn, portRow, attrNormal, "Port       : LPT%d", printerPort);
    printAt(detailsColumn, orientationRow, attrNormal, "Orientation: %s",
            orientation == portrait ? "Portrait" : "Landscape");

    // The choices in force: a printer's page asked for in true colour for a
    // texture, and laid out on paper at a size, whose pattern and maximum
    // elevation are then the size's (half the eye separation, a fifth of
    // that), not the fields' dots.
    PlotRecipe onPaper = recipeOfSettings(appState.recipeInForce);
    if (onPaper.paper) onPaper.patternWidth = onPaper.maxElevation = 0;
    if (onPaper.paper && std::string_view(row.driverName) != postScriptDriverName)
        onPaper.paper->dotsPerInch.reset(); // --dpi is Generic Postscript's
    const bool laidOut = row.isPrinter && onPaper.paper.has_value();
    if (row.isPrinter && (laidOut || onPaper.texture))
        requestPrinterPage(paperPageRequest(onPaper));

    int mode = modeWord(row);
    setPlotColourLimit(plotSettings.maxColors);
    initgraph(&driver, &mode, "");
    if (showGraphicsError()) {
        // The key that acknowledged the error is used up; only Esc keeps its
        // meaning and ends the program.
        if (lastKey != keyEsc) lastKey = 0;
        return;
    }
    PaperLayout layout;
    if (laidOut && !layOutOnPaper(onPaper, layout)) {
        // Its message stays until a key; nothing is sent.
        cancelPrinting();
        closegraph();
        getKey();
        lastKey = 0;
        return;
    }

    // A device that cannot have the memory its page or picture needs while
    // it is drawn: nothing goes out, the message stays until a key, and the
    // setup screen goes on.
    int16_t plotted = 0;
    try {
        FileRows rows(plotFile, elevationHeader);
        plotted = drawOnOpenDevice(row, rows, appState.recipeInForce, layout);
    } catch (const std::bad_alloc&) {
        if (row.isPrinter) cancelPrinting();
        closegraph();
        errorMessage(outOfMemoryText);
        getKey();
        lastKey = 0;
        return;
    }

    if (!plotted) {
        // Refused before the device opened, so not met here; should the
        // synthesis refuse all the same, no page goes out and its message
        // stays until a key.
        if (row.isPrinter) cancelPrinting();
        getKey();
        lastKey = 0;
    } else if (lastKey == keyEsc) {
        if (row.isPrinter) {
            showMessage("One moment please...");
            presentScreen(); // seen while the driver is told to cancel
            cancelPrinting();
            showMessage("");
        }
        lastKey = 0;
    } else if (row.isPrinter) {
        showMessage("Printing, <ESC> to abort...");
        presentScreen(); // seen while the page goes out at closegraph
    } else {
        beepHigh();
        getKey();
        lastKey = 0;
    }
    closegraph();
    // A page the port did not take (the user chose "Ignore error" or "Stop
    // Print", or the command failed), or a window whose display connection
    // was lost, is said so; the user stays in the program whatever key
    // acknowledges it.
    if (showGraphicsError()) lastKey = 0;
}
