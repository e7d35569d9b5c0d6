// The critical-error prompt. It runs in the middle of a failed file call, so
// it uses only what calls no file service: screen memory, the BIOS keyboard
// and cursor, the speaker and the delay.
#include "tui/critical_error.h"

#include <cstring>

#include "platform/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr int alarmPairs = 6; // low and high tones sounded by turns
constexpr int messageRow = 25;
constexpr int choiceCount = static_cast<int>(CriticalErrorChoices.size());

const char* choiceWord(int choice, int code) {
    if (choice == 1 && code == dos::criticalPrinterOffLine) return stopPrintWord;
    return CriticalErrorChoices[choice].word;
}

void drawChoice(int choice, int code, uint8_t attr) {
    putText(CriticalErrorChoices[choice].column, messageRow, attr, choiceWord(choice, code));
}

// The choice a key selects: a choice's letter, or Left and Right moving the
// selection, which stops at the ends; any other key keeps it.
int choiceAfter(KeyCode key, int choice) {
    if (key == keyLeft) return choice > 0 ? choice - 1 : choice;
    if (key == keyRight) return choice < choiceCount - 1 ? choice + 1 : choice;
    if (key > 0 && key < 256)
        for (int n = 0; n < choiceCount; ++n)
            if (std::strchr(CriticalErrorChoices[n].letters, key)) return n;
    return choice;
}

} // namespace

void installCriticalErrorPrompt() {
    dos::harderr(criticalErrorPrompt);
}

int criticalErrorPrompt(int code, int, int, int) {
    uint8_t savedLine[screenColumns * 2];
    saveRect(1, messageRow, screenColumns, 1, savedLine);
    const uint16_t cursorShape = hideCursor();
    const KeyCode keptKey = lastKey;

    showMessage("");
    const bool known = code >= 0 && code < static_cast<int>(CriticalErrorTexts.size());
    putText(1, messageRow, attrBright, known ? CriticalErrorTexts[code] : unknownCriticalErrorText);
    for (int n = 0; n < choiceCount; ++n) drawChoice(n, code, attrBright);
    for (int n = 0; n < alarmPairs; ++n) {
        buzzLow();
        beepHigh();
    }

    int choice = 0;
    do {
        drawChoice(choice, code, attrReverse);
        lastKey = readKey();
        drawChoice(choice, code, attrBright);
        choice = choiceAfter(lastKey, choice);
    } while (lastKey != keyEnter);

    restoreCursor(cursorShape);
    lastKey = keptKey;
    restoreRect(1, messageRow, screenColumns, 1, savedLine);

    if (choice == 0) return dos::criticalAnswerRetry;
    if (code == dos::criticalPrinterOffLine) {
        dos::hardretn(code);
        return dos::criticalAnswerIgnore;
    }
    return choice == 1 ? dos::criticalAnswerAbort : dos::criticalAnswerIgnore;
}
