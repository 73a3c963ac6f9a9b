#include "cli/clidispatcher.h"

#include <QCoreApplication>
#include <algorithm>
#include <iostream>

#include "cli/clisession.h"
#include "cli/requestcommands.h"
#include "cli/searchcommands.h"
#include "cli/sessioncommands.h"
#include "cli/sharingcommands.h"
#include "core/veskglobals.h"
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
  size_t width = std::string("--help").size();
  const std::vector<TCliCommand> commands = AllCliCommands();
  for (const TCliCommand& command : commands) width = std::max(width, command.Usage.size());
  for (const TCliCommand& command : commands)
    out << "  " << command.Usage << std::string(width - command.Usage.size() + 2, ' ')
        << command.Summary << "\n";
  out << "  --help" << std::string(width - 6 + 2, ' ') << "this text\n"
      << "\n"
         "Exit status: 0 done, 1 failed (the reason is on standard error), 2 wrong usage.\n";
}

}  // namespace

std::vector<TCliCommand> AllCliCommands() {
  std::vector<TCliCommand> all;
  for (auto list : {SessionCommands(), SharingCommands(), RequestCommands(), SearchCommands()})
    all.insert(all.end(), list.begin(), list.end());
  return all;
}

int RunCliCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  size_t next = 0;
  std::string configFile;
  if (next < words.size() && words[next].rfind("config=", 0) == 0) {
    configFile = words[next].substr(7);
    if (configFile.empty()) {
      err << "vesk-cli: config= needs a path\n";
      return 2;
    }
    ++next;
  }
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
  const std::vector<std::string> words(argv + 1, argv + argc);
  const int result = RunCliCommandLine(words, std::cout, std::cerr);
  // Ends the session (the logout gets its moment) and saves the configuration
  // once more, as vesk does at exit.
  DestroyVeskObjects();
  return result;
}
