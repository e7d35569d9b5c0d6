// The printer port and the ways a job ends: where MIRL_LPT1 sends it, what
// a planted link or an unopenable port does, the critical error of a port
// that stops taking data, and abandoning a page with "bgican.$$$" or Esc.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>

#include "platform/console/backend.h"
#include "platform/dos/dos_files.h"
#include "printer_fixture.h"

namespace printertest {
namespace {

namespace fs = std::filesystem;
using printers::JobOutcome;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class PrinterPort : public PrinterTest {
  protected:
    // The character of the key waiting, or -1.
    static int waitingCharacter() {
        BiosKey key = 0;
        return biosKeyAvailable(key) ? key & 0xFF : -1;
    }
    // One HP LaserJet page at 75 dpi with the test picture; the bytes sent.
    std::uint64_t printPage(bool island = false) {
        EXPECT_EQ(openPrinter("HPLJ2", printerModeFlag), grOk);
        drawTestPicture(island);
        closegraph();
        return driver("HPLJ2").lastBytesSent();
    }
    // A page large enough (well over a pipe's 64 KiB) to fill any pipe.
    void openLargePage() {
        ASSERT_EQ(openPrinter("PSBGI", printerModeFlag), grOk);
        drawTestPicture(false);
    }
    std::vector<std::string> namesInDirectory(const std::string& where) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PrinterPort, DefaultPortIsLpt1PrnReplacedByEachJob) {
    const std::uint64_t first = printPage(false);
    ASSERT_TRUE(printedExists());
    EXPECT_EQ(printed().size(), first);
    const std::uint64_t second = printPage(true);
    ASSERT_NE(first, second);
    EXPECT_EQ(printed().size(), second) << "the second job replaces the first";
    EXPECT_EQ(namesInDirectory(directory), std::vector<std::string>{"LPT1.PRN"});
}

TEST_F(PrinterPort, PathPortGetsTheJobAndNothingIsLeftBeside) {
    fs::create_directory(directory + "/spool");
    port.set(directory + "/spool/job.prn");
    const std::uint64_t sent = printPage();
    EXPECT_EQ(readWholeFile(directory + "/spool/job.prn").size(), sent);
    EXPECT_FALSE(printedExists());
    EXPECT_EQ(namesInDirectory(directory + "/spool"), std::vector<std::string>{"job.prn"});
}

TEST_F(PrinterPort, NewFileHasTheUsualPermissions) {
    const mode_t mask = umask(022);
    printPage();
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat("LPT1.PRN", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(PrinterPort, CommandPortGetsTheJobOnItsInput) {
    port.set("|cat > piped.prn");
    const std::uint64_t sent = printPage();
    EXPECT_EQ(driver("HPLJ2").lastOutcome(), JobOutcome::printed);
    EXPECT_EQ(readWholeFile(directory + "/piped.prn").size(), sent);
    EXPECT_FALSE(printedExists());
}

TEST_F(PrinterPort, CommandThatFailsFailsTheJob) {
    port.set("|cat > /dev/null; exit 3");
    printPage();
    EXPECT_EQ(driver("HPLJ2").lastOutcome(), JobOutcome::failed);
    EXPECT_EQ(graphresult(), grIOerror);
}

TEST_F(PrinterPort, PlantedLinkIsReplacedNotFollowed) {
    const std::string victim = directory + "/victim.txt";
    writeFile(victim, "keep me");
    fs::create_symlink(victim, directory + "/LPT1.PRN");
    const std::uint64_t sent = printPage();
    EXPECT_EQ(readWholeFile(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(directory + "/LPT1.PRN"));
    EXPECT_EQ(printed().size(), sent);
}

TEST_F(PrinterPort, DanglingLinkIsReplacedNotFollowed) {
    fs::create_symlink(directory + "/created-through-link", directory + "/LPT1.PRN");
    printPage();
    EXPECT_FALSE(fs::exists(directory + "/created-through-link"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory + "/LPT1.PRN")));
}

TEST_F(PrinterPort, UnopenablePortFailsInitgraph) {
    const std::string unopenable[] = {directory + "/no-such-directory/job.prn", directory};
    for (const std::string& path : unopenable) {
        port.set(path);
        int number = driverNumber("EP9PIN"), mode = printerModeFlag;
        initgraph(&number, &mode, "");
        EXPECT_EQ(graphresult(), grIOerror) << path;
        EXPECT_EQ(number, grIOerror) << path;
        EXPECT_EQ(getmaxx(), 0) << "nothing is open";
    }
    EXPECT_EQ(namesInDirectory(directory), std::vector<std::string>{});
}

// The critical-error handler sees code 9; its answers in turn.
std::vector<int> handlerCodes;
std::vector<int> handlerAnswers;
int answeringHandler(int code, int, int, int) {
    handlerCodes.push_back(code);
    const int answer = handlerAnswers.empty() ? 0 : handlerAnswers.front();
    if (!handlerAnswers.empty()) handlerAnswers.erase(handlerAnswers.begin());
    return answer;
}

TEST_F(PrinterPort, FullDeviceIsPrinterOffLineRetriedThenFailed) {
    port.set("/dev/full");
    handlerCodes.clear();
    handlerAnswers = {1, 1, 0}; // retry, retry, ignore
    dos::harderr(answeringHandler);
    printPage();
    dos::harderr(nullptr);
    EXPECT_EQ(handlerCodes, (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(driver("HPLJ2").lastOutcome(), JobOutcome::failed);
    EXPECT_EQ(graphresult(), grIOerror);
}

TEST_F(PrinterPort, CommandThatStopsReadingFailsWithoutEndingTheProgram) {
    port.set("|true");
    openLargePage();
    closegraph(); // SIGPIPE would end the test program here
    EXPECT_EQ(driver("PSBGI").lastOutcome(), JobOutcome::failed);
    EXPECT_EQ(graphresult(), grIOerror);
}

// ---- A port that stops taking data ----------------------------------------

// A named pipe with a reader that never reads (or goes away): the port
// fills up, then takes nothing. The stall limit is short; an alarm ends a
// test whose write blocks for good.
class StalledPort : public PrinterPort {
  protected:
    void SetUp() override {
        PrinterPort::SetUp();
        alarm(60);
        printers::setPortStallLimitForTests(std::chrono::milliseconds(200));
        handlerCodes.clear();
        handlerAnswers.clear();
        dos::harderr(answeringHandler);
    }
    void TearDown() override {
        dos::harderr(nullptr);
        printers::setPortStallLimitForTests({});
        if (reader >= 0) close(reader);
        alarm(0);
        PrinterPort::TearDown();
    }
    // The pipe is the port; its reader is open and reads nothing.
    void useStuckPipe() {
        const std::string pipe = directory + "/printer.fifo";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        port.set(pipe);
    }
    int reader = -1;
};

// What the handler does before it answers, in turn.
std::vector<std::function<void()>> handlerActions;
int actingHandler(int code, int, int, int) {
    handlerCodes.push_back(code);
    if (!handlerActions.empty()) {
        handlerActions.front()();
        handlerActions.erase(handlerActions.begin());
    }
    return 1; // retry
}

// A named pipe nobody reads is a printer off line, asked about at once
// without waiting in the open: Ignore fails the open, Retry once a reader
// is there opens the port.
TEST_F(PrinterPort, NamedPipeNobodyReadsIsPrinterOffLineUntilAReaderComes) {
    const std::string pipe = directory + "/printer.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    port.set(pipe);
    handlerCodes.clear();
    handlerAnswers = {0};
    dos::harderr(answeringHandler);
    EXPECT_EQ(openPrinter("HPLJ2", printerModeFlag), grIOerror);
    EXPECT_EQ(handlerCodes, std::vector<int>{9});

    int reader = -1;
    handlerCodes.clear();
    handlerActions = {[&] { reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK); }};
    dos::harderr(actingHandler);
    EXPECT_EQ(openPrinter("HPLJ2", printerModeFlag), grOk);
    dos::harderr(nullptr);
    EXPECT_EQ(handlerCodes, std::vector<int>{9});
    writeFile(directory + "/bgican.$$$", "\xFF"); // the page abandoned
    closegraph();
    fs::remove(directory + "/bgican.$$$");
    if (reader >= 0) close(reader);
}

TEST_F(StalledPort, PortThatTakesNothingIsPrinterOffLineRetriedThenFailed) {
    useStuckPipe();
    handlerAnswers = {1, 0}; // retry: the port is waited for again; ignore
    openLargePage();
    closegraph();
    EXPECT_EQ(handlerCodes, (std::vector<int>{9, 9}));
    EXPECT_EQ(driver("PSBGI").lastOutcome(), JobOutcome::failed);
    EXPECT_EQ(graphresult(), grIOerror);
}

// A parallel printer device says writable to poll while the printer is
// busy and refuses every write: the port stands in for it with /dev/null
// (always writable) whose writes all find the printer busy.
int refusedWrites = 0;
ssize_t busyPrinterWrite(int, const void*, std::size_t) {
    ++refusedWrites;
    errno = EAGAIN;
    return -1;
}

TEST_F(StalledPort, BusyDeviceThatSaysWritableIsTriedAtIntervalsThenOffLine) {
    port.set("/dev/null");
    refusedWrites = 0;
    printers::setPortWriteForTests(busyPrinterWrite);
    openLargePage();
    closegraph(); // the handler's first answer: fail
    printers::setPortWriteForTests(nullptr);
    EXPECT_EQ(handlerCodes, std::vector<int>{9});
    EXPECT_EQ(driver("PSBGI").lastOutcome(), JobOutcome::failed);
    EXPECT_EQ(graphresult(), grIOerror);
    // Over the 200 ms stall, one try every 10 ms at the most (and the first).
    EXPECT_GE(refusedWrites, 2);
    EXPECT_LE(refusedWrites, 200 / 10 + 2);
}

TEST_F(StalledPort, ReaderThatGoesAwayIsPrinterOffLine) {
    useStuckPipe();
    handlerAnswers = {1, 0};
    openLargePage();
    close(reader); // the write fails with EPIPE (SIGPIPE is ignored)
    reader = -1;
    closegraph();
    EXPECT_EQ(handlerCodes, (std::vector<int>{9, 9}));
    EXPECT_EQ(driver("PSBGI").lastOutcome(), JobOutcome::failed);
    EXPECT_EQ(graphresult(), grIOerror);
}

// Esc or "bgican.$$$" while the job waits for the port (they come during
// the first off-line prompt, answered with retry) abandon the page.
TEST_F(StalledPort, EscOrCancelFileWhileThePortTakesNothingAbandonsThePage) {
    const std::vector<std::function<void()>> requests = {
        [] { headless::pushKeyCode(27); },
        [this] { writeFile(directory + "/bgican.$$$", "\xFF"); },
    };
    for (const auto& request : requests) {
        useStuckPipe();
        handlerCodes.clear();
        handlerActions = {request};
        dos::harderr(actingHandler);
        openLargePage();
        closegraph();
        EXPECT_EQ(handlerCodes, std::vector<int>{9});
        EXPECT_EQ(driver("PSBGI").lastOutcome(), JobOutcome::cancelled);
        EXPECT_EQ(graphresult(), grOk);
        EXPECT_EQ(waitingCharacter(), -1) << "the Esc was read";
        close(reader);
        reader = -1;
        fs::remove_all(directory + "/printer.fifo");
        fs::remove_all(directory + "/bgican.$$$");
    }
}

TEST_F(StalledPort, CommandThatTakesNothingIsOffLineAndEndedWithItsJob) {
    port.set("|echo $$ > command.pid; exec sleep 30");
    handlerAnswers = {0};
    openLargePage();
    closegraph();
    EXPECT_EQ(handlerCodes, std::vector<int>{9});
    EXPECT_EQ(driver("PSBGI").lastOutcome(), JobOutcome::failed);
    const pid_t command = std::stoi(readWholeFile(directory + "/command.pid"));
    EXPECT_NE(kill(command, 0), 0) << "the command lives on";
}

// A quit signal while the job waits for the port ends the program.
void quitOnAlarm(int) {
    requestQuit(SIGTERM);
}

TEST_F(StalledPort, QuitSignalWhileThePortTakesNothingEndsTheProgram) {
    useStuckPipe();
    printers::setPortStallLimitForTests(std::chrono::milliseconds(60000));
    EXPECT_EXIT(
        {
            struct sigaction action {};
            action.sa_handler = quitOnAlarm;
            sigaction(SIGALRM, &action, nullptr);
            ualarm(300 * 1000, 0);
            openLargePage();
            closegraph();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST_F(PrinterPort, WithoutThePrintFlagNoPortIsOpenedAndNothingSent) {
    port.set(directory + "/no-such-directory/job.prn");
    ASSERT_EQ(openPrinter("HPPJ", 2), grOk);
    drawTestPicture(false);
    closegraph();
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(namesInDirectory(directory), std::vector<std::string>{});
}

// ---- Abandoning the page ---------------------------------------------------

TEST_F(PrinterPort, StaleCancelFileIsRemovedWhenAPrinterOpens) {
    writeFile(directory + "/bgican.$$$", "\xFF");
    ASSERT_EQ(openPrinter("EP24PIN", printerModeFlag), grOk);
    EXPECT_FALSE(fs::exists(directory + "/bgican.$$$"));
    drawTestPicture(true);
    closegraph();
    EXPECT_EQ(driver("EP24PIN").lastOutcome(), JobOutcome::printed);
    EXPECT_TRUE(printedExists());
}

TEST_F(PrinterPort, CancelFileAbandonsThePageAndKeepsTheLastJob) {
    const std::string earlier = (printPage(true), printed());
    ASSERT_EQ(openPrinter("HPLJ2", printerModeFlag), grOk);
    drawTestPicture(false);
    writeFile(directory + "/bgican.$$$", "\xFF"); // what cancelPrinting writes
    closegraph();
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver("HPLJ2").lastOutcome(), JobOutcome::cancelled);
    EXPECT_EQ(driver("HPLJ2").lastBytesSent(), 0u);
    EXPECT_EQ(printed(), earlier);
    EXPECT_EQ(namesInDirectory(directory), (std::vector<std::string>{"LPT1.PRN", "bgican.$$$"}));
}

TEST_F(PrinterPort, CancelFileWithoutTheRequestByteIsNoRequest) {
    for (const std::string& content : {std::string(), std::string("\x00\xFF", 2)}) {
        ASSERT_EQ(openPrinter("HPLJ2", printerModeFlag), grOk);
        writeFile(directory + "/bgican.$$$", content);
        drawTestPicture(true);
        closegraph();
        EXPECT_EQ(driver("HPLJ2").lastOutcome(), JobOutcome::printed) << content.size();
    }
}

TEST_F(PrinterPort, EscWaitingAbandonsThePageAndIsConsumed) {
    ASSERT_EQ(openPrinter("EP9PIN", printerModeFlag | 2), grOk);
    drawTestPicture(false);
    headless::pushKeyCode(27);
    closegraph();
    EXPECT_EQ(driver("EP9PIN").lastOutcome(), JobOutcome::cancelled);
    EXPECT_FALSE(printedExists());
    EXPECT_EQ(waitingCharacter(), -1) << "the Esc was read";
}

TEST_F(PrinterPort, OtherKeysStayQueuedAndThePagePrints) {
    ASSERT_EQ(openPrinter("EP9PIN", printerModeFlag), grOk);
    drawTestPicture(false);
    headless::pushKeyCode('x');
    headless::pushKeyCode(27);
    closegraph();
    EXPECT_EQ(driver("EP9PIN").lastOutcome(), JobOutcome::printed);
    EXPECT_EQ(waitingCharacter(), 'x');
    biosReadKey();
    EXPECT_EQ(waitingCharacter(), 27);
}

// Esc seen only after some bands went out: the rest of the page is not
// encoded, and a file port keeps the last job whole.
class EscDuringThePage : public PrinterPort, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscDuringThePage, AbandonsWhatIsLeftAndLeavesNoPartialFile) {
    paperSize.set("letter");
    writeFile(directory + "/LPT1.PRN", "last job");
    const char* name = GetParam();
    ASSERT_EQ(openPrinter(name, printerModeFlag), grOk);
    drawTestPicture(false);
    headless::pushKeyCode(27, 3); // unseen by the first three looks
    closegraph();
    EXPECT_EQ(driver(name).lastOutcome(), JobOutcome::cancelled);
    EXPECT_EQ(printed(), "last job");
    EXPECT_EQ(waitingCharacter(), -1) << "the Esc was read";
    EXPECT_EQ(namesInDirectory(directory), std::vector<std::string>{"LPT1.PRN"});
}

TEST_P(EscDuringThePage, StopsSendingToADevice) {
    // A device gets what went out before the Esc, but not the whole page.
    paperSize.set("letter");
    const char* name = GetParam();
    port.set("|cat > device.prn");
    ASSERT_EQ(openPrinter(name, printerModeFlag), grOk);
    drawTestPicture(false);
    closegraph();
    const std::size_t whole = readWholeFile(directory + "/device.prn").size();
    ASSERT_EQ(openPrinter(name, printerModeFlag), grOk);
    drawTestPicture(false);
    headless::pushKeyCode(27, 3);
    closegraph();
    EXPECT_EQ(driver(name).lastOutcome(), JobOutcome::cancelled);
    EXPECT_LT(readWholeFile(directory + "/device.prn").size(), whole);
}

INSTANTIATE_TEST_SUITE_P(Printers, EscDuringThePage,
                         ::testing::Values("EP9PIN", "EP24PIN", "HPLJ2", "HPPJ", "PSBGI"));

} // namespace
} // namespace printertest
