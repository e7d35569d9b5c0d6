/*
 * Reads STL bytes into a MeshBuilder as unshared points and triangles. loadStl chooses the reader
 * from the file's size, its first five bytes and any NUL byte near its start, then hands the same
 * span to loadBinary or loadAscii. Both readers hold the number of triangles against the number of
 * bytes, so a small file cannot ask for a huge mesh. For each facet they note the current point
 * count, add three points and then add a triangle over those three indices. A false result comes
 * from the builder, through fail or a refused reserve, point or triangle, and ends the reading at
 * once.
 */
#include "depth/stl_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t headerBytes = 80;
constexpr std::size_t countBytes = 4;
constexpr std::size_t triangleBytes = 50; // normal, three corners, attribute word
constexpr std::size_t normalBytes = 12;
// The shortest facet an ASCII file can hold ("facet normal 0 0 0 outer loop
// vertex 0 0 0 ..."): a bound on the triangles a file of its size can ask for.
constexpr std::size_t shortestAsciiFacet = 80;

// Built up byte by byte, so the result does not depend on the host's byte order or on alignment:
// 02 01 00 00 gives 258. The caller must have four readable bytes.
uint32_t littleWord(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

// The bits are copied, not converted; memcpy does this without breaking the aliasing rules.
float littleFloat(const uint8_t* bytes) {
    const uint32_t word = littleWord(bytes);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

bool loadBinary(std::span<const uint8_t> bytes, MeshBuilder& builder) {
    if (bytes.size() < headerBytes + countBytes)
        return builder.fail("too short for an STL file (" + std::to_string(bytes.size()) +
                            " bytes)");
    const std::size_t count = littleWord(bytes.data() + headerBytes);
    // Whole triangles that fit behind the count; the size check above keeps the subtraction from
    // wrapping. 284 bytes give (284 - 84) / 50 = 4. A smaller declared count is accepted and the
    // bytes after it are ignored.
    const std::size_t room = (bytes.size() - headerBytes - countBytes) / triangleBytes;
    if (count > room)
        return builder.fail("declares " + std::to_string(count) + " triangles, its " +
                            std::to_string(bytes.size()) + " bytes hold " + std::to_string(room));
    // Reserved only after the count has been held against the size, as the field itself can
    // declare over four billion.
    if (!builder.reserve(count * 3, count)) return false;
    const uint8_t* facet = bytes.data() + headerBytes + countBytes;
    for (std::size_t t = 0; t < count; ++t, facet += triangleBytes) {
        const std::size_t first = builder.mesh.points.size();
        for (std::size_t corner = 0; corner < 3; ++corner) {
            // The corners lie at offsets 12, 24 and 36 of the record; the stored normal and the
            // attribute word are not read.
            const uint8_t* at = facet + normalBytes + corner * 12;
            if (!builder.addPoint(littleFloat(at), littleFloat(at + 4), littleFloat(at + 8)))
                return false;
        }
        if (!builder.addTriangle(first, first + 1, first + 2)) return false;
    }
    return true;
}

// The ASCII file's words, one at a time.
struct Words {
    // A view of the caller's bytes: the words handed out point into them and last no longer than
    // they do.
    std::string_view text;
    std::size_t at = 0;
    std::size_t line = 1;
    // An empty word means the end of the text. The cursor stops on the white space after the word,
    // so a newline there is not yet counted and an error raised now names the word's own line.
    std::string_view next() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            if (text[at++] == '\n') ++line;
        const std::size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        return text.substr(start, at - start);
    }
};

// strtod needs a terminated string, which the view is not, hence the copy. The whole word must be
// used up: "1.5x" stops at the x and is refused.
bool readNumber(std::string_view word, double& value) {
    if (word.empty() || word.size() > 64) return false;
    char copy[65];
    word.copy(copy, word.size());
    copy[word.size()] = '\0';
    char* end = nullptr;
    value = std::strtod(copy, &end);
    return end == copy + word.size();
}

bool loadAscii(std::span<const uint8_t> bytes, MeshBuilder& builder) {
    Words words{{reinterpret_cast<const char*>(bytes.data()), bytes.size()}};
    const auto where = [&] { return " at line " + std::to_string(words.line); };
    words.next(); // "solid"
    // The solid's name runs to the end of its line.
    while (words.at < words.text.size() && words.text[words.at] != '\n') ++words.at;
    // The one added covers the division's remainder: 800 bytes allow 11 passes.
    const std::size_t most = bytes.size() / shortestAsciiFacet + 1;
    for (std::size_t facets = 0;; ++facets) {
        const std::string_view word = words.next();
        if (word == "endsolid" || (word.empty() && facets > 0)) return true;
        if (word.empty()) return builder.fail("an ASCII STL file without facets");
        if (word == "solid") { // a further solid: its name skipped
            while (words.at < words.text.size() && words.text[words.at] != '\n') ++words.at;
            continue;
        }
        if (word != "facet") return builder.fail("'facet' expected" + where());
        if (facets >= most) return builder.fail("more facets than its bytes hold");
        // "normal nx ny nz outer loop"
        for (int k = 0; k < 6; ++k) words.next();
        const std::size_t first = builder.mesh.points.size();
        for (int corner = 0; corner < 3; ++corner) {
            // The six words before this are dropped unchecked. A normal with a number missing is
            // noticed here, since the word "vertex" has then been swallowed with them.
            if (words.next() != "vertex") return builder.fail("'vertex' expected" + where());
            double v[3];
            for (double& value : v)
                if (!readNumber(words.next(), value))
                    return builder.fail("a vertex's coordinate is not a number" + where());
            if (!builder.addPoint(v[0], v[1], v[2])) return false;
        }
        if (words.next() != "endloop" || words.next() != "endfacet")
            return builder.fail("'endloop endfacet' expected" + where());
        if (!builder.addTriangle(first, first + 1, first + 2)) return false;
    }
}

} // namespace

bool loadStl(std::span<const uint8_t> bytes, MeshBuilder& builder) {
    // The length is tested first so that the count can be read. A count of 2 needs exactly 84 +
    // 100 = 184 bytes; the count is widened before the multiplication so that it does not wrap at
    // 32 bits.
    const bool sizedAsBinary =
        bytes.size() >= headerBytes + countBytes &&
        bytes.size() == headerBytes + countBytes +
                            std::size_t{littleWord(bytes.data() + headerBytes)} * triangleBytes;
    const bool saysSolid = bytes.size() >= 5 && std::memcmp(bytes.data(), "solid", 5) == 0;
    // Text has no NUL bytes; a binary header padded with them is binary
    // whatever it begins with (and told by its count when that is wrong).
    const bool hasNul =
        std::memchr(bytes.data(), 0, std::min(bytes.size(), headerBytes + countBytes)) != nullptr;
    if (saysSolid && !sizedAsBinary && !hasNul) return loadAscii(bytes, builder);
    // Also the way for a file that is neither kind; one under 84 bytes is refused there with its
    // size.
    return loadBinary(bytes, builder);
}
