// Printer drivers on a small test page in a temporary directory: the
// current directory is the temporary one for the test, PAPERSIZE names a
// small sheet, MIRL_LPT1 is unset (the job goes to LPT1.PRN there) and the
// console is headless. Everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/graphics.h"
#include "platform/printers/printer_driver.h"
#include "raster.h"
#include "support/headless.h"
#include "support/printer_drivers.h"
#include "support/scratch_directory.h"

namespace printertest {

// A test sheet of 1.5 x 1 inch: 1080 x 720 dots at 720 dpi.
inline constexpr const char* testPaper = "1.5x1in";

// Sets or clears an environment variable for a test's lifetime.
class EnvironmentSetting {
  public:
    explicit EnvironmentSetting(const char* variable) : name(variable) {
        if (const char* value = std::getenv(variable)) saved = value;
    }
    ~EnvironmentSetting() {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    void set(const std::string& value) { setenv(name, value.c_str(), 1); }
    void clear() { unsetenv(name); }

  private:
    const char* name;
    std::optional<std::string> saved;
};

class PrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(directory.empty());
        paperSize.set(testPaper);
        paperConfiguration.set(directory + "/no-papersize");
        port.clear();
        // As for the program's whole run: a port whose reader went away
        // fails the write with EPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        headless::start();
        providePrinterDriverFiles();
        graphresult();
    }
    void TearDown() override {
        closegraph();
        graphresult();
    }

    static int driverNumber(const char* name) { return installuserdriver(name, nullptr); }
    // initgraph on the named printer; graphresult afterwards.
    static int openPrinter(const char* name, int modeWord) {
        int driver = driverNumber(name), mode = modeWord;
        initgraph(&driver, &mode, "");
        return graphresult();
    }
    static printers::PrinterDriver& driver(const char* name) {
        return *printers::printerDriverNamed(name);
    }
    // The last job as the default port got it.
    std::string printed() const { return readWholeFile(directory + "/LPT1.PRN"); }
    bool printedExists() const { return std::filesystem::exists(directory + "/LPT1.PRN"); }
    // Files in the test directory other than those named.
    int filesInDirectory() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-printers"};
    const std::string directory = scratch.path().string();
    EnvironmentSetting paperSize{"PAPERSIZE"};
    EnvironmentSetting paperConfiguration{"PAPERCONF"};
    EnvironmentSetting port{"MIRL_LPT1"};
};

// Draws a picture that shows any turn, mirror, shift or lost dot: a frame
// of full ink along the edges, a block near the top left (bar), a stroke
// along the diagonal, and noise of every colour in the lower right part.
// `island` leaves out the frame and the diagonal, so that the ink starts
// well inside the page. Returns what was drawn, a colour per dot.
Raster drawTestPicture(bool island);

// The picture as it lies on the paper (see printer_page.h).
Raster onPaper(const Raster& picture, bool landscape);

} // namespace printertest
