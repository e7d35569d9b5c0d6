// The display server probe against stand-in servers on sockets of the
// test's own: one that answers, one that accepts and stays silent, none at
// all; the names it reads and those it leaves to SDL; a quit signal while
// it waits.
#include "platform/display/server_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/console/backend.h"
#include "support/scratch_directory.h"

namespace {

constexpr int shortWait_ms = 200;

// A listening socket on `path` (abstract: in the abstract namespace); the
// kernel completes connections to it whether or not anybody accepts them.
struct Listener {
    int fd = -1;
    Listener(const std::string& path, bool abstract) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            ::listen(fd, 4) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
    // Takes one connection, reads what the client says and answers it.
    void answerOne() {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0) return;
        char request[12];
        if (::read(client, request, sizeof request) > 0) {
            const char reply[8] = {1, 0, 11, 0, 0, 0, 0, 0};
            (void)!::write(client, reply, sizeof reply);
        }
        ::close(client);
    }
};

// An X display number of this process alone.
int displayNumber() {
    return 4000 + static_cast<int>(::getpid() % 1000);
}
std::string x11Path(int number) {
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

class ServerProbe : public ::testing::Test {
  protected:
    void TearDown() override {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("WAYLAND_SOCKET");
        ::unsetenv("XDG_RUNTIME_DIR");
    }
};

TEST_F(ServerProbe, AnXServerThatAnswersIsReached) {
    const int number = displayNumber();
    Listener server(x11Path(number), true);
    ASSERT_GE(server.fd, 0);
    std::thread answering([&server] { server.answerOne(); });
    ::setenv("DISPLAY", (":" + std::to_string(number) + ".0").c_str(), 1);
    EXPECT_TRUE(displayServerAnswers("DISPLAY", 5000));
    answering.join();
}

TEST_F(ServerProbe, AServerThatAcceptsAndNeverAnswersOrIsNotThereIsNoServer) {
    const int number = displayNumber() + 1;
    {
        Listener silent(x11Path(number), true);
        ASSERT_GE(silent.fd, 0);
        ::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
        EXPECT_FALSE(displayServerAnswers("DISPLAY", shortWait_ms));
        ::setenv("DISPLAY", ("unix:" + std::to_string(number)).c_str(), 1);
        EXPECT_FALSE(displayServerAnswers("DISPLAY", shortWait_ms));
    }
    ::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1); // nobody listens now
    EXPECT_FALSE(displayServerAnswers("DISPLAY", shortWait_ms));

    ScratchDirectory scratch("server-probe");
    const std::string folder = std::filesystem::current_path().string();
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("WAYLAND_DISPLAY", "wayland-mute", 1);
    Listener compositor(folder + "/wayland-mute", false);
    ASSERT_GE(compositor.fd, 0);
    EXPECT_FALSE(displayServerAnswers("WAYLAND_DISPLAY", shortWait_ms));
}

TEST_F(ServerProbe, NamesItCannotReadAreLeftToSdl) {
    for (const char* name : {"/private/tmp/launchd/org.xquartz:0", "nodisplay", ":x"}) {
        ::setenv("DISPLAY", name, 1);
        EXPECT_TRUE(displayServerAnswers("DISPLAY", shortWait_ms)) << name;
    }
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1); // no XDG_RUNTIME_DIR to find it in
    EXPECT_TRUE(displayServerAnswers("WAYLAND_DISPLAY", shortWait_ms));
    ::setenv("WAYLAND_SOCKET", "5", 1);
    EXPECT_TRUE(displayServerAnswers("WAYLAND_DISPLAY", shortWait_ms));
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(displayServerAnswers("DISPLAY", shortWait_ms)); // none named
}

TEST_F(ServerProbe, AQuitSignalWhileWaitingEndsTheProgram) {
    const int number = displayNumber() + 2;
    EXPECT_EXIT(
        {
            Listener silent(x11Path(number), true);
            ::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
            // The signal, as its handler would, when the wait has begun: the
            // request, and the wait ended with EINTR.
            struct sigaction wake {};
            wake.sa_handler = [](int) {};
            sigaction(SIGURG, &wake, nullptr);
            const pthread_t waiting = ::pthread_self();
            std::thread signaller([waiting] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                requestQuit(SIGTERM);
                ::pthread_kill(waiting, SIGURG);
            });
            signaller.detach();
            displayServerAnswers("DISPLAY", 60000);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

} // namespace
