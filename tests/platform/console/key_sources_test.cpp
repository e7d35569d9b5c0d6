// The console's wait on its key sources: sources with a descriptor are
// slept on together in one poll() and only looked at when it wakes; keys
// come one at a time, whichever source has them.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <thread>

#include "platform/console/backend.h"

namespace {

// A source whose keys arrive as bytes on a pipe (a character each).
struct PipeSource final : KeySource {
    int ends[2] = {-1, -1};
    int looks = 0;
    PipeSource() { EXPECT_EQ(pipe(ends), 0); }
    ~PipeSource() override {
        close(ends[0]);
        close(ends[1]);
    }
    void send(char ch) const { ASSERT_EQ(write(ends[1], &ch, 1), 1); }
    int waitDescriptor() override { return ends[0]; }
    bool pollKey(int timeout_ms, BiosKey& key) override {
        EXPECT_EQ(timeout_ms, 0) << "a source with a descriptor is only looked at";
        ++looks;
        pollfd ready{ends[0], POLLIN, 0};
        if (::poll(&ready, 1, 0) != 1) return false;
        char ch = 0;
        if (read(ends[0], &ch, 1) != 1) return false;
        key = biosKey(0, static_cast<uint8_t>(ch));
        return true;
    }
};

// A back end whose keys come by a pipe too.
struct PipeBackend final : ConsoleBackend {
    PipeSource keys;
    int waitDescriptor() override { return keys.waitDescriptor(); }
    bool pollKey(int timeout_ms, BiosKey& key) override { return keys.pollKey(timeout_ms, key); }
};

class KeySources : public ::testing::Test {
  protected:
    void SetUp() override {
        setConsoleBackend(&backend);
        addKeySource(&window);
    }
    void TearDown() override {
        removeKeySource(&window);
        setConsoleBackend(nullptr);
    }
    PipeBackend backend;
    PipeSource window;
};

TEST_F(KeySources, AKeyFromEitherSourceEndsTheWaitAndTheWaitSleeps) {
    for (PipeSource* source : {&backend.keys, &window}) {
        backend.keys.looks = window.looks = 0;
        std::thread typist([source] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            source->send('k');
        });
        const auto start = std::chrono::steady_clock::now();
        const BiosKey key = biosReadKey();
        const auto waited = std::chrono::steady_clock::now() - start;
        typist.join();
        EXPECT_EQ(key & 0xFF, 'k');
        EXPECT_GE(waited, std::chrono::milliseconds(100));
        // A look before the sleep and one after the wake, not a poll loop.
        EXPECT_LE(backend.keys.looks, 3);
        EXPECT_LE(window.looks, 3);
    }
}

TEST_F(KeySources, TimeoutEndsAnEmptyWaitAfterOneSleep) {
    const auto start = std::chrono::steady_clock::now();
    waitForKeyOrTimeout(120);
    const auto waited = std::chrono::steady_clock::now() - start;
    BiosKey key = 0;
    EXPECT_GE(waited, std::chrono::milliseconds(110));
    EXPECT_LE(window.looks, 3);
    EXPECT_FALSE(biosKeyAvailable(key));
}

TEST_F(KeySources, KeysComeOneAtATimeFromEverySource) {
    window.send('a');
    backend.keys.send('b');
    window.send('c');
    std::deque<uint8_t> got;
    for (int i = 0; i < 3; ++i) got.push_back(static_cast<uint8_t>(biosReadKey() & 0xFF));
    // Each read takes one key; the window's are looked at first.
    EXPECT_EQ(got, (std::deque<uint8_t>{'a', 'c', 'b'}));
    BiosKey key = 0;
    EXPECT_FALSE(biosKeyAvailable(key));
}

TEST_F(KeySources, ARemovedSourceIsNoLongerLookedAt) {
    removeKeySource(&window);
    window.send('w');
    backend.keys.send('t');
    EXPECT_EQ(biosReadKey() & 0xFF, 't');
    window.looks = 0;
    waitForKeyOrTimeout(20);
    EXPECT_EQ(window.looks, 0);
}

} // namespace
