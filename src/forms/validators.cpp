// The number and date editors and the date conversions.
//
// Numbers are checked in a fixed order: the range first (on the text read as
// far as it forms a number, narrowed to float), then the signs and points,
// then the pattern of the picture; each failure shows its message and the
// value is edited again as the user left it.
#include "forms/validators.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/line_editor.h"
#include "forms/strings.h"
#include "platform/dos/dos_files.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

// Without a digit count the integer part is free: up to this many digits.
constexpr int16_t freeDigitCount = 10;
// A picture is never longer than a template; longer ones are cut here.
constexpr size_t pictureLimit = 40;

bool isLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string upperCopy(const char* text) {
    std::string copy(text);
    if (copy.size() > pictureLimit) copy.resize(pictureLimit);
    for (char& c : copy) c = upper(c);
    return copy;
}

// "%1.6f" without its trailing zeros and then without a trailing point.
std::string rangeText(float bound) {
    char text[64];
    std::snprintf(text, sizeof text, "%1.6f", static_cast<double>(bound));
    if (std::strchr(text, '.') != nullptr) {
        size_t end = std::strlen(text);
        while (end > 0 && text[end - 1] == '0') --end;
        if (end > 0 && text[end - 1] == '.') --end;
        text[end] = '\0';
    }
    return text;
}

const char* allowedForNumber(float minimum, int16_t decimals) {
    if (minimum < 0) return decimals > 0 ? "-0123456789." : "-0123456789";
    return decimals > 0 ? "0123456789." : "0123456789";
}

bool badSyntax(const char* value) {
    return countChar('.', value) > 1 || countChar('-', value) > 1 || findChar('-', value) > 1;
}

// 007 becomes 7, 00.5 becomes 0.5, -007 becomes -7, 0 stays; .5 becomes 0.5.
void dropLeadingZeros(char* value) {
    const int16_t zeroAt = value[0] == '-' ? 2 : 1;
    while (value[zeroAt - 1] == '0' && value[zeroAt] != '\0' && value[zeroAt] != '.')
        deleteChars(value, zeroAt, 1);
    if (value[0] == '.') insertString("0", value, 1);
}

void fillDecimals(char* value, int16_t decimals) {
    const size_t len = std::strlen(value);
    if (countDecimals(value) == 0 && decimals > 0 && (len == 0 || value[len - 1] != '.'))
        std::strcat(value, ".");
    while (countDecimals(value) < decimals) std::strcat(value, "0");
}

// The text before the first separator, taken off the front of rest together
// with the separator; all of rest when there is no separator.
std::string takeUntil(char separator, char* rest) {
    const int16_t at = findChar(separator, rest);
    std::string part;
    if (at == 0) {
        part = rest;
        rest[0] = '\0';
    } else {
        part.assign(rest, static_cast<size_t>(at - 1));
        deleteChars(rest, 1, at);
    }
    return part;
}

// The value of a text of digits; anything too large to be a date part
// reads as -1.
int datePart(const std::string& digits) {
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    return value > 9999 ? -1 : static_cast<int>(value);
}

// Month, day and year (0..99) as MM/DD/YY into a buffer of 9 bytes.
void writeDate(char* out, int month, int day, int year) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year);
    std::snprintf(out, 9, "%.8s", text);
}

constexpr int daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

} // namespace

int16_t parseNumericPicture(const char* picture, int16_t& digitCount, int16_t& fixedPositions,
                            int16_t& decimals) {
    const std::string pic = upperCopy(picture);
    const char* c = pic.c_str();
    digitCount = 0;
    fixedPositions = 0;
    decimals = 0;
    if (*c == 'F') {
        const int width = std::atoi(c + 1);
        const int16_t n = static_cast<int16_t>(width < 0 ? 0 : (width > 80 ? 80 : width));
        digitCount = n;
        decimals = static_cast<int16_t>(n > 0 ? n - 1 : 0);
        return n;
    }
    while (*c == 'D') {
        ++fixedPositions;
        ++c;
    }
    if (isDigit(*c)) {
        // One digit in the system's pictures; a longer count is read whole.
        int16_t count = 0;
        while (isDigit(*c) && count < 80) {
            count = static_cast<int16_t>(count * 10 + (*c - '0'));
            ++c;
        }
        while (isDigit(*c)) ++c;
        digitCount = count;
        if (isLetter(*c)) ++c;
    } else if (*c == 'I' || *c == 'Z') {
        digitCount = freeDigitCount;
        ++c;
    }
    if (*c == '.') {
        ++c;
        while (*c == 'D') {
            ++decimals;
            ++c;
        }
    }
    return static_cast<int16_t>(fixedPositions + digitCount + (decimals > 0 ? 1 : 0) + decimals);
}

