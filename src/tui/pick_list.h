// The pick-list menu: a modal menu of a short list, a title box joined to a
// list box, centred on the screen; the highlight moves with the cursor keys
// and a letter jumps to the next item with that initial.
#pragma once

#include <cstdint>

// PickList: one string, items separated by single tildes; an item is every
// character between two tildes, blanks included (" Portrait ~ Landscape "
// gives " Portrait " and " Landscape ").
//
// Shows the menu and runs it. `choice` is the 1-based highlighted item: read
// at the start (a value outside the list counts as the nearest end), moved
// with the highlight, and left on the last highlighted item whichever key
// ended the menu. frameKind is as for openWindow; paper the attribute of the
// interior. Returns 1 when the menu ended with any key but Esc, 0 for Esc;
// the key stays in lastKey. The menu saves nothing: the caller saves and
// restores the screen. The cursor is hidden while it runs.
//
// The list box shows at most 18 items; a longer list scrolls so that the
// highlight stays in view. Items and titles wider than 78 columns are cut.
int16_t pickList(int16_t& choice, int16_t frameKind, const char* title, const char* items,
                 uint8_t paper);
