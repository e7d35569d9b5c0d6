// The real program run as a process for the tests of `mirl plot`, and the
// files it leaves read back.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace programrun {

using Bytes = std::vector<uint8_t>;

inline Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::string& name) {
    const Bytes bytes = readFile(name);
    return std::string(bytes.begin(), bytes.end());
}

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A run that ended with wait status `waited`, its outputs taken from the
// files run.out and run.err in the current directory (then removed).
inline ProgramRun outputsOf(int waited) {
    ProgramRun run;
    run.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    run.out = readText("run.out");
    run.err = readText("run.err");
    std::filesystem::remove("run.out");
    std::filesystem::remove("run.err");
    return run;
}

// The program with these arguments in the current directory (or in
// `directory`), standard input from /dev/null, both outputs to files in the
// current directory (no terminal anywhere).
inline ProgramRun runMirl(const std::vector<std::string>& arguments,
                          const std::string& environment = "", const std::string& directory = ".") {
    const std::string here = std::filesystem::current_path().string();
    std::string command =
        "cd " + quoted(directory) + " && " + environment + " " + quoted(MIRL_PROGRAM);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " </dev/null >" + quoted(here + "/run.out") + " 2>" + quoted(here + "/run.err");
    return outputsOf(std::system(command.c_str()));
}

// A shell command line (its own redirections, or the outputs to files in
// the current directory); with `peakKilobytes`, the peak memory of the
// largest process it ran: the shell's own rusage, which takes in every
// process it waited for.
inline ProgramRun runShell(const std::string& command, long* peakKilobytes = nullptr) {
    const std::string here = std::filesystem::current_path().string();
    const std::string line =
        "(" + command + ") >" + quoted(here + "/run.out") + " 2>" + quoted(here + "/run.err");
    ProgramRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int waited = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &waited, 0, &usage) != child) return run;
    if (peakKilobytes) *peakKilobytes = usage.ru_maxrss;
    return outputsOf(waited);
}

// The program with these arguments, its standard output a pipe whose
// reader is already gone (SIGPIPE at its default), standard error to a file.
inline ProgramRun runIntoClosedPipe(const std::vector<std::string>& arguments) {
    std::string command = "exec " + quoted(MIRL_PROGRAM);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " </dev/null 2>run.err";
    int ends[2];
    ProgramRun run;
    if (::pipe(ends) != 0) return run;
    ::close(ends[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    int waited = 0;
    if (child < 0 || ::waitpid(child, &waited, 0) != child) return run;
    run.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
    run.err = readText("run.err");
    std::filesystem::remove("run.err");
    return run;
}

} // namespace programrun
