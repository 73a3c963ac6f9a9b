#pragma once
// vesk-cli's start: the optional config=PATH, --help, and the command named
// by the first word, looked up in the features' command lists.
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/clicommand.h"

// Every command vesk-cli knows, in the order --help lists them.
std::vector<TCliCommand> AllCliCommands();

// Runs one command line (the words after the program name). Exit codes: 0
// done, 1 failed (the message is on `err`), 2 wrong usage.
int RunCliCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// The program: a Qt Core application around RunCliCommandLine.
int RunVeskCli(int argc, char** argv);
