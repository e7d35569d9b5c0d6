// Arbitrary bytes as the colour scheme mirl.vid, under each video mode:
//   byte 0    the video mode the BIOS reports (and the VGA mono display
//             when bit 4 is set)
//   the rest  the scheme file.
// Loading it and drawing the screens that use it (a framed window on the
// scheme's paper, hot text, shading, the message line) must stay inside
// screen memory whatever the attributes are.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "support/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    if (size < 1) return 0;
    headless::start();
    headless::setVideoMode(static_cast<uint8_t>(data[0] & 0x0F));
    headless::setVideoState(true, (data[0] & 0x10) ? 7 : 8);
    writeFuzzFile("MIRL.VID", data + 1, size - 1);
    static const std::string name = scratchPath("MIRL.VID");
    initVideo(name.c_str());
    clearScreen();
    openWindow(1, 3, 80, 22, 2, "NR", "Scheme", currentPaper);
    openWindow(20, 8, 40, 6, 1, "HH", "Inner", paperRed);
    putHotText(3, 23, onPaper(attrNormal), onPaper(attrBright), "<F1>\xC4\xC4<ESC>");
    shadeArea(attrReverse, 3, 6, 20, 2);
    showMessage("Scheme loaded");
    presentScreen();
    headless::setVideoMode(3);
    headless::setVideoState(true, 8);
    return 0;
}
