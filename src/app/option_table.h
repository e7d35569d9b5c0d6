// The commands' options, each one row of a table: its names, its value, its
// help lines and how it is applied to the command's options record. One
// reader takes the arguments through any such table, and the help lines are
// made from it, so that every command reads and explains its options alike.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A usage error: its one line (without "mirl: "), or nothing.
using Complaint = std::optional<std::string>;

// One option of a command whose options are read into `Options`.
template <class Options> struct OptionTableRow {
    // How the value is applied. `name` is the option as typed (for the
    // complaint), `value` its value ("" for a flag).
    using Apply = Complaint (*)(Options& options, const std::string& name,
                                const std::string& value);
    const char* name;
    const char* alias;     // another name (or nullptr); a long one is shown in the help
    const char* valueName; // nullptr: a flag, without a value
    const char* help;      // its lines, '\n' between them
    Apply apply;
};

// What a command's arguments are besides its options: one operand (the
// file), kept in `operand` and named `operandNoun` when a second comes;
// whether a one-letter option with a value takes it attached too ("-oNAME");
// and when nothing more is read (after --help). A command of many
// operands keeps them all, in order, in `operands` instead.
template <class Options> struct OptionTable {
    std::span<const OptionTableRow<Options>> rows;
    std::string Options::*operand;
    const char* operandNoun;
    bool attachedValues;
    bool (*finished)(const Options& options);
    std::vector<std::string> Options::*operands = nullptr;
};

// The row of the option of this name or alias, or nullptr.
template <class Options>
const OptionTableRow<Options>* findOptionRow(const OptionTable<Options>& table,
                                             const std::string& name) {
    for (const OptionTableRow<Options>& row : table.rows)
        if (name == row.name || (row.alias && name == row.alias)) return &row;
    return nullptr;
}

// An argument as an option reads it: "--name value" or "--name=value".
struct OptionArgument {
    std::string name;
    std::optional<std::string> value; // after '=', if there is one
};
OptionArgument splitOptionArgument(const std::string& argument);

// Whether the argument is an operand rather than an option: "-" and ""
// are operands, and so is everything after "--" (`optionsEnded`).
bool isOperand(const std::string& argument, bool optionsEnded);

// A whole decimal number from `lowest` to `highest`, written as a number is:
// digits, a minus before them at most; nothing before or after (no blank,
// no plus sign). Nothing otherwise.
std::optional<long> wholeNumberIn(const std::string& text, long lowest, long highest);
// The complaint every command gives an option whose value is not such a
// number.
std::string notANumberIn(const std::string& name, long lowest, long highest,
                         const std::string& value);

// The complaints the reader makes, the same for every command.
std::string unknownOption(const std::string& argument);
std::string oneTooMany(const char* operandNoun, const std::string& argument);

// Prints the option's help lines: two blanks, the option and its value in
// a column of its own, then its help, each further line under the first
// (all of it under the first when the name fills the column).
void printOptionHelp(FILE* to, const char* name, const char* valueName, const char* help);

// "--name" with a value that must not be empty: the value as a path.
template <class Options, std::optional<std::string> Options::*Field>
Complaint applyPath(Options& options, const std::string& name, const std::string& value) {
    if (value.empty()) return name + " wants a path";
    options.*Field = value;
    return std::nullopt;
}

// "--name" with a value that must not be empty (words, a name), as given.
template <class Options, std::optional<std::string> Options::*Field>
Complaint applyWords(Options& options, const std::string& name, const std::string& value) {
    if (value.empty()) return name + " wants a value";
    options.*Field = value;
    return std::nullopt;
}

// A flag: sets its field.
template <class Options, bool Options::*Field>
Complaint applyFlag(Options& options, const std::string&, const std::string&) {
    options.*Field = true;
    return std::nullopt;
}

// Reads the arguments through the table into `options`: the first
// complaint in their order (an unknown option, a value missing, a second
// operand, or what an option's apply says), none once the table says the
// options are finished. `haveOperand` says whether the operand came.
template <class Options>
Complaint readOptions(const OptionTable<Options>& table, std::span<char* const> arguments,
                      Options& options, bool& haveOperand) {
    bool optionsEnded = false;
    haveOperand = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string argument = arguments[k];
        if (isOperand(argument, optionsEnded)) {
            if (table.operands) {
                (options.*table.operands).push_back(argument);
                haveOperand = true;
                continue;
            }
            if (haveOperand) return oneTooMany(table.operandNoun, argument);
            options.*table.operand = argument;
            haveOperand = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A flag takes no value; with the table's leave, a one-letter
        // option takes its value attached too ("-oNAME").
        const OptionTableRow<Options>* oneLetter =
            table.attachedValues && argument.size() > 2 && argument[1] != '-'
                ? findOptionRow(table, argument.substr(0, 2))
                : nullptr;
        const OptionArgument option =
            oneLetter && oneLetter->valueName
                ? OptionArgument{argument.substr(0, 2), argument.substr(2)}
                : splitOptionArgument(argument);
        const OptionTableRow<Options>* row = findOptionRow(table, option.name);
        if (!row || (!row->valueName && option.value)) return unknownOption(argument);
        std::optional<std::string> value = option.value;
        if (row->valueName && !value) {
            if (k + 1 >= arguments.size()) return option.name + " wants a value";
            value = arguments[++k];
        }
        if (Complaint complaint = row->apply(options, option.name, value.value_or("")))
            return complaint;
        if (table.finished(options)) return std::nullopt;
    }
    return std::nullopt;
}

// The help lines of every row, in the table's order.
// A one-letter option's long name is shown beside it ("-o, --output").
template <class Options> void printOptionTable(FILE* to, const OptionTable<Options>& table) {
    for (const OptionTableRow<Options>& row : table.rows) {
        const bool longAlias = row.alias && std::string(row.alias).starts_with("--");
        const std::string names =
            longAlias ? std::string(row.name) + ", " + row.alias : std::string(row.name);
        printOptionHelp(to, names.c_str(), row.valueName, row.help);
    }
}
