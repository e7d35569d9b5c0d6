// The headless console: scripted keys, the BIOS buffer's peek and read,
// the speaker ports turned into recorded tones.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/headless.h"

// Drives the console functions with a scripted key queue and checks what the headless side has
// recorded. A look at the queue leaves the key there, a read removes it, and a read of an empty
// queue answers Esc and is counted. Port writes and delays together make up a tone. This state is
// shared, so each test begins with headless::start().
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

TEST(HeadlessConsole, LooksWithoutWaitingNeverRunOutTheScript) {
    // A long job looks once per row: hundreds of plots' worth of looks.
    headless::start();
    BiosKey key = 0;
    int found = 0;
    for (int look = 0; look < 300000; ++look) found += biosKeyAvailable(key) ? 1 : 0;
    EXPECT_EQ(found, 0);
    EXPECT_EQ(headless::exhaustedReads(), 0);
    headless::pushKeyCode('x');
    EXPECT_EQ(biosReadKey() & 0xFF, 'x');
}

TEST(HeadlessConsole, BusyPollGuardTurnsEndlessLooksIntoEsc) {
    headless::start();
    headless::setBusyPollGuard(50);
    BiosKey key = 0;
    // Starts at 1 to count the look made in the loop condition, so the look that finds Esc is
    // number 50; the bound of 1000 ends the loop if the guard fails.
    int looks = 1;
    while (!biosKeyAvailable(key) && looks < 1000) ++looks;
    EXPECT_EQ(looks, 50);
    EXPECT_EQ(key & 0xFF, 27);
    EXPECT_EQ(headless::exhaustedReads(), 1);
    headless::start(); // and start puts the guard away again
    for (looks = 0; looks < 1000; ++looks) ASSERT_FALSE(biosKeyAvailable(key));
}

TEST(HeadlessConsole, SpeakerPortsBecomeATone) {
    headless::start();
    outportb(timerCommandPort, 0xB6);
    // The divisor goes out low byte first: 596 is 254h, so 54h and then 02h. The expected
    // frequency is 1193280 / 596, cut to 2002.
    outportb(timerCounter2Port, 596 & 0xFF);
    outportb(timerCounter2Port, 596 >> 8);
    outportb(speakerControlPort, inportb(speakerControlPort) | 0x03);
    delay(50);
    // Clearing the two bits ends the tone, so the 10 ms that follow are recorded as a delay but
    // not added to its length.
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
    // 80 × 25 cells of two bytes make 4000, so byte 3999 is the attribute of the last cell.
    textScreenMemory[3999] = 0x4F;
    static uint8_t saved[screenBytes];
    ASSERT_EQ(gettext(1, 1, 80, 25, saved), 1);
    textScreenMemory[0] = 'B';
    textScreenMemory[3999] = 0;
    ASSERT_EQ(puttext(1, 1, 80, 25, saved), 1);
    EXPECT_EQ(headless::characterAt(1, 1), 'A');
    EXPECT_EQ(headless::attributeAt(80, 25), 0x4F);
}
