// The field editor: one call per field of a form, drawing it while
// currentField is 0 and editing it when currentField names it. The template
// string decides how the value is shown and which editor edits it.
#include "forms/field_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/line_editor.h"
#include "forms/strings.h"
#include "forms/validators.h"
#include "platform/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

// Characters in a displayed date; the local date buffers add one for the terminator.
constexpr int16_t dateWidth = 8;
// The value list is quoted in its message in at most 50 characters; a
// template longer than this is marked as cut with "...".
constexpr size_t listQuotedWhole = 52;
// Without a range a number may be anything of this size.
constexpr float unlimited = 1e10f;
// A width in a template: the digits from text on; 0 when there are none.
int16_t widthAt(const char* text) {
    // strtol stops at the first character that is not a digit, so the range or list after the
    // width does no harm: "30,xyz" gives 30. The result is held to 0..255, so "300" gives 255.
    const long width = std::strtol(text, nullptr, 10);
    if (width < 0) return 0;
    return static_cast<int16_t>(width > 255 ? 255 : width);
}

// The kind of field a template describes, from its first letter.
enum class FieldType { text, upperText, valueList, date, yesNo, number, none };

// Letter case does not matter, and a template that starts with a digit is a number. An empty
// template or an unknown letter gives none, which is neither drawn nor edited.
FieldType typeOf(FieldTemplate fieldTemplate) {
    const char letter = upper(fieldTemplate[0]);
    switch (letter) {
    case 'A':
        return FieldType::text;
    case 'U':
        return FieldType::upperText;
    case 'S':
        return FieldType::valueList;
    case 'C':
        return FieldType::date;
    case 'Y':
        return FieldType::yesNo;
    case 'D':
    case 'F':
    case 'I':
    case 'Z':
        return FieldType::number;
    default:
        return (letter >= '0' && letter <= '9') ? FieldType::number : FieldType::none;
    }
}

// The text after the first comma, "" without one.
const char* afterComma(FieldTemplate fieldTemplate) {
    // findChar counts from 1 and gives 0 for no match, so adding its result lands just past the
    // comma: in "A30,xyz" the comma is 4 and the text at offset 4 is "xyz".
    const int16_t comma = findChar(',', fieldTemplate);
    return comma == 0 ? "" : fieldTemplate + comma;
}

// The template up to its first comma: a numeric picture.
std::string pictureOf(FieldTemplate fieldTemplate) {
    const int16_t comma = findChar(',', fieldTemplate);
    // The position counts from 1, so one less is the number of characters before the comma.
    return comma == 0 ? std::string(fieldTemplate)
                      : std::string(fieldTemplate, static_cast<size_t>(comma - 1));
}

int16_t pictureWidth(FieldTemplate fieldTemplate) {
    int16_t digits = 0, fixed = 0, decimals = 0;
    // Only the returned width matters here; the three counts are required by the call and dropped.
    return parseNumericPicture(pictureOf(fieldTemplate).c_str(), digits, fixed, decimals);
}

// Where a value-list template's option letter stands, and the upper-case "U".
struct ValueListForm {
    bool upperCased = false;
    char option = '\0';
    int16_t width = 0;
    const char* list = "";
};

// Reads the template from left to right: "SUV10,RED,GREEN" gives upperCased, option 'V', width 10
// and the list "RED,GREEN". The list points into the template, so the form must not outlive it.
ValueListForm valueListOf(FieldTemplate fieldTemplate) {
    ValueListForm form;
    size_t at = 1;
    if (upper(fieldTemplate[1]) == 'U') {
        form.upperCased = true;
        at = 2;
    }
    // At the end of the template the index stays on the terminator, so the width and comma
    // searches below read an empty string and not past it.
    form.option = upper(fieldTemplate[at]);
    if (form.option != '\0') ++at;
    form.width = widthAt(fieldTemplate + at);
    const char* comma = std::strchr(fieldTemplate + at, ',');
    form.list = comma == nullptr ? "" : comma + 1;
    return form;
}

