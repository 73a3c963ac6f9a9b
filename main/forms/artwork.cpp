/*
 * Paints the program's pictures at run time with QPainter on transparent pixmaps. Helper routines
 * draw a tree, a magnifier or an arrow inside a box. The public functions wrap these into the
 * logo, the application icon, the tool icons and the main window's image list. Tool icons are
 * drawn on a 32-unit grid and scaled, so one drawing gives both the 32- and 64-pixel pixmaps of a
 * QIcon.
 */
#include "forms/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace artwork {
namespace {

const QColor Green(0x2E, 0x7D, 0x32);
const QColor Leaf(0x66, 0xBB, 0x6A);
const QColor Bark(0x6D, 0x4C, 0x41);
const QColor Grey(0x9E, 0x9E, 0x9E);

// A small family tree: a trunk, two branches and three leaves of `leaf`.
void DrawTree(QPainter& p, const QRectF& box, const QColor& leaf) {
  // All coordinates are fractions of the box, so the tree scales. In TreeIcon's 28-unit box at
  // (2,2), the trunk runs from y 28.6 up to 14.6, the side leaves have radius 4.76 and the top
  // leaf 5.712.
  const double w = box.width(), h = box.height();
  const double x = box.left(), y = box.top();
  // The pen width is 8% of the box width, with round caps on the trunk and branch ends.
  p.setPen(QPen(Bark, w * 0.08, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(x + w * 0.5, y + h * 0.95), QPointF(x + w * 0.5, y + h * 0.45));
  p.drawLine(QPointF(x + w * 0.5, y + h * 0.6), QPointF(x + w * 0.25, y + h * 0.35));
  p.drawLine(QPointF(x + w * 0.5, y + h * 0.6), QPointF(x + w * 0.75, y + h * 0.35));
  // Without a pen the leaves are plain filled circles, with no outline.
  p.setPen(Qt::NoPen);
  p.setBrush(leaf);
  const double r = w * 0.17;
  p.drawEllipse(QPointF(x + w * 0.25, y + h * 0.3), r, r);
  p.drawEllipse(QPointF(x + w * 0.75, y + h * 0.3), r, r);
  p.drawEllipse(QPointF(x + w * 0.5, y + h * 0.2), r * 1.2, r * 1.2);
}

QPixmap Canvas(int width, int height) {
  QPixmap pixmap(width, height);
  // A pixmap created with only a size has undefined contents, so it is cleared to transparent;
  // only what is drawn shows.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QIcon TreeIcon(const QColor& leaf) {
  QPixmap pixmap = Canvas(32, 32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  DrawTree(p, QRectF(2, 2, 28, 28), leaf);
  return QIcon(pixmap);
}

QIcon GlyphIcon(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap = Canvas(32, 32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return QIcon(pixmap);
}

const QColor Ink(0x42, 0x42, 0x42);
const QColor Glass(0xE3, 0xF2, 0xFD);
const QColor Arrow(0x15, 0x65, 0xC0);

// A magnifier on a 32-unit square, with a plus, a minus or nothing in its lens.
void DrawMagnifier(QPainter& p, int sign) {
  p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Glass);
  // The lens spans 4 to 21 and the handle starts at 19,19, on its rim; the sign strokes are
  // centred on the lens centre at 12.5.
  p.drawEllipse(QRectF(4, 4, 17, 17));
  p.drawLine(QPointF(19, 19), QPointF(28, 28));
  p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
  // Any non-zero sign draws the horizontal stroke and a positive one adds the vertical stroke,
  // giving a minus, a plus, or an empty lens for 0.
  if (sign != 0) p.drawLine(QPointF(8.5, 12.5), QPointF(16.5, 12.5));
  if (sign > 0) p.drawLine(QPointF(12.5, 8.5), QPointF(12.5, 16.5));
}

// A filled triangle pointing left (-1) or right (1).
void DrawArrow(QPainter& p, int direction) {
  // The outline uses the fill colour darkened by the factor 130 (30% darker).
  p.setPen(QPen(Arrow.darker(130), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Arrow);
  // Left arrow: tip at x 7, base at x 23 from y 6 to 26. Right arrow: tip at 25, base at 9.
  const double tip = direction < 0 ? 7 : 25, back = direction < 0 ? 23 : 9;
  const QPointF points[] = {{tip, 16}, {back, 6}, {back, 26}};
  p.drawPolygon(points, 3);
}

}  // namespace

QIcon ToolIcon(TTool tool) {
  const std::function<void(QPainter&)> draw = [tool](QPainter& p) {
    switch (tool) {
      case TTool::ZoomIn:
        DrawMagnifier(p, 1);
        break;
      case TTool::ZoomOut:
        DrawMagnifier(p, -1);
        break;
      case TTool::Search:
        DrawMagnifier(p, 0);
        break;
      case TTool::Previous:
        DrawArrow(p, -1);
        break;
      case TTool::Next:
        DrawArrow(p, 1);
        break;
      case TTool::View:  // a list with a pointer
        p.setPen(QPen(Ink, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 5, 24, 22));
        // Four list lines, at y 11, 15, 19 and 23.
        for (double y = 11; y <= 23; y += 4) p.drawLine(QPointF(8, y), QPointF(24, y));
        break;
      case TTool::Help:  // a question mark in a round
        p.setPen(QPen(Arrow, 2));
        p.setBrush(Glass);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        QFont font("Sans Serif");
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, "?");
        break;
    }
  };
  QIcon icon;
  // The painter's scale keeps the drawing in 32-unit coordinates, giving 32- and 64-pixel pixmaps.
  // end() finishes painting before the pixmap is added.
  for (const int scale : {1, 2}) {
    QPixmap pixmap = Canvas(32 * scale, 32 * scale);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QPixmap Logo(int width, int height) {
  // The tree sits in a square of side height-8 at the left, and the text starts at x = height+4.
  // With the defaults 280×64 this is a 56-unit tree box at (4,4) and a text area 212 wide from x
  // 68.
  QPixmap pixmap = Canvas(width, height);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  DrawTree(p, QRectF(4, 4, height - 8, height - 8), Leaf);
  QFont font("Sans Serif");
  // Integer arithmetic: 64 gives a 32-pixel font.
  font.setPixelSize(height * 5 / 10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Green);
  p.drawText(QRectF(height + 4, 0, width - height - 4, height), Qt::AlignVCenter | Qt::AlignLeft,
             "Kintrail");
  return pixmap;
}

QPixmap ApplicationIcon(int size) {
  QPixmap pixmap = Canvas(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient runs vertically over the whole pixmap. At size 64 the border pen is 2 wide and
  // the corner radius about 10.7.
  QLinearGradient background(0, 0, 0, size);
  background.setColorAt(0, QColor(0xE8, 0xF5, 0xE9));
  background.setColorAt(1, QColor(0xC8, 0xE6, 0xC9));
  p.setPen(QPen(Green, size / 32.0));
  p.setBrush(background);
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
  // The tree box takes 76% of the width and 80% of the height: (7.68, 6.4, 48.64, 51.2) at size
  // 64.
  DrawTree(p, QRectF(size * 0.12, size * 0.1, size * 0.76, size * 0.8), Leaf);
  return pixmap;
}

std::vector<QIcon> ImageList() {
  // Push order fixes the indexes listed in artwork.h. Online and offline are the same tree, with
  // green and grey leaves.
  std::vector<QIcon> images;
  images.push_back(GlyphIcon([](QPainter& p) {  // news: a page with lines
    p.setPen(QPen(Grey, 2));
    p.setBrush(Qt::white);
    p.drawRect(6, 4, 20, 24);
    for (int y = 10; y <= 22; y += 4) p.drawLine(10, y, 22, y);
  }));
  images.push_back(GlyphIcon([](QPainter& p) {  // world search: a globe
    p.setPen(QPen(QColor(0x15, 0x65, 0xC0), 2));
    p.setBrush(QColor(0xBB, 0xDE, 0xFB));
    p.drawEllipse(4, 4, 24, 24);
    p.drawEllipse(11, 4, 10, 24);
    p.drawLine(4, 16, 28, 16);
  }));
  images.push_back(GlyphIcon([](QPainter& p) {  // advanced search: a magnifier
    p.setPen(QPen(QColor(0x42, 0x42, 0x42), 3));
    p.setBrush(QColor(0xE3, 0xF2, 0xFD));
    p.drawEllipse(5, 5, 15, 15);
    p.drawLine(18, 18, 27, 27);
  }));
  images.push_back(TreeIcon(QColor(0xFF, 0xA7, 0x26)));  // shared gedcoms
  images.push_back(TreeIcon(Leaf));                      // online
  images.push_back(TreeIcon(Grey));                      // offline
  images.push_back(GlyphIcon([](QPainter& p) {           // requests: an envelope
    p.setPen(QPen(QColor(0x5D, 0x40, 0x37), 2));
    p.setBrush(QColor(0xFF, 0xF8, 0xE1));
    p.drawRect(4, 8, 24, 17);
    p.drawLine(4, 8, 16, 18);
    p.drawLine(28, 8, 16, 18);
  }));
  return images;
}

}  // namespace artwork
