#pragma once
// Where the main window's controls go in a client area of any size. The
// designed positions are those of a 782 x 506 client area; a wider window
// shares its extra width among the four columns of boxes, a taller one
// makes the boxes taller (up to twice) and centres the tree in what is left,
// a lower one (a small screen, a large scale) makes them lower (down to 4/5);
// the pictures stay in the bottom corner above the band.
#include <QRect>
#include <QSize>

namespace ktviewer {

class TreeLayout {
 public:
  static constexpr int kDesignWidth = 782;
  static constexpr int kDesignHeight = 506;

  explicit TreeLayout(QSize client);

  // A box, a frame or anything else that spans a column: it widens with it.
  QRect Stretched(QRect design) const;
  // A box inside its frame: the frame stretches, the box keeps its designed
  // margins to the frame's edges.
  QRect Inside(QRect designFrame, QRect designBox) const;
  // A button or a picture: its size stays, its centre follows the columns.
  QRect Fixed(QRect design) const;
  // A connector: its thickness stays; a vertical one lengthens with the
  // boxes it joins, a horizontal one stays as long as at the default size.
  QRect Line(QRect design) const;
  // A picture of the bottom corner: its size stays, it keeps its distance to
  // the bottom edge.
  QRect BottomAnchored(QRect design) const;

  // How much wider each column is than designed.
  int columnExtra() const { return extra_; }

 private:
  int MapX(double x) const;
  int MapY(double y) const;
  int extra_ = 0;
  int left_ = 0;
  int top_ = 0;
  double scaleY_ = 1;
  int bottom_ = 0;
};

// Where a window's outer rectangle (title bar and borders included) goes so
// that it fits the screen's free area: its size stays when it fits, else it
// gets smaller; it is moved inside the area.
QRect FitIntoScreen(QRect frame, QRect freeArea);

}  // namespace ktviewer
