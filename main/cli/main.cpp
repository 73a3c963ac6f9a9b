// vesk-cli: the Kintrail client's commands without windows.
#include "cli/clidispatcher.h"

int main(int argc, char** argv) {
  return RunVeskCli(argc, argv);
}