bool dateInternal(FieldTemplate fieldTemplate) {
    return upper(fieldTemplate[1]) == 'I';
}

// True for templates such as "C,T" or "CI,T"; without a comma the text is empty and the answer is
// false.
bool dateToday(FieldTemplate fieldTemplate) {
    return upper(afterComma(fieldTemplate)[0]) == 'T';
}

// The field's width on screen: clipped at rightMargin.
int16_t shownWidth(int16_t column, const char* prompt, int16_t width) {
    // The value begins right after the prompt, and its last cell may fall on rightMargin itself.
    // With column 70, a prompt of 5, width 10 and margin 80, the value starts at 75 and is cut to
    // 80 - 70 - 5 + 1 = 6 cells, 75 to 80. A margin of 0 turns clipping off. The result is never
    // negative, because callers size buffers from it.
    const int16_t promptLength = length(prompt);
    if (rightMargin != 0 && column + promptLength + width > rightMargin) {
        const int16_t clipped = static_cast<int16_t>(rightMargin - column - promptLength + 1);
        return clipped < 0 ? 0 : clipped;
    }
    return width;
}

uint8_t promptAttribute() {
    return onPaper(attrNormal);
}

void showValue(int16_t column, int16_t row, const char* prompt, const char* text) {
    putText(static_cast<int16_t>(column + length(prompt)), row, attrBright, text);
}

void showLeft(int16_t column, int16_t row, const char* prompt, const char* value, int16_t width) {
    const int16_t shown = shownWidth(column, prompt, width);
    // Clipping is done on a copy, so drawing a field near the margin does not shorten the stored
    // value. The extra cell leaves room for a terminator.
    std::string text(static_cast<size_t>(shown) + 1, '\0');
    padOrCut(value, text.data(), shown);
    showValue(column, row, prompt, text.c_str());
}

void drawField(int16_t column, int16_t row, const char* prompt, FieldTemplate fieldTemplate,
               char* value) {
    const FieldType type = typeOf(fieldTemplate);
    // Leaves before the prompt is drawn, so an unknown template shows nothing at all.
    if (type == FieldType::none) return;
    putText(column, row, promptAttribute(), prompt);
    switch (type) {
    case FieldType::text:
    case FieldType::upperText:
        showLeft(column, row, prompt, value, widthAt(fieldTemplate + 1));
        break;
    case FieldType::valueList:
        showLeft(column, row, prompt, value, valueListOf(fieldTemplate).width);
        break;
    case FieldType::number: {
        const int16_t shown = shownWidth(column, prompt, pictureWidth(fieldTemplate));
        std::string text(static_cast<size_t>(shown) + 1, '\0');
        rightJustify(value, text.data(), shown);
        showValue(column, row, prompt, text.c_str());
        break;
    }
    case FieldType::date: {
        const bool internal = dateInternal(fieldTemplate);
        // Drawing can change the value here: a date whose first character is empty or blank
        // becomes today's date, in the form the template stores. editDateField has no such step,
        // so the default depends on the field being drawn first.
        if (dateToday(fieldTemplate) && (value[0] == '\0' || isBlank(value[0]))) {
            char today[dateWidth + 1];
            todayDate(today);
            if (internal)
                toInternalDate(today, value);
            else
                std::strcpy(value, today);
        }
        std::string shown(value);
        // An empty internal date is not converted; it is shown as blanks by the padding below.
        if (internal && value[0] != '\0') {
            char display[dateWidth + 1];
            shown = toDisplayDate(value, display);
        }
        showLeft(column, row, prompt, shown.c_str(), dateWidth);
        break;
    }
    case FieldType::yesNo: {
        // An empty answer is drawn as a blank, which still overwrites the cell. This single cell
        // does not go through shownWidth.
        const char text[2] = {value[0] == '\0' ? ' ' : value[0], '\0'};
        showValue(column, row, prompt, text);
        break;
    }
    case FieldType::none:
        break;
    }
}

} // namespace

