// The setup screen and the main loop: five fields (the file to plot, the
// pattern width, the maximum elevation, the maximum number of colours and the
// seed), the loading rule of the file field, the defaults and cross-check of
// the two depth fields, F1 for the manual, Enter on the last field for the
// plot run and Esc for the way out.
#include "app/setup_screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/own_file.h"
#include "app/plot_run.h"
#include "app/setting_rules.h"
#include "browse/directory_picker.h"
#include "browse/text_viewer.h"
#include "devices/device_table.h"
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/png_import.h"
#include "forms/field_editor.h"
#include "forms/line_editor.h"
#include "forms/navigation.h"
#include "forms/strings.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "tui/critical_error.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr const char* titleLine = "Mirl Depthmaker, Version 1.0";
constexpr const char* authorshipLine = "Written for Linux by the Mirl Depthmaker developers";
constexpr const char* tempFileName = "temp.raw";
constexpr const char* manualFileName = "mirl.doc";
constexpr const char* schemeFileName = "mirl.vid";

constexpr int16_t fieldCount = 5;
constexpr int16_t promptColumn = 3;
constexpr int16_t formRightMargin = 78;
constexpr int16_t noteRow = 21;     // below the header rows, above the F1 line
constexpr int numberTextBytes = 16; // "%5d" of a 16-bit number and its end
// "Max Value: " and the widest 16-bit number, "-32768".
constexpr int headerRowColumns = 17;

struct SetupField {
    int16_t row;
    const char* prompt;
    const char* fieldTemplate;
};
constexpr SetupField setupFields[fieldCount] = {
    {6, "File to plot              : ", "U60,"},
    {7, "Pattern width (0-8000)    : ", "5I,0 8000"},
    {8, "Maximum elevation (0-8000): ", "5I,0 8000"},
    {9, "Maximum colors (2-256)    : ", "5I,2 256"},
    {10, "Random Number Gen Seed    : ", "5I,0 32767"},
};

// The setup screen's memory, in appState.
constinit auto& lastLoadedName = appState.lastLoadedName;
constinit auto& savedCursorShape = appState.savedCursorShape;
constinit auto& pageCounter = appState.pageCounter;
constinit auto& conversionFileName = appState.conversionFileName;
constinit auto& fieldAtFault = appState.fieldAtFault;

void drawTitleLines() {
    char line[screenColumns + 1];
    putText(1, 1, attrReverse, centreText(titleLine, line, screenColumns));
    putText(1, 2, attrReverse, centreText(authorshipLine, line, screenColumns));
}

void closePlotFile() {
    if (plotFile) {
        dos::fclose(plotFile);
        plotFile = nullptr;
    }
}

// A numeric field travels as "%5d" text through its editor and back.
void editNumberField(int16_t field, int16_t& value) {
    const SetupField& f = setupFields[field - 1];
    char text[numberTextBytes];
    std::snprintf(text, sizeof text, "%5d", value);
    editField(field, promptColumn, f.row, f.prompt, f.fieldTemplate, text);
    value = static_cast<int16_t>(std::atoi(text));
}

void showLoadError(const char* format, const char* name) {
    std::string message(std::strlen(format) + std::strlen(name), '\0');
    message.resize(
        static_cast<std::size_t>(std::snprintf(message.data(), message.size() + 1, format, name)));
    errorMessage(message.c_str());
}

// The header rows show the file now open and nothing of the one before:
// each row is written at one width, blanks after its text.
void showHeaderRow(int16_t row, const char* format, int16_t value) {
    char text[headerRowColumns + 1];
    std::snprintf(text, sizeof text, format, value);
    printAt(promptColumn, row, attrNormal, "%-*s", headerRowColumns, text);
}

// Only the "temp.raw" this run wrote: another run's, or the user's own file
// of that name, stays.
void removeTempFile() {
    removeOwnFile();
}

// At exit the terminal may already be given back: nobody can answer a
// critical-error prompt then, so a failure just leaves the file.
void removeTempFileAtExit() {
    dos::harderr(nullptr);
    removeTempFile();
}

} // namespace

bool opensAsElevationFile(const char* name) {
    if (!appState.commandLineFile) return isRawFileName(name);
    // The command line's name as written: ".raw" in either case, and a PNG
    // known by its signature whatever its name.
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return isRawFileName(upper.c_str()) && !isPngFile(name);
}

