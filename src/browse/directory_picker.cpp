// The directory picker.
//
// The listing is one block of fixed-width slots, filled by two directory
// searches over the pattern (files first, then plain directories, each as "*"
// and its name), sorted by exchanging neighbours, and shown twenty to a page
// in a grid of four columns. Slots are 13 bytes as in the DOS listing, wider
// when a name does not fit: names longer than the 8.3 form are kept whole so
// that the result always names the entry itself. Each slot also keeps a byte
// that tells a directory from a file, so that a file whose own name begins
// with "*" is still picked as a file.
#include "browse/directory_picker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "forms/strings.h"
#include "platform/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

// The block of count x 13 bytes stays within 32767 bytes.
constexpr int maxEntries = 2520;
// Twelve characters of an 8.3 name and the terminator.
constexpr int dosSlotBytes = 13;
constexpr char directoryMark = '*';

// The three windows.
constexpr int16_t outerColumn = 2, outerRow = 8, outerWidth = 78, outerHeight = 16;
constexpr int16_t listColumn = 10, listRow = 10, listWidth = 60, listHeight = 9;
constexpr int16_t helpColumn = 3, helpRow = 20, helpWidth = 76, helpHeight = 3;
constexpr int16_t helpTextColumn = 6, helpTextRow = 21;
constexpr const char* helpText =
    "<Up>, <Down>, <Right>, <Left> - movements / <Enter>, <Esc> - return";

// The grid: four columns 14 apart, five rows.
constexpr int16_t gridColumn = 12, gridRow = 12, gridWidth = 56, gridHeight = 5;
constexpr int gridColumns = 4;
constexpr int16_t cellSpacing = 14;
constexpr int entriesPerPage = 20;
// A cell shows at most 13 characters; a longer entry shows its first 12 and
// this mark (CP437 ») so that the cut is seen.
constexpr std::size_t cellCharacters = 13;
constexpr char cutMark = static_cast<char>(0xAF);

// The title sits on the top frame line between the corners, with one blank
// either side of it.
constexpr std::size_t titleRoom = listWidth - 4;
constexpr const char* titleLead = "Directory of ";
constexpr const char* ellipsis = "...";

constexpr unsigned memoryFailurePause_ms = 2000;

constexpr const char* noFileText = "No file(s) or path not found - press any key.";
constexpr const char* searchingText = "Searching and Sorting Directory Information, Please wait...";
constexpr const char* memoryText = "Not enough memory to show directory";
constexpr const char* badKeyText = "Bad Key Pressed";
constexpr const char* tooLongText = "Name too long for the file field";

enum EntryKind : char { fileEntry = 'F', directoryEntry = 'D' };

// DirectoryListing: count slots of slotBytes each; a slot holds the entry
// string, zero-filled, and its kind in the last byte.
struct DirectoryListing {
    std::unique_ptr<char[]> block;
    int slotBytes = dosSlotBytes + 1;
    int first = 0; // entries dropped at the front
    int count = 0;

    char* slot(int index) const { return block.get() + (first + index) * slotBytes; }
    const char* text(int index) const { return slot(index); }
    bool isDirectory(int index) const { return slot(index)[slotBytes - 1] == directoryEntry; }
};

// Runs the two fill passes over the pattern, calling take(kind, name) for
// every entry they take: pass 1 every ordinary file, pass 2 the directories
// whose attribute byte is exactly the directory bit. take returns false to
// stop.
template <typename Take> void forEachEntry(const char* pattern, Take take) {
    dos::ffblk block;
    for (int found = dos::findfirst(pattern, &block, 0); found == 0; found = dos::findnext(&block))
        if (!take(fileEntry, block.ff_name)) return;
    for (int found = dos::findfirst(pattern, &block, dos::FA_DIREC); found == 0;
         found = dos::findnext(&block))
        if (block.ff_attrib == dos::FA_DIREC && !take(directoryEntry, block.ff_name)) return;
}

std::size_t entryLength(EntryKind kind, const char* name) {
    return std::strlen(name) + (kind == directoryEntry ? 1 : 0);
}

