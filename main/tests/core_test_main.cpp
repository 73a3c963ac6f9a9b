// main() of the tests that need no window: one QCoreApplication (the
// transfers' timers and the message pump need an event loop), no window
// system, so they run wherever the core runs.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "kintrail/platform_qt/qtdatetime.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  kt::InstallQtMessagePump();
  return RUN_ALL_TESTS();
}
