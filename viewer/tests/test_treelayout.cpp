// Positions of the main window's controls at the default size and larger.
#include <gtest/gtest.h>

#include "treelayout.h"

namespace ktviewer {
namespace {

TEST(TreeLayout, DesignedSizeKeepsEveryPosition) {
  // Narrower than the default size counts as the default: nothing moves (a
  // lower window is the next test's).
  for (QSize client : {QSize(782, 506), QSize(500, 506)}) {
    const TreeLayout layout(client);
    for (QRect r : {QRect(222, 152, 166, 66), QRect(10, 10, 171, 71), QRect(195, 45, 3, 402),
                    QRect(590, 335, 9, 3), QRect(600, 421, 180, 63)}) {
      EXPECT_EQ(layout.Stretched(r), r);
      EXPECT_EQ(layout.Fixed(r), r);
      EXPECT_EQ(layout.Line(r), r);

      EXPECT_EQ(layout.BottomAnchored(r), r);
    }
  }
}

TEST(TreeLayout, LargerWindowWidensColumnsAndCentresTheTree) {
  const TreeLayout layout(QSize(1182, 506 + 486 + 100));  // 400 wider, twice as tall and more
  EXPECT_EQ(layout.columnExtra(), 100);
  // Frames of the four columns, 100 wider each, twice as tall, 50 lower.
  EXPECT_EQ(layout.Stretched(QRect(10, 10, 171, 71)), QRect(10, 70, 271, 142));
  EXPECT_EQ(layout.Stretched(QRect(220, 150, 171, 71)), QRect(320, 350, 271, 142));
  EXPECT_EQ(layout.Stretched(QRect(600, 10, 171, 71)), QRect(900, 70, 271, 142));
  // Connectors keep their thickness and still meet what they join: the
  // primary's connector starts at its frame's right edge, 10 pixels before
  // the parents' line, which reaches from the father's connector to the
  // mother's.
  const QRect primary = layout.Stretched(QRect(220, 150, 171, 71));
  const QRect connector = layout.Line(QRect(390, 185, 9, 3));
  const QRect parentsLine = layout.Line(QRect(400, 85, 3, 212));
  const QRect toFather = layout.Line(QRect(400, 85, 9, 3));
  const QRect toMother = layout.Line(QRect(400, 295, 9, 3));
  EXPECT_EQ(connector.size(), QSize(9, 3));
  EXPECT_EQ(connector.left(), primary.right());
  EXPECT_EQ(parentsLine.left() - connector.left(), 400 - 390);
  EXPECT_GE(connector.top(), primary.top());
  EXPECT_LE(connector.bottom(), primary.bottom());
  EXPECT_EQ(parentsLine.width(), 3);
  EXPECT_EQ(parentsLine.top(), toFather.top());
  EXPECT_GE(parentsLine.bottom(), toMother.top() + 1);
  EXPECT_LE(parentsLine.bottom(), toMother.bottom());
  // A box keeps its designed margins inside its widened frame.
  EXPECT_EQ(layout.Inside(QRect(220, 150, 171, 71), QRect(222, 152, 166, 66)),
            primary.adjusted(2, 2, -3, -3));
  // A button under the primary box stays centred under it.
  const QRect button = layout.Fixed(QRect(225, 225, 161, 26));
  EXPECT_EQ(button.size(), QSize(161, 26));
  EXPECT_LE(std::abs(button.center().x() - primary.center().x()), 1);
  // The pictures keep their distance to the bottom edge.
  EXPECT_EQ(layout.BottomAnchored(QRect(600, 490, 182, 16)).y(), 490 + 586);
}

TEST(TreeLayout, UnevenSpareWidthIsCentred) {
  const TreeLayout layout(QSize(1920 + 3, 506));
  EXPECT_EQ(layout.columnExtra(), (1920 + 3 - 782) / 4);
  const QRect children = layout.Stretched(QRect(10, 10, 171, 71));
  const QRect grandparents = layout.Stretched(QRect(600, 10, 171, 71));
  // The same margin on both sides of the tree (10 and 11 px at the default size).
  EXPECT_NEAR(children.left() - 10, 1923 - grandparents.right() - 1 - 11, 1);
}

TEST(TreeLayout, LowerWindowShrinksTheTreeToFitAboveTheBand) {
  // 470 px: the client area left on a 768-pixel screen at scale 1.5.
  for (int height : {470, 420, 300}) {
    SCOPED_TRACE(height);
    const TreeLayout layout(QSize(782, height));
    // The lowest child's frame and the pictures stay above the band.
    const QRect lowestChild = layout.Stretched(QRect(10, 410, 171, 71));
    const int band = height - 20 + 1;
    if (height >= 420) {
      EXPECT_LE(lowestChild.bottom(), band);
      EXPECT_LE(layout.BottomAnchored(QRect(600, 421, 180, 63)).bottom(), band + 20);
    }
    // Boxes keep at least four fifths of their height.
    EXPECT_GE(layout.Stretched(QRect(10, 10, 171, 71)).height(), 56);
    EXPECT_GE(layout.Stretched(QRect(10, 10, 171, 71)).top(), 0);
  }
}

TEST(FitIntoScreen, SizeKeptWhenItFitsElseSmallerAlwaysInside) {
  struct Case {
    QRect frame, freeArea, expected;
  };
  // 910 x 512: a 1366 x 768 screen at scale 1.5.
  const QRect small(0, 0, 910, 512);
  const Case cases[] = {
      {{100, 50, 790, 560}, {0, 0, 1366, 768}, {100, 50, 790, 560}},  // fits: unchanged
      {{100, 50, 790, 560}, small, {100, 0, 790, 512}},               // lower, moved up
      {{300, 10, 790, 400}, small, {120, 10, 790, 400}},              // moved left to fit
      {{-40, -20, 1000, 600}, small, {0, 0, 910, 512}},               // both smaller
      {{0, 0, 790, 560}, {0, 30, 1366, 738}, {0, 30, 790, 560}},      // below a top panel
  };
  for (const Case& c : cases) EXPECT_EQ(FitIntoScreen(c.frame, c.freeArea), c.expected) << c.frame.x();
}

}  // namespace
}  // namespace ktviewer
