// The speaker as SDL2 audio; see sdl_speaker.h.
#include "platform/sdl/sdl_speaker.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr int sampleRate_hz = 48000;
constexpr int bufferSamples = 512; // about 10 ms: a 50 ms beep stays a beep

SDL_AudioDeviceID device = 0;
SquareWave wave; // touched by the audio thread under SDL's device lock
std::atomic<unsigned> wantedFrequency{0};

void audioCallback(void* /*user*/, Uint8* stream, int length) {
    wave.frequency = wantedFrequency.load(std::memory_order_relaxed);
    fillSquareWave(wave, reinterpret_cast<int16_t*>(stream),
                   length / static_cast<int>(sizeof(int16_t)));
}

// Keeps standard error away from the terminal while the audio back ends are
// probed (ALSA and friends like to print there).
struct QuietStandardError {
    int saved = -1;
    QuietStandardError() {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved = ::dup(STDERR_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStandardError() {
        if (saved < 0) return;
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
};

} // namespace

void fillSquareWave(SquareWave& w, int16_t* samples, int count) {
    if (w.frequency == 0 || w.sampleRate == 0) {
        for (int i = 0; i < count; ++i) samples[i] = 0;
        w.phase = 0;
        return;
    }
    // One period is sampleRate units of phase; phase advances by frequency
    // per sample, the first half of each period is high.
    const uint64_t period = w.sampleRate;
    for (int i = 0; i < count; ++i) {
        samples[i] =
            (w.phase % period) * 2 < period ? w.amplitude : static_cast<int16_t>(-w.amplitude);
        w.phase = (w.phase + w.frequency) % period;
    }
}

bool openSpeaker() {
    if (device != 0) return true;
    QuietStandardError quiet;
    // The console's own SIGINT/SIGTERM handlers end the program cleanly;
    // SDL's would only queue a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = sampleRate_hz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = bufferSamples;
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    wave = SquareWave{};
    wave.sampleRate = static_cast<unsigned>(have.freq);
    return true;
}

bool speakerIsAudio() {
    return device != 0;
}

void speakerOn(unsigned frequency) {
    if (device == 0) return;
    wantedFrequency.store(frequency, std::memory_order_relaxed);
    SDL_PauseAudioDevice(device, 0);
}

void speakerOff() {
    if (device == 0) return;
    wantedFrequency.store(0, std::memory_order_relaxed);
    SDL_PauseAudioDevice(device, 1);
}

void closeSpeaker() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
