// SDL2 keyboard events to BIOS key words (scan code << 8 | character), as
// INT 16h would report the same key on a US keyboard. Printable characters
// come from text input events, so the desktop's keyboard layout decides them;
// the key press itself gives the keys without a character and the Ctrl and
// Alt combinations.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <vector>

#include "platform/console.h"

// The key word of a key press, or false when the key gives no BIOS key
// (a lone modifier) or its character follows as text input.
bool biosKeyFromKeyPress(SDL_Keycode key, uint16_t modifiers, BiosKey& biosKeyWord);

// Appends the key words of UTF-8 `text`: ASCII with its key's scan code,
// other characters of code page 437 with scan code 0; the rest is dropped.
void biosKeysFromText(const char* text, std::vector<BiosKey>& keys);
