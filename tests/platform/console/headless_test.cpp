// The headless console: scripted keys, the BIOS buffer's peek and read,
// the speaker ports turned into recorded tones.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/headless.h"

TEST(HeadlessConsole, PeekLeavesTheKeyQueuedAndReadTakesIt) {
    headless::start();
    headless::pushKey(biosKey(0x3B, 0)); // F1
    BiosKey key = 0;
    ASSERT_TRUE(biosKeyAvailable(key));
    EXPECT_EQ(key, biosKey(0x3B, 0));
    ASSERT_TRUE(biosKeyAvailable(key));
    EXPECT_EQ(biosReadKey(), biosKey(0x3B, 0));
    EXPECT_FALSE(biosKeyAvailable(key));
}

TEST(HeadlessConsole, HiddenKeyAppearsAfterItsPolls) {
    headless::start();
    headless::pushKeyCode(27, 2);
    BiosKey key = 0;
    EXPECT_FALSE(biosKeyAvailable(key));
    EXPECT_FALSE(biosKeyAvailable(key));
    EXPECT_TRUE(biosKeyAvailable(key));
    EXPECT_EQ(key & 0xFF, 27);
}

TEST(HeadlessConsole, EmptyScriptAnswersEscAndCountsIt) {
    headless::start();
    EXPECT_EQ(biosReadKey() & 0xFF, 27);
    EXPECT_EQ(headless::exhaustedReads(), 1);
}

TEST(HeadlessConsole, SpeakerPortsBecomeATone) {
    headless::start();
    outportb(timerCommandPort, 0xB6);
    outportb(timerCounter2Port, 596 & 0xFF);
    outportb(timerCounter2Port, 596 >> 8);
    outportb(speakerControlPort, inportb(speakerControlPort) | 0x03);
    delay(50);
    outportb(speakerControlPort, inportb(speakerControlPort) & ~0x03);
    delay(10);
    ASSERT_EQ(headless::tones().size(), 1u);
    EXPECT_EQ(headless::tones()[0].frequency, 1193280u / 596);
    EXPECT_EQ(headless::tones()[0].duration_ms, 50u);
    EXPECT_EQ(headless::delays(), (std::vector<unsigned>{50, 10}));
}

TEST(HeadlessConsole, WholeScreenCopyRoundTrips) {
    headless::start();
    textScreenMemory[0] = 'A';
    textScreenMemory[3999] = 0x4F;
    static uint8_t saved[screenBytes];
    ASSERT_EQ(gettext(1, 1, 80, 25, saved), 1);
    textScreenMemory[0] = 'B';
    textScreenMemory[3999] = 0;
    ASSERT_EQ(puttext(1, 1, 80, 25, saved), 1);
    EXPECT_EQ(headless::characterAt(1, 1), 'A');
    EXPECT_EQ(headless::attributeAt(80, 25), 0x4F);
}
