// The parts of the option reader that do not depend on the command.
#include "app/option_table.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// The help text's first column: two blanks, then the option and its value
// in this many characters.
constexpr int helpNameWidth = 19;

} // namespace

OptionArgument splitOptionArgument(const std::string& argument) {
    if (const std::size_t equals = argument.find('='); equals != std::string::npos)
        return {argument.substr(0, equals), argument.substr(equals + 1)};
    return {argument, std::nullopt};
}

bool isOperand(const std::string& argument, bool optionsEnded) {
    return optionsEnded || argument.empty() || argument[0] != '-' || argument == "-";
}

std::optional<long> wholeNumberIn(const std::string& text, long lowest, long highest) {
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= digits || !std::isdigit(static_cast<unsigned char>(text[digits])))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < lowest || value > highest) return std::nullopt;
    return value;
}

std::string notANumberIn(const std::string& name, long lowest, long highest,
                         const std::string& value) {
    return name + " wants a number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not '" + value + "'";
}

std::string unknownOption(const std::string& argument) {
    return "unknown option '" + argument + "'";
}

std::string oneTooMany(const char* operandNoun, const std::string& argument) {
    return std::string("one ") + operandNoun + " at a time: '" + argument + "' is one too many";
}

void printOptionHelp(FILE* to, const char* name, const char* valueName, const char* help) {
    std::string left = name;
    if (valueName) left = left + " " + valueName;
    // A name too long for its column has its help on the lines below.
    const bool longName = static_cast<int>(left.size()) >= helpNameWidth;
    std::fprintf(to, "  %-*s", helpNameWidth, left.c_str());
    if (longName) std::fputc('\n', to);
    for (const char* line = help; *line != '\0';) {
        const char* end = line;
        while (*end != '\0' && *end != '\n') ++end;
        if (line != help || longName) std::fprintf(to, "  %-*s", helpNameWidth, "");
        std::fprintf(to, "%.*s\n", static_cast<int>(end - line), line);
        line = *end == '\n' ? end + 1 : end;
    }
}
