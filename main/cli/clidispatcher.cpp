/*
 * Turns vesk-cli's command line into a single call of a command's Run. An optional first word
 * config=PATH is taken off, a help word prints the full help, and the next word is looked up by
 * name among the commands gathered from the four feature lists. The configuration file is recorded
 * only once a command is found, and --help anywhere among that command's words prints its usage
 * instead of running it. RunVeskCli wraps this in a Qt Core application and destroys the global
 * objects afterwards.
 */
#include "cli/clidispatcher.h"

#include <QCoreApplication>
#include <algorithm>
#include <sstream>
#include <iostream>

#include "cli/clisession.h"
#include "cli/requestcommands.h"
#include "cli/searchcommands.h"
#include "cli/sessioncommands.h"
#include "cli/sharingcommands.h"
#include "core/configuration/veskglobals.h"
#include "kintrail/platform_qt/qtdatetime.h"

namespace {

void PrintHelp(std::ostream& out) {
  out << "usage: vesk-cli [config=PATH] COMMAND [ARGUMENTS]\n"
         "\n"
         "The Kintrail client without windows. It uses the same configuration as vesk\n"
         "(config.xml in the data folder, or the file given by config=PATH as the first\n"
         "argument) and logs in with the account saved there.\n"
         "\n"
         "Commands:\n";
  // Usage lines are long; each summary goes under its usage so that the text
  // fits an 80-column terminal.
  for (const TCliCommand& command : AllCliCommands()) {
    out << "  " << command.Usage << "\n";
    std::string line;
    std::istringstream words(command.Summary);
    for (std::string word; words >> word;) {
      // Summaries are wrapped at 72 characters plus a six-space indent, so lines stay within 80
      // columns; a single word longer than 72 still gets a line to itself.
      if (!line.empty() && line.size() + 1 + word.size() > 72) {
        out << "      " << line << "\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    out << "      " << line << "\n";
  }
  out << "  --help\n      this text\n"
      << "\n"
         "Exit status: 0 done, 1 failed (the reason is on standard error), 2 wrong usage.\n";
}

}  // namespace

std::vector<TCliCommand> AllCliCommands() {
  std::vector<TCliCommand> all;
  // The list order (session, sharing, requests, search) is the order of the help. find_if below
  // takes the first match, so of two commands with one name only the first could ever run.
  for (auto list : {SessionCommands(), SharingCommands(), RequestCommands(), SearchCommands()})
    all.insert(all.end(), list.begin(), list.end());
  return all;
}

int RunCliCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  size_t next = 0;
  std::string configFile;
  // rfind at position 0 is a prefix test, and config= is recognised only as the very first word.
  if (next < words.size() && words[next].rfind("config=", 0) == 0) {
    configFile = words[next].substr(7);
    if (configFile.empty()) {
      err << "vesk-cli: config= needs a path\n";
      return 2;
    }
    ++next;
  }
  // With no command word left, the help goes to err and the exit code is 2.
  if (next >= words.size()) {
    PrintHelp(err);
    return 2;
  }
  const std::string& name = words[next];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(out);
    return 0;
  }
  const std::vector<TCliCommand> commands = AllCliCommands();
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const TCliCommand& c) { return c.Name == name; });
  if (command == commands.end()) {
    err << "vesk-cli: unknown command '" << name << "' (vesk-cli --help lists them)\n";
    return 2;
  }
  SetCliConfigFile(configFile);
  // The arguments are the words after the command name; for example, "config=a.xml accept 12"
  // gives {"12"}.
  const std::vector<std::string> args(words.begin() + static_cast<long>(next) + 1, words.end());
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    out << "usage: vesk-cli [config=PATH] " << command->Usage << "\n" << command->Summary << "\n";
    return 0;
  }
  return command->Run(args, out, err);
}

int RunVeskCli(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  application.setApplicationName("Kintrail");
  application.setOrganizationName("Kintrail");
  kt::InstallQtMessagePump();
  // argv[0], the program name, is left out of the words.
  const std::vector<std::string> words(argv + 1, argv + argc);
  const int result = RunCliCommandLine(words, std::cout, std::cerr);
  // Ends the session (the logout gets its moment) and saves the configuration
  // once more, as vesk does at exit.
  DestroyVeskObjects();
  return result;
}
