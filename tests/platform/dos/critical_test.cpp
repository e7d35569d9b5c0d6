// Critical errors: which failures ask the handler, and what its answers do
// to the call that failed.
#include <cerrno>
#include <vector>

#include "dos_fixture.h"
#include "platform/dos/critical.h"
#include "support/headless.h"

namespace {

// A handler that answers from a script and records the codes it was given.
struct Script {
    std::vector<int> answers; // 0 ignore, 1 retry, 2 abort, -1 hardretn
    // One entry for each call of the handler, so its length also says which answer comes next;
    // emptying it starts the script again from the first answer.
    std::vector<int> codes;
};
// At file scope because the handler is a plain function with nowhere to carry state. SetUp empties
// it, or the codes of one test would run on into the next.
Script script;

int scriptedHandler(int code, int, int, int) {
    script.codes.push_back(code);
    const std::size_t turn = script.codes.size() - 1;
    // A script that has run out answers 0, ignore. A fault that stays set therefore ends in a
    // failed call and not in endless retries.
    const int answer = turn < script.answers.size() ? script.answers[turn] : 0;
    if (answer == -1) {
        dos::hardretn(code);
        return 1; // hardretn wins whatever is returned
    }
    return answer;
}

class CriticalTest : public DosTest {
  protected:
    void SetUp() override {
        // The base SetUp takes the handler away, so it has to run before harderr puts
        // scriptedHandler in.
        DosTest::SetUp();
        script = {};
        dos::harderr(scriptedHandler);
        writeFile("picture.pcx", "PCXDATA");
    }
};

struct CodeCase {
    int error;
    bool writing;
    // The code handed to the handler, or -1 where the error goes straight back to the caller and
    // nothing is asked.
    int code;
};

TEST(CriticalCodes, FollowWhatDosWouldHaveAsked) {
    // Direction matters for some errors: EIO is 10 when writing and 11 when reading. The four rows
    // with -1 are ordinary failures such as a missing file.
    const CodeCase cases[] = {
        {EROFS, true, 0},    {ENOMEDIUM, false, 2}, {ENXIO, true, 2},   {ENODEV, false, 2},
        {EIO, true, 10},     {EIO, false, 11},      {ENOSPC, true, 10}, {EDQUOT, true, 10},
        {ENOENT, false, -1}, {EACCES, true, -1},    {EISDIR, true, -1}, {ENOTDIR, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::criticalCodeFor(c.error, c.writing), c.code)
            << c.error << (c.writing ? " writing" : " reading");
}

TEST_F(CriticalTest, RetryRepeatsTheOperationUntilItSucceeds) {
    script.answers = {1, 1};
    // Two failures against two retries: the third attempt opens the file, and the codes show
    // exactly two questions. The fault is named in capitals and still meets the lower-case name.
    dos::injectFault(dos::Operation::open, "PICTURE.PCX", ENOMEDIUM, 2);
    FILE* file = dos::fopen("picture.pcx", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(script.codes, (std::vector<int>{2, 2}));

    // A fresh script with empty codes, so the read's question is turn 0 again and takes the answer
    // 1. The file opened above is still in use.
    script = {{1}, {}};
    dos::injectFault(dos::Operation::read, "picture.pcx", EIO);
    char buffer[8] = {};
    EXPECT_EQ(dos::fread(buffer, 1, 7, file), 7u);
    EXPECT_STREQ(buffer, "PCXDATA");
    EXPECT_EQ(script.codes, (std::vector<int>{11}));
    dos::fclose(file);
}

TEST_F(CriticalTest, IgnoreAndHardretnFailTheCall) {
    // For -1 the handler returns 1 after hardretn. Were that taken as a retry, the second attempt
    // would find the fault used up and open the file.
    for (int answer : {0, -1}) {
        script = {{answer}, {}};
        dos::injectFault(dos::Operation::open, "picture.pcx", EIO);
        errno = 0;
        EXPECT_EQ(dos::fopen("picture.pcx", "rb"), nullptr) << answer;
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(script.codes, (std::vector<int>{11}));
    }
}

TEST_F(CriticalTest, EachOperationReportsItsOwnCode) {
    FILE* out = dos::fopen("out.raw", "wb");
    ASSERT_NE(out, nullptr);
    // No answers are scripted in this test, so each question is ignored and each failed call
    // reports its own failure. The codes pile up in one list, checked at the end.
    dos::injectFault(dos::Operation::write, "OUT.RAW", ENOSPC);
    EXPECT_EQ(dos::fwrite("abcd", 2, 2, out), 0u); // ignored: the write failed
    dos::fclose(out);
    EXPECT_EQ(readFile("out.raw"), "");

    dos::injectFault(dos::Operation::open, "NEW.RAW", EROFS);
    EXPECT_EQ(dos::fopen("NEW.RAW", "wb"), nullptr);

    FILE* in = dos::fopen("picture.pcx", "rb");
    dos::injectFault(dos::Operation::read, "picture.pcx", EIO);
    EXPECT_EQ(dos::fgetc(in), EOF);
    EXPECT_EQ(dos::fgetc(in), 'P'); // the failure was once only
    dos::fclose(in);

    dos::injectFault(dos::Operation::unlink, "picture.pcx", EROFS);
    // The ignored unlink must leave the file in place, since the searches below look for it.
    EXPECT_EQ(dos::unlink("picture.pcx"), -1);
    EXPECT_TRUE(std::filesystem::exists("picture.pcx"));

    dos::ffblk block;
    dos::injectFault(dos::Operation::findfirst, "*.PCX", ENOMEDIUM);
    EXPECT_NE(dos::findfirst("*.PCX", &block, 0), 0);
    // The fault was spent on the call before, so this search succeeds and fills the block that
    // findnext goes on from.
    ASSERT_EQ(dos::findfirst("*.PCX", &block, 0), 0);
    dos::injectFault(dos::Operation::findnext, "*.PCX", EIO);
    EXPECT_NE(dos::findnext(&block), 0);

    EXPECT_EQ(script.codes, (std::vector<int>{10, 0, 11, 0, 2, 11}));
}

TEST_F(CriticalTest, ARetriedWriteLosesNothing) {
    script.answers = {1};
    FILE* out = dos::fopen("out.raw", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(dos::fwrite("head", 1, 4, out), 4u);
    // Set after "head" is written, so only the second write fails and is retried. The file must
    // hold each part once, neither short nor doubled.
    dos::injectFault(dos::Operation::write, "out.raw", EIO);
    EXPECT_EQ(dos::fwrite("tail", 1, 4, out), 4u);
    dos::fclose(out);
    EXPECT_EQ(readFile("out.raw"), "headtail");
    EXPECT_EQ(script.codes, (std::vector<int>{10}));
}

TEST_F(CriticalTest, OrdinaryFailuresAndOtherNamesDoNotAsk) {
    dos::injectFault(dos::Operation::open, "picture.pcx", EACCES);
    EXPECT_EQ(dos::fopen("picture.pcx", "rb"), nullptr);
    dos::injectFault(dos::Operation::open, "other.pcx", EIO, -1);
    FILE* file = dos::fopen("PICTURE.PCX", "rb");
    EXPECT_NE(file, nullptr);
    dos::fclose(file);
    EXPECT_TRUE(script.codes.empty());
}

TEST_F(CriticalTest, AFailureForEveryCallAsksEachTime) {
    script.answers = {1, 1, 1, 0};
    // A null name stands for every file and -1 for every call. Three retries and one ignore make
    // four attempts, hence four codes and four fired faults.
    dos::injectFault(dos::Operation::open, nullptr, ENXIO, -1);
    EXPECT_EQ(dos::fopen("picture.pcx", "rb"), nullptr);
    EXPECT_EQ(script.codes, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(dos::firedFaults(), 4);
}

TEST_F(CriticalTest, WithoutAHandlerTheCallFails) {
    dos::harderr(nullptr);
    dos::injectFault(dos::Operation::open, "picture.pcx", EIO);
    EXPECT_EQ(dos::fopen("picture.pcx", "rb"), nullptr);
    EXPECT_EQ(dos::criticalError(2), 0);
}

TEST_F(CriticalTest, AFailureInsideTheHandlerDoesNotAskAgain) {
    // Static because a lambda passed as a plain function pointer can't capture locals; set again
    // on each run, as statics outlive the test.
    static int depth = 0;
    depth = 0;
    static bool innerOpened = true;
    dos::harderr([](int, int, int, int) {
        ++depth;
        // The outer open has used up its fault, so the inner one needs another. Asking about it
        // would enter the handler again and take depth past 1.
        dos::injectFault(dos::Operation::open, "picture.pcx", EIO);
        innerOpened = dos::fopen("picture.pcx", "rb") != nullptr;
        return 0;
    });
    dos::injectFault(dos::Operation::open, "picture.pcx", EIO);
    EXPECT_EQ(dos::fopen("picture.pcx", "rb"), nullptr);
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(innerOpened);
}

TEST_F(CriticalTest, AFullDeviceIsAWriteFault) {
    script.answers = {1, 0};
    // Linux fails every write to this device with ENOSPC, so no injected fault is needed. The
    // retry meets the same error, which gives the second 10.
    FILE* full = dos::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(dos::fwrite("page", 1, 4, full), 0u);
    EXPECT_EQ(script.codes, (std::vector<int>{10, 10}));
    dos::fclose(full);
}

TEST_F(CriticalTest, ThePrinterPortIsOffLineWhateverTheErrno) {
    FILE* port = dos::fopen("/dev/full", "wb");
    ASSERT_NE(port, nullptr);
    // By its errno the full device would give code 10, as in the test above; the mark makes it 9,
    // and the same for the injected EPIPE.
    dos::markPrinterPort(port);
    EXPECT_EQ(dos::fwrite("page", 1, 4, port), 0u);
    dos::injectFault(dos::Operation::write, "/dev/full", EPIPE);
    EXPECT_EQ(dos::fwrite("page", 1, 4, port), 0u);
    EXPECT_EQ(script.codes, (std::vector<int>{9, 9}));
    dos::fclose(port);
}

TEST_F(CriticalTest, TheDriversAskDirectlyForThePrinter) {
    // The third answer goes through hardretn, so criticalError gives 0 although the handler itself
    // returns 1.
    script.answers = {1, 0, -1};
    EXPECT_EQ(dos::criticalError(9), 1);
    EXPECT_EQ(dos::criticalError(9), 0);
    EXPECT_EQ(dos::criticalError(9), 0);
    EXPECT_EQ(script.codes, (std::vector<int>{9, 9, 9}));
}

using CriticalDeathTest = CriticalTest;

TEST_F(CriticalDeathTest, AbortEndsTheProgram) {
    // The pattern wants an empty error stream: had fopen returned after the abort, "still running"
    // would be there and the status would not match either.
    EXPECT_EXIT(
        {
            headless::start();
            script.answers = {2};
            dos::injectFault(dos::Operation::open, "picture.pcx", EIO);
            dos::fopen("picture.pcx", "rb");
            std::fprintf(stderr, "still running\n");
        },
        ::testing::ExitedWithCode(dos::criticalAbortStatus), "^$");
}

} // namespace
