// Draws the map's cursors as PNG pictures with their hot spot recorded in
// the file (text keys HotSpotX and HotSpotY): the two magnifiers and the
// eight scroll arrows. Run by hand when the artwork changes:
//   activemap_draw_cursors activemap/cursors
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSide = 32;

bool Save(QImage& image, const QString& path, QPoint hotSpot) {
  image.setText(QStringLiteral("HotSpotX"), QString::number(hotSpot.x()));
  image.setText(QStringLiteral("HotSpotY"), QString::number(hotSpot.y()));
  return image.save(path, "PNG");
}

QImage Blank() {
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

// A lens with a handle; the hot spot is the lens's centre.
bool DrawMagnifier(const QString& path, bool plus) {
  QImage image = Blank();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(12, 12);
  p.setPen(QPen(QColor(40, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 19), QPointF(28.5, 28.5));
  p.setPen(QPen(QColor(140, 100, 50), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(20, 20), QPointF(28, 28));
  p.setPen(QPen(Qt::black, 2.2));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(centre, 9, 9);
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 11, 11);
  p.setPen(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(7, 12), QPointF(17, 12));
  if (plus) p.drawLine(QPointF(12, 7), QPointF(12, 17));
  p.end();
  return Save(image, path, QPoint(12, 12));
}

// An arrow pointing up, turned by `degrees` clockwise about the centre; the
// hot spot is its tip.
bool DrawArrow(const QString& path, double degrees) {
  QImage image = Blank();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QTransform turn;
  turn.translate(16, 16);
  turn.rotate(degrees);
  turn.translate(-16, -16);
  // Diagonal arrows reach further, into the corner.
  const bool diagonal = std::fmod(degrees, 90.0) != 0;
  const double tipY = diagonal ? -3.5 : 1.5;
  QPainterPath arrow;
  arrow.moveTo(16, tipY);
  arrow.lineTo(27, tipY + 11.5);
  arrow.lineTo(20.5, tipY + 11.5);
  arrow.lineTo(20.5, 28);
  arrow.lineTo(11.5, 28);
  arrow.lineTo(11.5, tipY + 11.5);
  arrow.lineTo(5, tipY + 11.5);
  arrow.closeSubpath();
  p.setTransform(turn);
  p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  p.end();
  const QPointF tip = turn.map(QPointF(16, tipY + 1));
  const QPoint hotSpot(std::clamp(int(std::lround(tip.x())), 0, kSide - 1),
                       std::clamp(int(std::lround(tip.y())), 0, kSide - 1));
  return Save(image, path, hotSpot);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + u'/';
  struct Arrow {
    const char* name;
    double degrees;
  };
  const Arrow arrows[] = {{"UP", 0},       {"UPRIGHT", 45},   {"RIGHT", 90},
                          {"DOWNRIGHT", 135}, {"DOWN", 180}, {"DOWNLEFT", 225},
                          {"LEFT", 270},   {"UPLEFT", 315}};
  bool ok = DrawMagnifier(folder + "MAGNIFYPLUS.png", true) &&
            DrawMagnifier(folder + "MAGNIFYMINUS.png", false);
  for (const Arrow& arrow : arrows)
    ok = ok && DrawArrow(folder + QString::fromLatin1(arrow.name) + ".png", arrow.degrees);
  if (!ok) std::fprintf(stderr, "could not write the cursors into %s\n", argv[1]);
  return ok ? 0 : 1;
}
