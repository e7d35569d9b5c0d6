// The text interface's state in one record: the colour scheme of the screen
// writes, the keyboard's last key and history, and the last error told.
//
// The whole system reads and sets these under their own names
// (lastKey, attrNormal, currentPaper, ...), so each name stays a reference
// into tuiState: no user changes, the compiler reaches the field directly,
// and a test puts the whole module back to its start values with
// tuiState.reset(). The windows, the pick list and the critical-error prompt
// keep no state between calls.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct TuiState {
    // ColourScheme (screen.h): all zero until initVideo sets them.
    uint16_t videoSegment = 0;
    uint8_t isColour = 0;     // 1: screen writes wait for the retrace
    uint8_t currentPaper = 0; // attribute of the area last filled
    uint8_t attrNormal = 0;   // style letter N
    uint8_t attrBright = 0;   // style letter H
    uint8_t attrReverse = 0;  // style letter R, and messages
    uint8_t attrBlack = 0;
    uint8_t paperBlue = 0;
    uint8_t paperGreen = 0;
    uint8_t paperCyan = 0;
    uint8_t paperRed = 0;
    uint8_t paperMagenta = 0;
    uint8_t paperBrown = 0;
    uint8_t paperGrey = 0;
    uint8_t paperBlinkWhite = 0;

    // Keys (keyboard.h): the KeyCode last returned by getKey; callers set it
    // to 0 or 13 themselves.
    int16_t lastKey = 0;
    // KeyHistory: a ring of keyHistorySize keys, allocated by the first
    // getKey (empty before); the index of the latest key, -1 before the first.
    std::vector<int16_t> keyHistory;
    int16_t keyHistoryIndex = -1;

    // The text of the last errorMessage (lastErrorText), kept whole up to
    // this many bytes; no allocation, as errors are told from anywhere.
    std::array<char, 4352> lastError{}; // room for a path of any length the system takes

    // Back to the start values (the key history given back).
    void reset() { *this = TuiState{}; }
};

extern constinit TuiState tuiState;

inline constinit auto& videoSegment = tuiState.videoSegment;
inline constinit auto& isColour = tuiState.isColour;
inline constinit auto& currentPaper = tuiState.currentPaper;
inline constinit auto& attrNormal = tuiState.attrNormal;
inline constinit auto& attrBright = tuiState.attrBright;
inline constinit auto& attrReverse = tuiState.attrReverse;
inline constinit auto& attrBlack = tuiState.attrBlack;
inline constinit auto& paperBlue = tuiState.paperBlue;
inline constinit auto& paperGreen = tuiState.paperGreen;
inline constinit auto& paperCyan = tuiState.paperCyan;
inline constinit auto& paperRed = tuiState.paperRed;
inline constinit auto& paperMagenta = tuiState.paperMagenta;
inline constinit auto& paperBrown = tuiState.paperBrown;
inline constinit auto& paperGrey = tuiState.paperGrey;
inline constinit auto& paperBlinkWhite = tuiState.paperBlinkWhite;
inline constinit auto& lastKey = tuiState.lastKey;
inline constinit auto& keyHistory = tuiState.keyHistory;
inline constinit auto& keyHistoryIndex = tuiState.keyHistoryIndex;
