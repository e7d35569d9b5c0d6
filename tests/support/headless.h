// Test control of the headless console: a scripted key queue, the screen
// memory as text, the tones and delays the program asked for. Nothing sleeps
// and nothing reaches a terminal. The console's seam for it is
// setConsoleBackend (platform/console/backend.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace headless {

// Makes the headless back end current and forgets keys, tones and delays.
// Screen memory and the cursor are cleared to blanks in attribute 07h.
void start();

// Queues a key. `afterPolls`: the key stays invisible to that many looks
// without waiting (keyWaiting); a read that waits takes it at once.
void pushKey(BiosKey key, int afterPolls = 0);
// Queues a system KeyCode (a character 1..255, or minus a scan code).
void pushKeyCode(int16_t keyCode, int afterPolls = 0);
// Queues each character of `text` as a key.
void typeText(std::string_view text);
std::size_t pendingKeys();
// Reads that waited and found the script empty; each got Esc. After 1000
// the test is stuck in a loop and the process aborts with a message.
int exhaustedReads();
// For code that polls without waiting until a key comes: after `looks`
// empty looks in a row such a look counts as a read too (and gets Esc).
// 0 (what start sets): looks without waiting never do, so a long job that
// looks once per row runs to its end however long it is.
void setBusyPollGuard(int looks);

struct Tone {
    unsigned frequency;
    unsigned duration_ms; // the delays that passed while it sounded
};
const std::vector<Tone>& tones();
const std::vector<unsigned>& delays();
// The screen's characters (80 x 25, row by row) at the moment each scripted
// key was taken: what the user saw when pressing it.
const std::vector<std::string>& screensAtKeys();
// Row `row` (1-based) of the screen seen at scripted key `key` (0-based);
// empty when fewer keys were taken.
std::string screenRowAtKey(std::size_t key, int row);
// Runs `action` when scripted key `key` (0-based) is taken, before the
// program sees it: a test's way to change the world between two keys.
void atKey(std::size_t key, std::function<void()> action);
void clearRecords();

// The video facts the next initVideo sees.
void setVideoMode(uint8_t mode);
void setVideoState(bool supported, uint8_t activeDisplay);

// Screen memory, 1-based column and row.
uint8_t characterAt(int column, int row);
uint8_t attributeAt(int column, int row);
// The 80 characters of a row as bytes (no trimming).
std::string rowText(int row);
// `length` characters from (column, row).
std::string textAt(int column, int row, int length);

} // namespace headless
