// The display window over SDL2 video: the display drivers' frame buffer shown
// in a window of the mode's size, scaled by a whole factor to suit the
// desktop, refreshed while the console polls for keys; keys typed into the
// window reach the console as BIOS key words.
#pragma once

#include <cstdint>
#include <vector>

// Whether a display server answers: SDL's video started on the driver of
// the server DISPLAY or WAYLAND_DISPLAY names (x11, wayland), and running
// on it, or on the driver the user names in SDL_VIDEODRIVER. A named
// server nobody serves is none: SDL's offscreen fall-back and KMS/DRM under
// the terminal are no windows. The video stays started when it answers.
// Where the environment names neither a server nor a driver, the answer is
// no without a call of SDL (libSDL2 stays unloaded).
bool displayServerReachable();

// Makes the SDL2 window the one the display drivers open (setDisplayWindow).
void useDisplayWindows();

// The whole factor a mode of width x height is enlarged by on a desktop of
// desktopWidth x desktopHeight: the largest that keeps the window within nine
// tenths of the desktop each way, at least 1.
int displayScaleFactor(int desktopWidth, int desktopHeight, int width, int height);

// What the open window shows now, as 0xRRGGBB row by row at its scaled size
// (read back from the window's surface). False when no window is open.
bool readShownPicture(std::vector<uint32_t>& pixels, int& width, int& height);