// The exit rule of the file field, also used by a plot run that finds no
// file open: loads the file named in the field (converting a picture into
// conversionFileName, "temp.raw" on the setup screen, opening the picker for a name with "*") and
// shows its header.
int loadPlotFile() {
    std::string commandLineName;
    char* fileName = plotSettings.fileName;
    if (appState.commandLineFile) {
        commandLineName = appState.commandLineFile;
        fileName = commandLineName.data();
    }
    lastKey = 0;
    if (!hasText(fileName)) {
        errorMessage("Must enter filename!");
        return 0;
    }
    trimRight(fileName);
    if (findChar('*', fileName)) {
        directoryPicker(fileName);
        lastKey = 0;
        currentPaper = paperBlue;
        return 0;
    }
    closePlotFile();
    if (opensAsElevationFile(fileName)) {
        plotFile = dos::fopen(fileName, "rb");
        if (!plotFile) {
            showLoadError("ERROR:  unable to open RAW file %s", fileName);
            return 0;
        }
    } else {
        // The picture converted last is taken from the conversion file again
        // while that is still the file this run wrote; gone, or another
        // run's conversion under the same name since, it is converted anew.
        const bool reused = std::strcmp(fileName, lastLoadedName) == 0 &&
                            isOwnFile(conversionFileName) &&
                            (plotFile = dos::fopen(conversionFileName, "rb")) != nullptr;
        if (!reused) {
            const bool makesOwnFile = wouldBeOwnFile(conversionFileName);
            const int imported = importPicture(fileName, conversionFileName);
            currentPaper = paperBlue; // the import window's red is its own
            if (!imported) {
                // The failed conversion emptied its file: the next load of
                // the picture converted before must convert again. A file
                // it made (or this run's own) goes with it.
                lastLoadedName[0] = '\0';
                if (makesOwnFile) dos::unlink(conversionFileName);
                forgetOwnFile();
                showLoadError("ERROR:  unable to open %s (or create temp file)", fileName);
                return 0;
            }
            noteOwnFile(conversionFileName);
            plotFile = dos::fopen(conversionFileName, "rb");
        }
        if (!plotFile) {
            showLoadError("ERROR:  unable to open RAW file %s", conversionFileName);
            return 0;
        }
    }
    // A name longer than the field is never met again: nothing to remember.
    const bool remembered = std::strlen(fileName) < sizeof lastLoadedName;
    std::strcpy(lastLoadedName, remembered ? fileName : "");
    readElevationHeader(plotFile, &elevationHeader);
    showHeaderRow(16, "Width    : %d", elevationHeader.width);
    showHeaderRow(17, "Length   : %d", elevationHeader.length);
    showHeaderRow(18, "DataSize : %d", elevationHeader.dataSize);
    showHeaderRow(19, "Max Value: %d", elevationHeader.maxValue);
    lastKey = keyEnter;
    return 1;
}

int runSetupScreen() {
    initVideo(dataFileName(schemeFileName));
    installCriticalErrorPrompt();
    clearScreen();
    drawTitleLines();
    registerDisplayDrivers();
    installPrinterDrivers();
    fieldFlags = clearOnFirstKey;
    rightMargin = formRightMargin;
    std::strcpy(plotSettings.fileName, "*.PCX");
    plotSettings.patternWidth = 0;
    plotSettings.maxElevation = 0;
    plotSettings.maxColors = 2;
    plotSettings.seed = 0;
    lastLoadedName[0] = '\0';
    conversionFileName = tempFileName;
    savedCursorShape = hideCursor();
    // Ways out that end the program from deeper down (a signal, "Exit to
    // DOS") take "temp.raw" with them too.
    static const bool removalRegistered = std::atexit(removeTempFileAtExit) == 0;
    (void)removalRegistered;
    // A crash takes it too.
    forgetOwnFile();
    setCrashCleanup(removeOwnFileAfterCrash);

    while (lastKey != keyEsc) {
        closePlotFile();
        drawTitleLines();
        openWindow(1, 3, 80, 22, 2, "NR", "", paperBlue);
        putText(3, 23, attrBright, "Press <F1> to view documentation (HELP)");
        // The choices in force besides the fields, in a row of their own.
        if (!appState.recipeNote.empty())
            printAt(promptColumn, noteRow, attrNormal, "%.*s", formRightMargin - promptColumn + 1,
                    appState.recipeNote.c_str());
        // A plot refused by a setting rule: its message stays, and the form
        // goes on at the field at fault.
        const int16_t faultField = fieldAtFault;
        fieldAtFault = 0;
        if (faultField == 0) showMessage("");
        restoreCursor(savedCursorShape);

        currentField = 0;
        do {
            editField(1, promptColumn, setupFields[0].row, setupFields[0].prompt,
                      setupFields[0].fieldTemplate, plotSettings.fileName);
            editNumberField(2, plotSettings.patternWidth);
            editNumberField(3, plotSettings.maxElevation);
            editNumberField(4, plotSettings.maxColors);
            editNumberField(5, plotSettings.seed);
            if (currentField == 0 && faultField != 0) {
                currentField = faultField; // the fields are drawn: on to the one at fault
                lastKey = 0;
            } else if (lastKey == keyEnter || lastKey == keyDown) {
                switch (currentField) {
                case 1:
                    loadPlotFile();
                    break;
                case 2:
                    applyPatternWidthRule();
                    break;
                case 3:
                    if (!applyMaxElevationRule()) lastKey = 0;
                    break;
                case 4:
                    if (!applyMaxColorsRule()) lastKey = 0;
                    break;
                default:
                    break;
                }
            } else if (lastKey == keyF1) {
                viewFile(dataFileName(manualFileName), 1, 1, 80, 24, "HH", "Mirl Depthmaker",
                         paperBlue);
                lastKey = 0;
            }
        } while (nextField(fieldCount, false, false, pageCounter));

        hideCursor();
        if (lastKey == keyEnter) runPlot();
    }

    closePlotFile();
    removeTempFile();
    clearScreen();
    restoreCursor(savedCursorShape);
    presentScreen();
    return 0;
}
