// Draws the picture of the request page (images/sendrequest.jpg): a small
// family tree leaving in an envelope. vesk_draw_sendrequest <output.jpg>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>

namespace {

// Draws one person as a circle of radius 9 with a dark outline; it leaves this pen and brush set
// on the painter for whatever is drawn next.
void Person(QPainter& p, QPointF at, const QColor& color) {
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(color);
  p.drawEllipse(at, 9, 9);
}

}  // namespace

int main(int argc, char** argv) {
  // Without an output path, prints the usage and exits with status 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: vesk_draw_sendrequest <output.jpg>\n");
    return 2;
  }
  // The last argument 0 keeps a platform already set in the environment; the offscreen platform
  // must be chosen before QGuiApplication starts so the tool runs without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  QImage image(140, 250, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 250);
  sky.setColorAt(0, QColor(38, 84, 140));
  sky.setColorAt(1, QColor(160, 200, 230));
  p.fillRect(image.rect(), sky);

  // The tree: grandparents, parents, the individual asked about.
  const QColor male(120, 170, 230), female(240, 160, 180), chosen(255, 205, 80);
  const QPointF g[4] = {{25, 30}, {55, 30}, {85, 30}, {115, 30}};
  const QPointF parents[2] = {{40, 75}, {100, 75}};
  const QPointF child(70, 120);
  p.setPen(QPen(QColor(235, 240, 250), 2));
  // For each couple, (g[0], g[1]) then (g[2], g[3]): a line between the two, and one from their
  // midpoint down to parents[i]; for i = 0 that is (40, 30) to (40, 75).
  for (int i = 0; i < 2; ++i) {
    p.drawLine(g[2 * i], g[2 * i + 1]);
    p.drawLine((g[2 * i] + g[2 * i + 1]) / 2, parents[i]);
  }
  p.drawLine(parents[0], parents[1]);
  p.drawLine((parents[0] + parents[1]) / 2, child);
  // Even indexes are male and odd female, so each couple is drawn male then female.
  for (int i = 0; i < 4; ++i) Person(p, g[i], i % 2 ? female : male);
  Person(p, parents[0], male);
  Person(p, parents[1], female);
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(chosen);
  // The chosen child is larger than the others and drawn after the lines so it covers their ends.
  p.drawEllipse(child, 12, 12);

  // The envelope it goes into, and the arrow of sending.
  const QRectF envelope(22, 170, 96, 60);
  p.setPen(QPen(QColor(70, 70, 70), 2));
  p.setBrush(QColor(250, 248, 240));
  p.drawRect(envelope);
  QPainterPath flap;
  flap.moveTo(envelope.topLeft());
  // The flap's point is at the centre, 32 below the top: (70, 202).
  flap.lineTo(envelope.center().x(), envelope.top() + 32);
  flap.lineTo(envelope.topRight());
  // The flap path is only stroked; filled, it would cover the envelope's face.
  p.setBrush(Qt::NoBrush);
  p.drawPath(flap);
  p.setPen(QPen(QColor(255, 205, 80), 4, Qt::SolidLine, Qt::RoundCap));
  // The arrow runs from below the child's circle (which ends at 132) to just above the envelope's
  // top at 170, its two heads meeting at (70, 161).
  p.drawLine(QPointF(70, 138), QPointF(70, 160));
  p.drawLine(QPointF(62, 152), QPointF(70, 161));
  p.drawLine(QPointF(78, 152), QPointF(70, 161));
  p.end();
  // JPEG quality 92; exit status 0 when the file is saved, 1 when saving fails.
  return image.save(argv[1], "JPG", 92) ? 0 : 1;
}
