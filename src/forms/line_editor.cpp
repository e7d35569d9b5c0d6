// The line editor. Typing always overwrites; Ins opens a one-character gap.
// A field that would run past rightMargin is shown in the columns up to the
// margin and scrolls horizontally under the cursor. On the message line
// itself (row 25) refusals only buzz, so the field is never overwritten by a
// message.
#include "forms/line_editor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "forms/strings.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

constexpr int16_t messageRow = 25;
// The allowed set is quoted in a refusal message in at most this many
// characters; a longer set ends in "...".
constexpr int16_t allowedShown = 50;

bool flagSet(uint8_t flag) {
    return (fieldFlags & flag) != 0;
}

// One edit in progress; all columns 1-based.
struct LineEdit {
    int16_t maxLength = 0;
    const char* allowed = "";
    char* text = nullptr;
    int16_t startColumn = 1;
    int16_t row = 1;
    int16_t endColumn = 1;
    int16_t visibleWidth = 0;
    bool scrolling = false;
    int16_t cursorColumn = 1;
    int16_t viewOffset = 0;
    int16_t firstKeyCount = 1;
    bool done = false;

    // 1-based position in the text of the character under the cursor.
    int16_t position() const {
        return static_cast<int16_t>(cursorColumn - startColumn + viewOffset + 1);
    }

    void show(int16_t from, uint8_t attr) const {
        std::string part(static_cast<size_t>(length(text)) + 1, '\0');
        substring(text, static_cast<int16_t>(from + 1), length(text), part.data());
        std::string shown(static_cast<size_t>(visibleWidth) + 1, '\0');
        padOrCut(part.c_str(), shown.data(), visibleWidth);
        putText(startColumn, row, attr, shown.c_str());
    }

    void home() {
        cursorColumn = startColumn;
        viewOffset = 0;
    }

    void left() {
        if (viewOffset > 0 && cursorColumn == startColumn)
            --viewOffset;
        else if (cursorColumn > startColumn)
            --cursorColumn;
    }

    void right() {
        if (cursorColumn == endColumn && scrolling && viewOffset + visibleWidth < maxLength &&
            length(text) > viewOffset)
            ++viewOffset;
        if (cursorColumn < endColumn) ++cursorColumn;
    }

    void end() {
        trimRight(text);
        const int16_t len = length(text);
        cursorColumn = static_cast<int16_t>(startColumn + len - (len == maxLength ? 1 : 0));
        viewOffset = 0;
        if (cursorColumn > endColumn) {
            viewOffset = static_cast<int16_t>(cursorColumn - endColumn);
            cursorColumn = endColumn;
        }
    }

    void insert() {
        if (length(text) >= maxLength) return;
        if (!flagSet(rawEntry)) trimRight(text);
        insertString(" ", text, position());
    }

    void del() {
        const int16_t p = position();
        if (length(text) > p - 1) deleteChars(text, p, 1);
    }

    void backspace() {
        const int16_t p = position();
        const int16_t len = length(text);
        if (maxLength == 1 || (len == maxLength && p == maxLength)) {
            if (p - 1 <= len) text[p - 1] = '\0';
        } else if (p > 1) {
            deleteChars(text, static_cast<int16_t>(p - 1), 1);
            if (cursorColumn > startColumn)
                --cursorColumn;
            else
                --viewOffset;
        }
    }

    void refuseOutsideSet(char key) const {
        if (row == messageRow) {
            buzzLow();
            return;
        }
        char quoted[allowedShown + 1];
        padOrCut(allowed, quoted, allowedShown);
        if (quoted[allowedShown - 1] != ' ')
            std::memcpy(quoted + allowedShown - 3, "...", 3);
        else
            trimRight(quoted);
        char message[128];
        std::snprintf(message, sizeof message, "Bad entry '%c', only '%s' allowed.", key, quoted);
        warnMessage(message);
    }

