// Arbitrary bytes as the manual and the keys pressed in the viewer:
//   byte 0    how many key bytes follow (each picks a key from a table: the
//             viewer's moves, the search with its text, letters, Enter)
//   the rest  the file shown.
// The viewer must stay inside its buffers, draw only inside its window and
// the message line, and return after the Esc that ends every script.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browse/text_viewer.h"
#include "fuzz_support.h"
#include "support/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

constexpr KeyCode keyTable[] = {
    keyUp,  keyDown,     keyPgUp, keyPgDn, keyCtrlPgUp, keyCtrlPgDn, keyRight,     keyLeft,
    keyTab, keyShiftTab, keyHome, keyEnd,  keyCtrlS,    keyEnter,    keyBackspace, 'a',
    'e',    'l',         'Y',     'N',     ' ',         '\r',        '\n',         0x1A,
};
constexpr std::size_t keyCount = sizeof keyTable / sizeof keyTable[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    if (size < 1) return 0;
    const std::size_t keys = std::min<std::size_t>(data[0], size - 1);
    headless::start();
    initVideo("");
    for (std::size_t i = 0; i < keys; ++i) headless::pushKeyCode(keyTable[data[1 + i] % keyCount]);
    headless::pushKeyCode(keyEsc);
    headless::pushKeyCode(keyEsc); // the search's case question may take one
    headless::pushKeyCode(keyEsc);
    writeFuzzFile("MANUAL.DOC", data + 1 + keys, size - 1 - keys);
    static const std::string name = scratchPath("MANUAL.DOC");
    // A narrow window for odd scripts, the documentation window otherwise.
    const bool narrow = keys > 0 && data[1] >= 0xF0;
    const int shown =
        narrow ? viewFile(name.c_str(), 10, 5, 30, 8, "NR", "Doc", paperBlue)
               : viewFile(name.c_str(), 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue);
    if (shown != 1) std::abort();
    return 0;
}
