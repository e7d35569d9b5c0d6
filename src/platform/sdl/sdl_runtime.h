// SDL2 bound at run time. The program links no libSDL2: sdl_runtime.cpp
// defines, under SDL's own names and signatures (those of <SDL2/SDL.h>), a
// forwarder for each SDL function the display window, the speaker and their
// tests call, and no others. The first call of any of them dlopen()s
// "libSDL2-2.0.so.0" and looks every one of those functions up at once.
// Why: Debian's libSDL2 brings some fifty libraries (X11, Wayland,
// PulseAudio, D-Bus, systemd, codecs, crypto) that the loader would map and
// relocate at every start, about 9 MiB and a good part of a short run's
// time, while `mirl plot` and most setup-screen runs never open a window or
// sound a tone. Only the first window (or the display choice's look for a
// display server) and the first tone pay for them now.
//
// The binding holds or fails as a whole: without the library, or when one
// of its functions is missing, every forwarder returns SDL's own failure
// value (-1, nullptr, 0, SDL_FALSE) and SDL_GetError gives the loader's
// text (dlerror), so the display window falls back to the next display
// choice and the speaker to the bell, as when SDL itself fails. The call
// sites include <SDL2/SDL.h> and call SDL as usual; a new SDL function needs
// its line in the binding's list and its forwarder here (the link fails
// without one).
#pragma once