// Counts and fills the listing. False when more than maxEntries are found
// or the block cannot be had.
bool readListing(const char* pattern, DirectoryListing& listing) {
    int counted = 0;
    std::size_t longest = dosSlotBytes - 1;
    forEachEntry(pattern, [&](EntryKind kind, const char* name) {
        ++counted;
        longest = std::max(longest, entryLength(kind, name));
        return counted <= maxEntries;
    });
    if (counted > maxEntries) return false;

    listing.slotBytes = static_cast<int>(longest) + 2; // terminator and kind
    const std::size_t bytes = static_cast<std::size_t>(std::max(counted, 1)) *
                              static_cast<std::size_t>(listing.slotBytes);
    listing.block.reset(new (std::nothrow) char[bytes]);
    if (!listing.block) return false;
    std::memset(listing.block.get(), 0, bytes);

    // The directory may change between the two reads: never take more than
    // was counted, nor more of a name than its slot holds.
    int filled = 0;
    forEachEntry(pattern, [&](EntryKind kind, const char* name) {
        if (filled == counted) return false;
        char* slot = listing.block.get() + filled * listing.slotBytes;
        std::string entry = kind == directoryEntry ? std::string(1, directoryMark) + name : name;
        entry.resize(std::min(entry.size(), longest));
        std::memcpy(slot, entry.data(), entry.size());
        slot[listing.slotBytes - 1] = kind;
        ++filled;
        return true;
    });
    listing.count = filled;
    return true;
}

// Ascending by plain byte comparison (a prefix before the longer entry), by
// exchanging neighbours and stepping back after each exchange.
void sortListing(DirectoryListing& listing) {
    int i = 0;
    while (i < listing.count - 1) {
        char* here = listing.slot(i);
        char* next = listing.slot(i + 1);
        if (std::strcmp(here, next) > 0) {
            std::swap_ranges(here, here + listing.slotBytes, next);
            if (i > 0) --i;
        } else {
            ++i;
        }
    }
}

// The current directory's own entry, then the parent's, when they lead.
void dropOwnAndParent(DirectoryListing& listing) {
    const auto leads = [&](const char* text) {
        return listing.count > 0 && listing.isDirectory(0) &&
               std::strcmp(listing.text(0), text) == 0;
    };
    if (!leads("*.")) return;
    ++listing.first;
    --listing.count;
    if (leads("*..")) {
        ++listing.first;
        --listing.count;
    }
}

// What names the directory in the pattern: up to its last separator, else
// its drive, else nothing. "/" separates as "\" does.
std::string directoryPrefix(std::string_view pattern) {
    const std::size_t separator = pattern.find_last_of("\\/");
    if (separator != std::string_view::npos) return std::string(pattern.substr(0, separator + 1));
    if (findChar(':', std::string(pattern).c_str()) != 0)
        return std::string(pattern.substr(0, std::min<std::size_t>(2, pattern.size())));
    return {};
}

// "Directory of %s    %d files", the pattern cut at its front (marked with
// "...") when the whole would not fit the listing window's top line.
std::string listingTitle(std::string_view pattern, int count) {
    char tail[32];
    std::snprintf(tail, sizeof tail, "    %d files", count);
    const std::size_t room = titleRoom - std::strlen(titleLead) - std::strlen(tail);
    std::string shown(pattern);
    if (shown.size() > room) shown = ellipsis + shown.substr(shown.size() - (room - 3));
    return titleLead + shown + tail;
}

// The entry as its cell shows it.
std::string cellText(const char* entry) {
    std::string text = entry;
    if (text.size() > cellCharacters) {
        text.resize(cellCharacters - 1);
        text += cutMark;
    }
    return text;
}

int16_t cellColumn(int pagePosition) {
    return static_cast<int16_t>(gridColumn + cellSpacing * (pagePosition % gridColumns));
}
int16_t cellRow(int pagePosition) {
    return static_cast<int16_t>(gridRow + pagePosition / gridColumns);
}

struct Grid {
    const DirectoryListing& listing;
    int pageTop = 0;
    int selection = 0;
    uint8_t entryAttr = 0;

    void drawEntry(int index, uint8_t attr) const {
        putText(cellColumn(index - pageTop), cellRow(index - pageTop), attr,
                cellText(listing.text(index)).c_str());
    }
    void drawPage() const {
        for (int p = 0; p < entriesPerPage && pageTop + p < listing.count; ++p)
            drawEntry(pageTop + p, entryAttr);
    }
    void scrollTo(int top) {
        pageTop = top;
        fillArea(attrBlack, gridColumn, gridRow, gridWidth, gridHeight);
        drawPage();
    }
};

