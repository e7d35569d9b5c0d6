// The real program run as a process for the tests of `mirl plot`, and the
// files it leaves read back.
#pragma once

#include <sys/wait.h>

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
    const int waited = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    run.out = readText("run.out");
    run.err = readText("run.err");
    std::filesystem::remove("run.out");
    std::filesystem::remove("run.err");
    return run;
}

} // namespace programrun
