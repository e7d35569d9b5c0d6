// SDL2 bound at run time. The program links no libSDL2: sdl_runtime.cpp
// defines, under SDL's own names and signatures (those of <SDL2/SDL.h>), a
// forwarder for each SDL function the display window and the speaker call.
// The first call of any of them dlopen()s "libSDL2-2.0.so.0"; each forwarder
// looks its real function up once. Why: Debian's libSDL2 brings some fifty
// libraries (X11, Wayland, PulseAudio, D-Bus, systemd, codecs, crypto) that
// the loader would map and relocate at every start, about 9 MiB and a good
// part of a short run's time, while `mirl plot` and most setup-screen runs
// never open a window or a sound. Only the first window open or speaker
// open pays for them now.
//
// Without the library (or without one of its functions) a forwarder returns
// SDL's own failure value (-1, nullptr, 0, SDL_FALSE), so the display window
// falls back to the next display choice and the speaker to the bell, as
// when SDL itself fails. The call sites include <SDL2/SDL.h> and call SDL as
// usual; a new SDL function needs its forwarder here as well (the link
// fails without one).
#pragma once

// Whether libSDL2 has been loaded into the process (does not load it).
bool sdlLibraryLoaded();
