// Back and Forward through the primary individuals seen.
#include <gtest/gtest.h>

#include "navigationhistory.h"

namespace ktviewer {
namespace {

TEST(NavigationHistory, BackForwardAndANewMoveDropsWhatLayAhead) {
  NavigationHistory history;
  EXPECT_FALSE(history.Back());
  EXPECT_FALSE(history.Forward());
  history.Visit(1);
  EXPECT_FALSE(history.CanGoBack());
  history.Visit(2);
  history.Visit(2);  // the same person again is no step
  history.Visit(3);
  EXPECT_EQ(history.Back(), 2);
  EXPECT_EQ(history.Back(), 1);
  EXPECT_FALSE(history.Back());
  EXPECT_EQ(history.Forward(), 2);
  EXPECT_TRUE(history.CanGoForward());
  // A move after Back: 3 is no longer ahead.
  history.Visit(7);
  EXPECT_FALSE(history.CanGoForward());
  EXPECT_EQ(history.Back(), 2);
  EXPECT_EQ(history.Back(), 1);
  EXPECT_EQ(history.Forward(), 2);
  EXPECT_EQ(history.Forward(), 7);
  history.Clear();
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_FALSE(history.CanGoForward());
}

TEST(NavigationHistory, KeepsTheMostRecentMovesOfALongSession) {
  NavigationHistory history;
  for (int32_t i = 0; i < 5000; ++i) history.Visit(i);
  int steps = 0;
  std::optional<int32_t> last;
  while (const std::optional<int32_t> previous = history.Back()) {
    last = previous;
    ++steps;
  }
  EXPECT_EQ(steps, 999);
  EXPECT_EQ(last, 4000);
  EXPECT_EQ(history.Forward(), 4001);
}

}  // namespace
}  // namespace ktviewer
