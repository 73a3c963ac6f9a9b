#include "treelayout.h"

#include <algorithm>
#include <cmath>

namespace ktviewer {

namespace {

// The columns of frames: children, primary and spouse, parents, grandparents.
constexpr int kColumnLeft[] = {10, 220, 410, 600};
constexpr int kColumnWidth = 171;
constexpr int kColumns = 4;

}  // namespace

TreeLayout::TreeLayout(QSize client) {
  const int spareWidth = std::max(0, client.width() - kDesignWidth);
  extra_ = spareWidth / kColumns;
  left_ = (spareWidth - kColumns * extra_) / 2;
  // Negative on a screen too small for the designed height.
  const int spareHeight = client.height() - kDesignHeight;
  // The tree proper ends above the band; it grows up to twice its height
  // and shrinks down to four fifths, where the boxes still hold four lines.
  constexpr int kTreeHeight = kDesignHeight - 20;
  scaleY_ = std::clamp(1.0 + static_cast<double>(spareHeight) / kTreeHeight, 0.8, 2.0);
  top_ = std::max(0, static_cast<int>((spareHeight - (scaleY_ - 1) * kTreeHeight) / 2));
  bottom_ = spareHeight;
}

// A designed x: inside a column it moves in proportion across the widened
// column, between columns it moves with the columns on its left.
int TreeLayout::MapX(double x) const {
  double shift = 0;
  for (int c = 0; c < kColumns; ++c) {
    const double start = kColumnLeft[c];
    const double end = start + kColumnWidth;
    if (x >= end) {
      shift += extra_;
    } else if (x > start) {
      shift += extra_ * (x - start) / kColumnWidth;
    }
  }
  return left_ + static_cast<int>(std::lround(x + shift));
}

int TreeLayout::MapY(double y) const {
  return top_ + static_cast<int>(std::lround(y * scaleY_));
}

QRect TreeLayout::Stretched(QRect design) const {
  const int left = MapX(design.x());
  const int right = MapX(design.x() + design.width());
  const int top = MapY(design.y());
  const int bottom = MapY(design.y() + design.height());
  return {left, top, right - left, bottom - top};
}

QRect TreeLayout::Inside(QRect designFrame, QRect designBox) const {
  return Stretched(designFrame)
      .adjusted(designBox.left() - designFrame.left(), designBox.top() - designFrame.top(),
                designBox.right() - designFrame.right(),
                designBox.bottom() - designFrame.bottom());
}

QRect TreeLayout::Fixed(QRect design) const {
  const int centreX = MapX(design.x() + design.width() / 2.0);
  const int centreY = MapY(design.y() + design.height() / 2.0);
  return {centreX - static_cast<int>(std::lround(design.width() / 2.0)),
          centreY - static_cast<int>(std::lround(design.height() / 2.0)), design.width(),
          design.height()};
}

QRect TreeLayout::Line(QRect design) const {
  QRect line = Fixed(design);
  if (design.height() > design.width()) {
    // The designed line runs from the top of one connector to the middle
    // of another.
    const int top = MapY(design.y() + 1) - 1;
    const int bottom = MapY(design.y() + design.height() - 1);
    line.setTop(top);
    line.setBottom(bottom);
  }
  return line;
}

QRect TreeLayout::BottomAnchored(QRect design) const {
  const int centre = MapX(design.x() + design.width() / 2.0);
  return {centre - static_cast<int>(std::lround(design.width() / 2.0)), design.y() + bottom_,
          design.width(), design.height()};
}

QRect FitIntoScreen(QRect frame, QRect freeArea) {
  const int width = std::min(frame.width(), freeArea.width());
  const int height = std::min(frame.height(), freeArea.height());
  const int left = std::clamp(frame.left(), freeArea.left(), freeArea.right() + 1 - width);
  const int top = std::clamp(frame.top(), freeArea.top(), freeArea.bottom() + 1 - height);
  return {left, top, width, height};
}

}  // namespace ktviewer