void editNumber(char* value, const char* picture, float minimum, float maximum) {
    const int16_t column = cursorColumn();
    const int16_t row = cursorRow();
    const std::string pic = upperCopy(picture);
    int16_t digitCount = 0;
    int16_t fixedPositions = 0;
    int16_t decimals = 0;
    const int16_t width = parseNumericPicture(pic.c_str(), digitCount, fixedPositions, decimals);
    const bool zeroFill = pic.find('Z') != std::string::npos;
    const char* allowed = allowedForNumber(minimum, decimals);

    squeeze(value);
    for (;;) {
        gotoXY(column, row);
        lineEdit(width, allowed, value);
        squeeze(value);
        showMessage("");
        if (!hasText(value)) break;

        const float number = static_cast<float>(std::strtod(value, nullptr));
        if (number < minimum || number > maximum) {
            const std::string low = rangeText(minimum);
            const std::string high = rangeText(maximum);
            char message[160];
            std::snprintf(message, sizeof message, "Error, number must be between %s and %s.",
                          low.c_str(), high.c_str());
            warnMessage(message);
            continue;
        }
        if (badSyntax(value)) {
            errorMessage("Bad number, please re-enter.");
            continue;
        }
        if (digitCount != 0) dropLeadingZeros(value);
        if (decimals == 0) {
            const int16_t point = findChar('.', value);
            if (point != 0) value[point - 1] = '\0';
        }
        if ((fixedPositions != 0 && countIntDigits(value) != fixedPositions) ||
            (decimals != 0 && countDecimals(value) > decimals)) {
            char message[128];
            std::snprintf(message, sizeof message, "Error, entry must fit the pattern '%s'.",
                          pic.c_str());
            warnMessage(message);
            continue;
        }
        break;
    }

    if (hasText(value) && pic[0] != 'F') fillDecimals(value, decimals);
    std::string justified(static_cast<size_t>(width) + 1, '\0');
    if (zeroFill) {
        rightJustify(value, justified.data(), width);
        replaceChar(' ', '0', justified.data());
        std::strcpy(value, justified.c_str());
    }
    rightJustify(value, justified.data(), width);
    putText(column, row, attrBright, justified.c_str());
}

void editDate(char* date) {
    constexpr int16_t dateWidth = 8;
    const int16_t column = cursorColumn();
    const int16_t row = cursorRow();
    char typed[dateWidth + 1];
    padOrCut(date, typed, dateWidth);

    for (;;) {
        gotoXY(column, row);
        std::strcpy(date, typed);
        lineEdit(dateWidth, "1234567890/-", date);
        std::strcpy(typed, date);
        squeeze(date);
        if (std::strlen(date) == 6 && allDigits(date)) {
            char month[3], day[3], year[3];
            substring(date, 1, 2, month);
            substring(date, 3, 2, day);
            substring(date, 5, 2, year);
            std::snprintf(date, dateWidth + 1, "%s/%s/%s", month, day, year);
        }
        if (date[0] == '\0' || validateDate(date)) break;
        warnMessage("Bad Date, re-enter or erase (MM/DD/YY or MMDDYY)");
    }
    char shown[dateWidth + 1];
    padOrCut(date, shown, dateWidth);
    putText(column, row, attrBright, shown);
}

bool validateDate(char* date) {
    squeeze(date);
    std::string rest(date);
    const char separator = findChar('-', date) != 0 ? '-' : '/';
    const std::string monthText = takeUntil(separator, rest.data());
    const std::string dayText = takeUntil(separator, rest.data());
    const std::string yearText = rest.c_str();
    if (!allDigits(monthText.c_str()) || !allDigits(dayText.c_str()) ||
        !allDigits(yearText.c_str()))
        return false;
    const int month = datePart(monthText);
    const int day = datePart(dayText);
    const int year = datePart(yearText);
    if (month < 1 || month > 12 || year < 0 || year > 99) return false;
    const int days = (month == 2 && year % 4 == 0) ? 29 : daysInMonth[month - 1];
    if (day < 1 || day > days) return false;
    writeDate(date, month, day, year);
    return true;
}

namespace {

// The three two-digit parts of a date (at positions 1, 4 and 7) joined by
// "/" in another order; an empty date stays empty.
char* rearrangeDate(const char* date, int16_t first, int16_t second, int16_t third, char* out) {
    char result[9] = "";
    if (hasText(date)) {
        char part[3];
        std::strcat(result, substring(date, first, 2, part));
        std::strcat(result, "/");
        std::strcat(result, substring(date, second, 2, part));
        std::strcat(result, "/");
        std::strcat(result, substring(date, third, 2, part));
    }
    std::strcpy(out, result);
    return out;
}

} // namespace

// MM/DD/YY to YY/MM/DD.
char* toInternalDate(const char* displayDate, char* out) {
    return rearrangeDate(displayDate, 7, 1, 4, out);
}

// YY/MM/DD to MM/DD/YY.
char* toDisplayDate(const char* internalDate, char* out) {
    return rearrangeDate(internalDate, 4, 7, 1, out);
}

char* todayDate(char* out) {
    dos::date today{};
    dos::getdate(&today);
    writeDate(out, today.da_mon, today.da_day, today.da_year % 100);
    return out;
}
