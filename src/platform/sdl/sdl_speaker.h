// The PC speaker on today's machines: a square wave through SDL2 audio when
// an audio device opens, else the terminal bell, once per tone. The terminal
// back end opens it at the first tone, so that SDL is loaded only by a run
// that sounds one.
//
// Only SDL's audio subsystem is touched (SDL_InitSubSystem / QuitSubSystem):
// the display window uses SDL video in the same process, so SDL_Quit is
// never called here.
#pragma once

#include <cstdint>

// The square wave's samples: `count` signed 16-bit samples of `frequency`
// hertz at `sampleRate`, continuing from `phase` (in samples times
// frequency, kept between calls so that buffers join without a click).
// A frequency of 0 gives silence.
struct SquareWave {
    unsigned frequency = 0;
    unsigned sampleRate = 48000;
    int16_t amplitude = 4000;
    uint64_t phase = 0;
};
void fillSquareWave(SquareWave& wave, int16_t* samples, int count);

// Opens the audio device; false when there is none (the bell serves then).
// Whatever SDL or the sound libraries print while trying goes nowhere, so
// it cannot land on the text screen.
bool openSpeaker();
bool speakerIsAudio();
void speakerOn(unsigned frequency);
void speakerOff();
void closeSpeaker();
