// Form navigation: the move between fields after each pass of a form, and
// the one-field prompt in a colour of its own.
#include "forms/navigation.h"

#include <cstdio>
#include <cstring>

#include "forms/field_editor.h"
#include "forms/line_editor.h"
#include "forms/strings.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

// The single-key choice without a list of keys takes blank to "Z".
constexpr char firstChoiceKey = ' ';
constexpr char lastChoiceKey = 'Z';
// The background bits of an attribute.
constexpr uint8_t backgroundBits = 0x70;
// Shown in the single-key message for a key without a character of its own.
constexpr char extendedKeyShown = '?';

// What promptField changes and puts back.
struct SavedFormState {
    // The initialisers read the live values when the object is built and the destructor writes
    // them back, so they return however the scope is left.
    uint8_t flags = fieldFlags;
    int16_t field = currentField;
    uint8_t paper = currentPaper;
    uint8_t normal = attrNormal;
    ~SavedFormState() {
        fieldFlags = flags;
        currentField = field;
        currentPaper = paper;
        attrNormal = normal;
    }
};

void singleKeyChoice(int16_t column, int16_t row, uint8_t attr, const char* prompt,
                     const char* fieldTemplate, char* value) {
    char allowed[128];
    const int16_t comma = findChar(',', fieldTemplate);
    // findChar counts from 1, so fieldTemplate[comma] is already the character after the comma. In
    // "A.,YN" comma is 3, index 3 holds 'Y' and the list becomes "YN"; "A." and "A.," both take
    // the default range.
    if (comma == 0 || fieldTemplate[comma] == '\0') {
        int16_t n = 0;
        for (char c = firstChoiceKey; c <= lastChoiceKey; ++c) allowed[n++] = c;
        allowed[n] = '\0';
    } else {
        substring(fieldTemplate, static_cast<int16_t>(comma + 1), sizeof allowed - 1, allowed);
    }
    showPrompt(column, row, attr, prompt);
    const char current[2] = {value[0] == '\0' ? ' ' : value[0], '\0'};
    putText(cursorColumn(), cursorRow(), attrReverse, current);

    char key = '\0';
    for (;;) {
        getKey();
        // Codes of 0 or below have no character and never match the list. A typed letter is
        // upper-cased before the search, so 'y' finds a 'Y'.
        key = lastKey > 0 ? upper(static_cast<char>(lastKey)) : '\0';
        if ((key != '\0' && findChar(key, allowed) != 0) || lastKey == keyEnter ||
            lastKey == keyEsc)
            break;
        char message[200];
        std::snprintf(message, sizeof message, "Invalid input '%c' only '%s' allowed",
                      key == '\0' ? extendedKeyShown : key, allowed);
        warnMessage(message);
    }
    // A listed key is reported as Enter, so the caller only has to tell Enter from Esc; which key
    // it was is in value.
    if (lastKey != keyEsc) lastKey = keyEnter;
    value[0] = key;
    value[1] = '\0';
}

} // namespace

bool nextField(int16_t fieldCount, bool endOnOtherKeys, bool linked, int16_t& page) {
    const int16_t ended = static_cast<int16_t>(fieldCount + 1);
    if (currentField == 0) {
        // The drawing pass is over: Up in linked mode enters the form at its last field, any other
        // key at the first.
        currentField = (linked && lastKey == keyUp) ? fieldCount : 1;
        return currentField <= fieldCount;
    }
    const auto leaveForward = [&] {
        currentField = ended;
        ++page;
    };
    const auto leaveBackward = [&] {
        currentField = ended;
        --page;
    };
    switch (lastKey) {
    case keyEnter:
        // Without linked, Enter on the last field steps past the count and so ends the form with
        // page unchanged: with 3 fields, 3 becomes 4 and the result is false.
        if (linked && currentField >= fieldCount)
            leaveForward();
        else
            ++currentField;
        break;
    case keyDown:
        if (currentField < fieldCount)
            ++currentField;
        else if (linked)
            leaveForward();
        break;
    case keyPgDn:
        if (linked)
            leaveForward();
        else
            currentField = fieldCount;
        break;
    case keyUp:
        if (currentField > 1)
            --currentField;
        else if (linked)
            leaveBackward();
        break;
    case keyPgUp:
        if (linked)
            leaveBackward();
        else
            currentField = 1;
        break;
    case keyEsc:
        currentField = ended;
        break;
    // Key code 0 moves nothing, so the same field is edited again.
    case 0:
        break;
    default:
        if (endOnOtherKeys)
            currentField = ended;
        else
            warnMessage("Bad key pressed");
        break;
    }
    return currentField <= fieldCount;
}

void promptField(int16_t column, int16_t row, uint8_t attr, const char* prompt,
                 const char* fieldTemplate, char* value) {
    // Must stay ahead of the assignments below, or the new values would be saved as the old ones.
    const SavedFormState saved;
    attrNormal = attr;
    currentPaper = static_cast<uint8_t>(attr & backgroundBits);
    // Matches the field number 1 passed to editField below, which makes that call edit instead of
    // only draw.
    currentField = 1;

    const char type = upper(fieldTemplate[0]);
    if ((type == 'A' || type == 'U') && fieldTemplate[1] == '.') {
        singleKeyChoice(column, row, attr, prompt, fieldTemplate, value);
    } else if (type == 'P') {
        showPrompt(column, row, attr, prompt);
        getKey();
    } else {
        for (;;) {
            editField(1, column, row, prompt, fieldTemplate, value);
            if (lastKey == keyEnter || lastKey == keyEsc) break;
            warnMessage("Bad key pressed");
        }
    }
    // Runs after the press-a-key prompt too, so value must be a valid string there although no key
    // is stored in it.
    trimRight(value);
}
