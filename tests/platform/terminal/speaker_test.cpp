// The speaker's square wave, and the choice between audio and the bell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_speaker.h"
#include "platform/terminal/terminal_backend.h"
#include "pty_fixture.h"

namespace {

// The number of sign changes in the samples: two per period.
int edges(const std::vector<int16_t>& samples) {
    int count = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if ((samples[i] > 0) != (samples[i - 1] > 0)) ++count;
    return count;
}

TEST(SquareWave, FrequencyAndLevels) {
    struct Case {
        unsigned frequency;
        int edgesPerSecond;
    };
    // The system's two tones, and a low and a high one.
    for (const Case& c : {Case{2000, 4000}, Case{100, 200}, Case{19, 38}, Case{12000, 24000}}) {
        SquareWave wave;
        wave.frequency = c.frequency;
        wave.sampleRate = 48000;
        std::vector<int16_t> second(48000);
        fillSquareWave(wave, second.data(), static_cast<int>(second.size()));
        EXPECT_NEAR(edges(second), c.edgesPerSecond, 1) << c.frequency;
        for (int16_t sample : second)
            EXPECT_TRUE(sample == wave.amplitude || sample == -wave.amplitude);
    }
}

TEST(SquareWave, BuffersJoinWithoutABreak) {
    SquareWave whole, pieces;
    whole.frequency = pieces.frequency = 2000;
    std::vector<int16_t> a(4800), b(4800);
    fillSquareWave(whole, a.data(), 4800);
    for (int offset = 0; offset < 4800; offset += 480)
        fillSquareWave(pieces, b.data() + offset, 480);
    EXPECT_EQ(a, b);
}

TEST(SquareWave, FrequencyZeroIsSilence) {
    SquareWave wave;
    std::vector<int16_t> samples(512, 1);
    fillSquareWave(wave, samples.data(), 512);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
}

TEST(Speaker, AnAudioDeviceTakesTheToneInsteadOfTheBell) {
    // SDL's dummy driver stands for a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Pty pty;
    ASSERT_TRUE(pty.open(80, 25));
    TerminalBackend terminal;
    TerminalOptions options;
    options.terminalType = "tmux-256color";
    ASSERT_TRUE(terminal.open(pty.slave, pty.slave, options));
    // The device waits for the first tone.
    EXPECT_FALSE(speakerIsAudio());
    pty.written();
    terminal.toneOn(2000);
    EXPECT_TRUE(speakerIsAudio());
    terminal.sleep(20);
    terminal.toneOff();
    const std::string out = pty.written();
    EXPECT_EQ(out.find('\a'), std::string::npos);
    terminal.shutdown();
    EXPECT_FALSE(speakerIsAudio());
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
