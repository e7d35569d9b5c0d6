// The pick-list menu: its layout, its drawing and its keys.
#include "tui/pick_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "tui/characters.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

// Runs a modal menu: the item string is split, both boxes are sized from the longest text and the
// item count, and a loop redraws the visible items and handles one key at a time. The caller's
// choice is itself the highlight, so each move shows there at once. The loop depends on choice
// staying within 1 to count and on the window of shown items staying inside the list. The result
// is taken from lastKey, which getKey sets.
constexpr int16_t maxMenuWidth = screenColumns;
constexpr int16_t maxMenuHeight = 20; // the list box: 18 items and its frame
constexpr int16_t titleBoxHeight = 3;
constexpr char itemSeparator = '~';

// Junction characters where the list box's top line meets the title box.
constexpr uint8_t singleLeftJunction = 0xC3;  // ├
constexpr uint8_t singleRightJunction = 0xB4; // ┤
constexpr uint8_t doubleLeftJunction = 0xCC;  // ╠
constexpr uint8_t doubleRightJunction = 0xB9; // ╣

// The first and last character codes that search for an item's initial.
constexpr KeyCode firstSearchKey = 33;
// A blank (32) and Enter lie below the range, so they end the menu instead of searching.
constexpr KeyCode lastSearchKey = 127;

// The result holds at least one item: null or "" gives a single empty one, and a tilde at the end
// adds an empty last item. pickList relies on this for its clamp and its indexing.
std::vector<std::string> splitItems(const char* items) {
    std::vector<std::string> list;
    const std::string_view all(items ? items : "");
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = all.find(itemSeparator, start);
        if (end == std::string_view::npos) {
            list.emplace_back(all.substr(start));
            return list;
        }
        list.emplace_back(all.substr(start, end - start));
        start = end + 1;
    }
}

// The next item after `choice` (1-based, going round) whose first character
// is the key's letter in either case; `choice` itself when none is.
int16_t searchInitial(const std::vector<std::string>& list, int16_t choice, KeyCode key) {
    const int16_t count = static_cast<int16_t>(list.size());
    const char wanted = upper(static_cast<char>(key));
    // The steps stop short of count, so the current item is not tested again. With 3 items and
    // choice 3, step 1 gives (3 - 1 + 1) % 3 + 1 = 1, the wrap to the top.
    for (int16_t step = 1; step < count; ++step) {
        const int16_t item = static_cast<int16_t>((choice - 1 + step) % count + 1);
        const std::string& text = list[item - 1];
        if (!text.empty() && upper(text[0]) == wanted) return item;
    }
    return choice;
}

void putJunction(int16_t col, int16_t row, uint8_t character) {
    const char text[2] = {static_cast<char>(character), '\0'};
    putText(col, row, onPaper(attrNormal), text);
}

} // namespace

int16_t pickList(int16_t& choice, int16_t frameKind, const char* title, const char* items,
                 uint8_t paper) {
    const uint16_t cursorShape = hideCursor();
    const std::vector<std::string> list = splitItems(items);
    const int16_t count = static_cast<int16_t>(list.size());
    const char* titleText = title ? title : "";

    std::size_t longest = std::strlen(titleText);
    for (const std::string& item : list) longest = std::max(longest, item.size());
    // The 2 is for the frame's sides. " Portrait ~ Landscape " under a shorter title has a longest
    // text of 11, so the width is 13 and, on 80 columns, left is 67 / 2 + 1 = 34.
    const int16_t width = static_cast<int16_t>(std::min<std::size_t>(longest + 2, maxMenuWidth));
    const int16_t height = static_cast<int16_t>(std::min<int>(count + 2, maxMenuHeight));
    const int16_t left = static_cast<int16_t>((screenColumns - width) / 2 + 1);
    // The boxes share one row, so together they take 3 + height - 1 = height + 2 rows.
    const int16_t top = static_cast<int16_t>((screenRows - (height + 2)) / 2 + 1);
    const int16_t textWidth = static_cast<int16_t>(width - 2);
    const int16_t shownItems = static_cast<int16_t>(height - 2);
    // One buffer serves the title and the items in turn, with a place for the closing zero; each
    // text is drawn before the next overwrites it.
    std::vector<char> line(static_cast<std::size_t>(textWidth) + 1);

    openWindow(left, top, width, titleBoxHeight, frameKind, "NN", "", paper);
    putText(static_cast<int16_t>(left + 1), static_cast<int16_t>(top + 1), onPaper(attrBright),
            centreText(titleText, line.data(), textWidth));
    const int16_t listTop = static_cast<int16_t>(top + 2);
    // The list box goes up second because its top line replaces the title box's bottom line; the
    // junctions then replace the two corners on that row. Other frame kinds keep their corners.
    openWindow(left, listTop, width, height, frameKind, "NN", "", paper);
    if (frameKind == 1 || frameKind == -1) {
        putJunction(left, listTop, singleLeftJunction);
        putJunction(static_cast<int16_t>(left + width - 1), listTop, singleRightJunction);
    } else if (frameKind == 2 || frameKind == -2) {
        putJunction(left, listTop, doubleLeftJunction);
        putJunction(static_cast<int16_t>(left + width - 1), listTop, doubleRightJunction);
    }

    // The clamp needs count to be at least 1, which splitItems ensures.
    choice = std::clamp<int16_t>(choice, 1, count);
    int16_t firstShown = 1; // the item on the list box's first line
    for (;;) {
        if (choice < firstShown) firstShown = choice;
        // Scrolls just far enough to keep the highlight in view. With 30 items and 18 shown,
        // moving to item 19 makes firstShown 2, and item 30 makes it 13, so the index below stays
        // inside the list.
        if (choice >= firstShown + shownItems)
            firstShown = static_cast<int16_t>(choice - shownItems + 1);
        for (int16_t shown = 1; shown <= shownItems; ++shown) {
            const int16_t item = static_cast<int16_t>(firstShown + shown - 1);
            const uint8_t attr = item == choice ? attrReverse : onPaper(attrNormal);
            putText(static_cast<int16_t>(left + 1), static_cast<int16_t>(listTop + shown), attr,
                    centreText(list[item - 1].c_str(), line.data(), textWidth));
        }

        const KeyCode key = getKey();
        if (key == keyEsc) break;
        if (key == keyUp) {
            if (choice > 1) --choice;
        } else if (key == keyDown) {
            if (choice < count) ++choice;
        } else if (key == keyHome || key == keyPgUp) {
            choice = 1;
        } else if (key == keyEnd || key == keyPgDn) {
            choice = count;
        } else if (key >= firstSearchKey && key <= lastSearchKey) {
            choice = searchInitial(list, choice, key);
        } else {
            // Any other key, Enter included, ends the menu and stays in lastKey for the caller.
            break;
        }
    }

    restoreCursor(cursorShape);
    return lastKey != keyEsc ? 1 : 0;
}
