// Paper names and where the paper in force comes from.
#include "platform/printers/paper.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <strings.h>
#include <utility>

namespace printers {
namespace {

// One row of the table that paperSizeNamed searches before it tries a custom size; names are
// compared without regard to case.
struct NamedPaper {
    const char* name;
    PaperSize size;
};
// encodeLaserJet finds its page size code by comparing these micrometres exactly, so a size
// altered here alone would go out as custom paper, code 101.
constexpr std::array<NamedPaper, 9> namedPapers{{
    {"letter", {215900, 279400}},    // 8.5 x 11 in
    {"legal", {215900, 355600}},     // 8.5 x 14 in
    {"executive", {184150, 266700}}, // 7.25 x 10.5 in
    {"tabloid", {279400, 431800}},   // 11 x 17 in
    {"ledger", {279400, 431800}},    // the same sheet
    {"a3", {297000, 420000}},
    {"a4", {210000, 297000}},
    {"a5", {148000, 210000}},
    {"b5", {176000, 250000}},
}};

// Largest custom side accepted: a sheet of 2 m keeps every page size in int.
constexpr double largestCustomSide_um = 2000000.0;

// Text of nothing but white space gives an empty string, which paperSizeNamed finds no size for.
std::string trimmed(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return std::string(text.substr(first, last - first));
}

// "<w>x<h>in" or "<w>x<h>mm".
std::optional<PaperSize> customSize(const std::string& name) {
    // The shortest form that can pass is five characters, such as "1x1in"; this also keeps the
    // substr below from starting before the string.
    if (name.size() < 5) return std::nullopt;
    const std::string unit = name.substr(name.size() - 2);
    double um_per_unit = 0;
    if (strcasecmp(unit.c_str(), "in") == 0) um_per_unit = micrometresPerInch;
    if (strcasecmp(unit.c_str(), "mm") == 0) um_per_unit = 1000;
    if (um_per_unit == 0) return std::nullopt;
    const std::string sides = name.substr(0, name.size() - 2);
    const std::size_t cross = sides.find_first_of("xX");
    if (cross == std::string::npos) return std::nullopt;
    const std::string widthText = sides.substr(0, cross), heightText = sides.substr(cross + 1);
    char* end = nullptr;
    const double width = std::strtod(widthText.c_str(), &end);
    // strtod stops at the first character it cannot use, so anything left over rejects the name.
    // Empty text leaves nothing over and needs its own test.
    if (widthText.empty() || *end) return std::nullopt;
    const double height = std::strtod(heightText.c_str(), &end);
    if (heightText.empty() || *end) return std::nullopt;
    const double width_um = width * um_per_unit, height_um = height * um_per_unit;
    // Sides run from 1 mm to 2 m. Written as a negated "all in range" so that a NaN, which strtod
    // accepts, fails too.
    if (!(width_um >= 1000 && height_um >= 1000 && width_um <= largestCustomSide_um &&
          height_um <= largestCustomSide_um))
        return std::nullopt;
    // Adding 0.5 rounds to the nearest micrometre: "8.5x11in" gives 215900 x 279400, the same as
    // "letter".
    return PaperSize{static_cast<long>(width_um + 0.5), static_cast<long>(height_um + 0.5)};
}

// The first word of the paper configuration file that is not a comment.
std::string configuredName() {
    // An unset or empty PAPERCONF means the default file. A file that cannot be opened yields no
    // lines, hence an empty name.
    const char* path = std::getenv("PAPERCONF");
    std::ifstream file(path && *path ? path : "/etc/papersize");
    std::string line;
    while (std::getline(file, line)) {
        const std::string word = trimmed(line);
        if (!word.empty() && word[0] != '#') return word;
    }
    return {};
}

} // namespace

std::optional<PaperSize> paperSizeNamed(std::string_view name) {
    const std::string word = trimmed(name);
    for (const NamedPaper& paper : namedPapers)
        if (strcasecmp(paper.name, word.c_str()) == 0) return paper.size;
    return customSize(word);
}

namespace {
// The name in force, as its source wrote it, or nothing for letter.
std::string nameInForce() {
    // A PAPERSIZE that gives no size falls through to the file.
    if (const char* name = std::getenv("PAPERSIZE"))
        if (paperSizeNamed(name)) return trimmed(name);
    if (const std::string name = configuredName(); paperSizeNamed(name)) return trimmed(name);
    return {};
}
} // namespace

PaperInForce currentPaper() {
    std::string name = nameInForce();
    if (name.empty()) return {letterPaper, "letter"};
    // Dereferencing is sound because nameInForce returns only names that paperSizeNamed has
    // resolved, or an empty one, handled above.
    const PaperSize size = *paperSizeNamed(name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {size, std::move(name)};
}

PaperSize currentPaperSize() {
    return currentPaper().size;
}

} // namespace printers