// What picking the entry gives: a file by its name after the prefix, a
// directory as a new pattern for its own listing.
std::string resultFor(const DirectoryListing& listing, int index, const std::string& prefix) {
    const char* entry = listing.text(index);
    if (listing.isDirectory(index)) return prefix + ".\\" + (entry + 1) + "\\*.*";
    return prefix + entry;
}

// The key loop; the selected entry when it ends with Enter or Esc.
int pickEntry(Grid& grid, const std::string& prefix) {
    const int count = grid.listing.count;
    for (;;) {
        grid.drawEntry(grid.selection, attrReverse);
        getKey();
        showMessage("");
        grid.drawEntry(grid.selection, grid.entryAttr);
        const int p = grid.selection - grid.pageTop;
        switch (lastKey) {
        case keyLeft:
            if (p % gridColumns != 0) --grid.selection;
            break;
        case keyRight:
            if (p % gridColumns != gridColumns - 1 && grid.selection + 1 < count) ++grid.selection;
            break;
        case keyUp:
            if (p < gridColumns && grid.pageTop > 0) grid.scrollTo(grid.pageTop - gridColumns);
            if (grid.selection >= gridColumns) grid.selection -= gridColumns;
            break;
        case keyDown:
            if (p >= entriesPerPage - gridColumns && grid.pageTop + entriesPerPage <= count)
                grid.scrollTo(grid.pageTop + gridColumns);
            if (grid.selection + gridColumns < count)
                grid.selection += gridColumns;
            else
                grid.selection = count - 1;
            break;
        case keyEnter:
            // A result the file field cannot hold is refused; the user stays
            // in the listing.
            if (resultFor(grid.listing, grid.selection, prefix).size() >
                static_cast<std::size_t>(pickerResultLength)) {
                errorMessage(tooLongText);
                break;
            }
            return grid.selection;
        case keyEsc:
            return grid.selection;
        default:
            warnMessage(badKeyText);
            break;
        }
    }
}

// Puts the screen and the cursor back on every way out.
struct ScreenKeeper {
    std::array<uint8_t, screenBytes> cells;
    uint16_t cursorShape = 0;
    ScreenKeeper() {
        saveRect(1, 1, screenColumns, screenRows, cells.data());
        cursorShape = hideCursor();
    }
    ~ScreenKeeper() {
        restoreRect(1, 1, screenColumns, screenRows, cells.data());
        restoreCursor(cursorShape);
    }
    ScreenKeeper(const ScreenKeeper&) = delete;
    ScreenKeeper& operator=(const ScreenKeeper&) = delete;
};

void noFileFound() {
    warnMessage(noFileText);
    getKey();
}

} // namespace

int directoryPicker(char* pattern) {
    const ScreenKeeper keeper;
    const std::string savedPattern = pattern;
    const std::string prefix = directoryPrefix(savedPattern);

    dos::ffblk probe;
    if (dos::findfirst(pattern, &probe, dos::FA_DIREC) != 0) {
        noFileFound();
        return 0;
    }

    showMessage(searchingText);
    DirectoryListing listing;
    if (!readListing(pattern, listing)) {
        errorMessage(memoryText);
        delay(memoryFailurePause_ms);
        return 0;
    }
    sortListing(listing);
    showMessage("");
    dropOwnAndParent(listing);
    // Nothing left to choose (only the directory's own entries matched, or
    // only entries the listing does not take, such as read-only
    // directories): as if nothing had matched.
    if (listing.count == 0) {
        noFileFound();
        return 0;
    }

    openWindow(outerColumn, outerRow, outerWidth, outerHeight, 2, "RN", nullptr, paperBlue);
    openWindow(listColumn, listRow, listWidth, listHeight, 1, "NR",
               listingTitle(savedPattern, listing.count).c_str(), paperBrown);
    openWindow(helpColumn, helpRow, helpWidth, helpHeight, 2, "HN", nullptr, paperBlue);
    putText(helpTextColumn, helpTextRow, attrNormal, helpText);
    fillArea(attrBlack, gridColumn, gridRow, gridWidth, gridHeight);

    Grid grid{listing};
    grid.entryAttr = onPaper(attrNormal);
    grid.drawPage();
    const int chosen = pickEntry(grid, prefix);

    const std::string result =
        lastKey == keyEsc ? savedPattern : resultFor(listing, chosen, prefix);
    std::memcpy(pattern, result.c_str(), result.size() + 1);
    return 1;
}