namespace {

void editText(int16_t column, int16_t row, const char* prompt, FieldTemplate fieldTemplate,
              char* value, bool upperCased) {
    // This is the template's full width, not the clipped one used for drawing, so the caller's
    // buffer must hold width + 1 characters.
    const int16_t width = widthAt(fieldTemplate + 1);
    showPrompt(column, row, promptAttribute(), prompt);
    if (upperCased) fieldFlags |= upperCase;
    lineEdit(width, afterComma(fieldTemplate), value);
    // Unless rawEntry is set, the value is filled with blanks to the full width, so a stored text
    // has a fixed length.
    if ((fieldFlags & rawEntry) == 0) {
        int16_t len = length(value);
        while (len < width) value[len++] = ' ';
        value[len] = '\0';
    }
}

// The first entry of the comma list that begins with the whole value,
// ignoring case; nullptr when none does. Its length comes in entryLength.
const char* matchingEntry(const char* list, const char* value, size_t& entryLength) {
    // An abbreviation matches: "gre" finds "GREEN" in "RED,GREEN,GREY", because the first fit
    // wins. An empty value fits the first entry.
    const size_t valueLength = std::strlen(value);
    const char* entry = list;
    for (;;) {
        const char* comma = std::strchr(entry, ',');
        entryLength = comma == nullptr ? std::strlen(entry) : static_cast<size_t>(comma - entry);
        // A shorter entry cannot begin with the value; skipping it also keeps the comparison from
        // running over the comma into the next entry.
        if (entryLength >= valueLength) {
            size_t i = 0;
            while (i < valueLength && upper(entry[i]) == upper(value[i])) ++i;
            if (i == valueLength) return entry;
        }
        if (comma == nullptr) return nullptr;
        entry = comma + 1;
    }
}

void editValueList(int16_t column, int16_t row, const char* prompt, FieldTemplate fieldTemplate,
                   char* value) {
    const ValueListForm form = valueListOf(fieldTemplate);
    // Repeats until the value is accepted. The prompt is shown again on each round, which puts the
    // cursor back at the start of the value after a warning.
    for (;;) {
        if (form.upperCased) fieldFlags |= upperCase;
        showPrompt(column, row, promptAttribute(), prompt);
        lineEdit(form.width, "", value);
        if ((fieldFlags & rawEntry) == 0) padRight(value, form.width);
        // Only option 'V' checks against the list, and even then a field left blank is accepted.
        bool accepted = !hasText(value) || form.option != 'V';
        if (!accepted) {
            size_t entryLength = 0;
            const char* entry = matchingEntry(form.list, value, entryLength);
            // Only letter case changes; an abbreviation is not completed. With a width of 3, "gre"
            // against "Green" becomes "Gre".
            if (entry != nullptr) {
                // The value takes the letter case of the list.
                for (size_t i = 0; value[i] != '\0' && i < entryLength; ++i)
                    value[i] =
                        (entry[i] >= 'A' && entry[i] <= 'Z') ? upper(value[i]) : lower(value[i]);
                accepted = true;
            }
        }
        if (accepted) break;
        char message[128];
        // The longest message is 26 + 50 + 3 characters, well within the buffer; the precision in
        // the format keeps it so for a list of any length.
        std::snprintf(message, sizeof message,
                      std::strlen(fieldTemplate) <= listQuotedWhole
                          ? "Bad Value, must be one of %.50s"
                          : "Bad Value, must be one of %.50s...",
                      form.list);
        warnMessage(message);
    }
    showValue(column, row, prompt, value);
}

void editDateField(int16_t column, int16_t row, const char* prompt, FieldTemplate fieldTemplate,
                   char* value) {
    showPrompt(column, row, promptAttribute(), prompt);
    // An internal date is edited in display form in a working copy and converted back afterwards;
    // an empty one starts the editor empty.
    if (dateInternal(fieldTemplate)) {
        char working[dateWidth + 1] = "";
        if (value[0] != '\0') toDisplayDate(value, working);
        editDate(working);
        toInternalDate(working, value);
    } else {
        editDate(value);
    }
    // A date without text is stored as dateWidth blanks in either form, so the caller's buffer
    // needs room for those and a terminator.
    if (!hasText(value)) repeatString(" ", value, dateWidth);
}

void editYesNo(int16_t column, int16_t row, const char* prompt, char* value) {
    showPrompt(column, row, promptAttribute(), prompt);
    lineEdit(1, "YyNn", value);
    // Either case may be typed but the capital is stored, so the value is drawn again to match.
    value[0] = upper(value[0]);
    showValue(column, row, prompt, value);
}

void editNumberField(int16_t column, int16_t row, const char* prompt, FieldTemplate fieldTemplate,
                     char* value) {
    const std::string picture = pictureOf(fieldTemplate);
    float minimum = -unlimited;
    float maximum = unlimited;
    const char* range = afterComma(fieldTemplate);
    // In "F6,0 100" the limits are 0 and 100; in "F6,5" the minimum is 5 and the maximum stays
    // unlimited.
    if (range[0] != '\0') {
        // "min max"; a range without its blank gives only the minimum.
        minimum = static_cast<float>(std::strtod(range, nullptr));
        const char* blank = std::strchr(range, ' ');
        if (blank != nullptr) maximum = static_cast<float>(std::strtod(blank + 1, nullptr));
    }
    showPrompt(column, row, promptAttribute(), prompt);
    editNumber(value, picture.c_str(), minimum, maximum);
    const int16_t width = pictureWidth(fieldTemplate);
    // Justifying into a separate buffer keeps source and destination from overlapping. The value
    // then has the picture's full width, which the caller's buffer must hold with its terminator.
    std::string justified(static_cast<size_t>(width) + 1, '\0');
    rightJustify(value, justified.data(), width);
    std::strcpy(value, justified.c_str());
}

void editPass(int16_t column, int16_t row, const char* prompt, FieldTemplate fieldTemplate,
              char* value) {
    // The editors add bits such as upperCase to the shared fieldFlags. Restoring them at the end
    // keeps one field's setting from reaching the next.
    const uint8_t savedFlags = fieldFlags;
    switch (typeOf(fieldTemplate)) {
    case FieldType::text:
        editText(column, row, prompt, fieldTemplate, value, false);
        break;
    case FieldType::upperText:
        editText(column, row, prompt, fieldTemplate, value, true);
        break;
    case FieldType::valueList:
        editValueList(column, row, prompt, fieldTemplate, value);
        break;
    case FieldType::date:
        editDateField(column, row, prompt, fieldTemplate, value);
        break;
    case FieldType::yesNo:
        editYesNo(column, row, prompt, value);
        break;
    case FieldType::number:
        editNumberField(column, row, prompt, fieldTemplate, value);
        break;
    case FieldType::none:
        break;
    }
    fieldFlags = savedFlags;
}

} // namespace

void editField(int16_t fieldNumber, int16_t column, int16_t row, const char* prompt,
               FieldTemplate fieldTemplate, char* value) {
    // Field numbers must not be 0, since that value of currentField selects drawing for each call.
    // When another field is current, the call does nothing.
    if (currentField == 0)
        drawField(column, row, prompt, fieldTemplate, value);
    else if (currentField == fieldNumber)
        editPass(column, row, prompt, fieldTemplate, value);
}

// Leaves the cursor just after the prompt. lineEdit, editDate and editNumber are passed no
// position, so this call has to come before them.
void showPrompt(int16_t column, int16_t row, uint8_t attr, const char* prompt) {
    putText(column, row, attr, prompt);
    int16_t after = static_cast<int16_t>(column + length(prompt));
    int16_t onRow = row;
    // Columns count from 1, so a position equal to screenColumns is still on the row. On 80
    // columns, a prompt of 5 at column 78 gives 83, which becomes column 3 of the next row; a
    // longer prompt can wrap more than once.
    while (after > screenColumns) {
        after = static_cast<int16_t>(after - screenColumns);
        ++onRow;
    }
    gotoXY(after, onRow);
}