    void refuseControl(char key) {
        if (row == messageRow) {
            buzzLow();
        } else {
            char message[64];
            std::snprintf(message, sizeof message, "Bad entry '%c', only printable set allowed.",
                          key);
            warnMessage(message);
        }
        // The next key still counts as the first one.
        if (firstKeyCount == 1) firstKeyCount = 2;
    }

    void accept() {
        if (firstKeyCount != 0 && flagSet(clearOnFirstKey)) {
            text[0] = '\0';
            viewOffset = 0;
        }
        if (flagSet(upperCase))
            lastKey = static_cast<KeyCode>(
                static_cast<unsigned char>(upperLetter(static_cast<char>(lastKey))));
        const int16_t p = position();
        // The cursor never passes the last position, so this only guards a
        // field of no length at all.
        if (p > maxLength) return;
        const char placed[2] = {static_cast<char>(lastKey), '\0'};
        placeAt(placed, text, p);
        if (flagSet(autoEnter) && p >= maxLength) {
            done = true;
            lastKey = keyEnter;
            return;
        }
        if (cursorColumn - startColumn + 1 < visibleWidth)
            ++cursorColumn;
        else if (p < maxLength)
            ++viewOffset;
    }

    void otherKey() {
        const KeyCode key = lastKey;
        if (key <= 0 || key == keyEnter || key == keyEsc || (key == keyTab && !flagSet(rawEntry))) {
            done = true;
            return;
        }
        const char character = static_cast<char>(key);
        const bool haveSet = allowed[0] != '\0';
        if (haveSet && findChar(character, allowed) == 0) {
            refuseOutsideSet(character);
            return;
        }
        if (isTypeable(key) || flagSet(rawEntry) || haveSet)
            accept();
        else
            refuseControl(character);
    }

    void handle() {
        switch (lastKey) {
        case keyLeft:
            left();
            break;
        case keyRight:
            right();
            break;
        case keyHome:
            home();
            break;
        case keyEnd:
            end();
            break;
        case keyIns:
            insert();
            break;
        case keyDel:
            del();
            break;
        case keyBackspace:
            backspace();
            break;
        case keyCtrlBackspace:
            text[0] = '\0';
            home();
            break;
        default:
            otherKey();
            break;
        }
    }
};

} // namespace

void lineEdit(int16_t maxLength, const char* allowed, char* text) {
    LineEdit edit;
    edit.maxLength = maxLength < 0 ? 0 : maxLength;
    edit.allowed = allowed;
    edit.text = text;
    // Callers never pass a longer text; should one come, it is cut so that
    // the edit stays within the buffer the caller promised.
    if (length(text) > edit.maxLength) text[edit.maxLength] = '\0';

    edit.startColumn = ::cursorColumn();
    edit.row = ::cursorRow();
    edit.endColumn = static_cast<int16_t>(edit.startColumn + edit.maxLength - 1);
    edit.visibleWidth = edit.maxLength;
    if (rightMargin != 0 && edit.endColumn > rightMargin) {
        edit.endColumn = rightMargin;
        edit.visibleWidth = static_cast<int16_t>(rightMargin - edit.startColumn + 1);
        edit.scrolling = true;
        // A field that starts at or beyond the margin still gets one column.
        if (edit.visibleWidth < 1) {
            edit.visibleWidth = 1;
            edit.endColumn = edit.startColumn;
        }
    }
    edit.cursorColumn = edit.startColumn;
    edit.show(0, attrReverse);

    while (!edit.done) {
        if (!flagSet(rawEntry)) trimRight(text);
        getKey();
        if (edit.row != messageRow) showMessage("");
        edit.handle();
        if (!edit.done) {
            if (!flagSet(rawEntry)) trimRight(text);
            edit.show(edit.viewOffset, attrReverse);
            gotoXY(edit.cursorColumn, edit.row);
        }
        if (edit.firstKeyCount != 0) --edit.firstKeyCount;
    }

    const int16_t len = length(text);
    if (len <= edit.maxLength)
        std::memset(text + len + 1, 0, static_cast<size_t>(edit.maxLength - len));
    edit.show(0, attrBright);
}
