/*
 * Loads a JPEG map picture, keeps it together with a chain of halved copies, and draws any
 * rectangle of it stretched into a target. Load prefers an "@2x" companion of exactly twice the
 * size and records scale 2 for it. DrawStretched places the rectangle with PlaceStretch in Width()
 * × Height() units. It then maps those units onto the chosen copy's pixels by that copy's own size
 * ratio.
 */
#include "mappicture.h"

#include <QImageReader>
#include <QPainter>

#include "kintrail/activemap/activemap2.h"
#include "mapgeometry.h"

namespace kt::activemap {

namespace {
// Halved copies down to this width; smaller ones are never needed.
constexpr int kSmallestLevelWidth = 256;
}  // namespace

std::unique_ptr<TMapPicture> TMapPicture::Load(const QString& fileName) {
  if (fileName.endsWith(QLatin1String(".jpg"))) {
    const QString doubled = fileName.chopped(4) + QLatin1String("@2x.jpg");
    const QSize size = QImageReader(fileName, "jpeg").size();
    QImageReader reader(doubled, "jpeg");
    if (size.isValid() && reader.size() == size * 2) {
      QImage picture = reader.read();
      if (!picture.isNull()) return std::make_unique<TMapPicture>(std::move(picture), 2);
    }
  }
  QImageReader reader(fileName, "jpeg");
  QImage picture = reader.read();
  // Only a failure to read the base file throws, carrying the reader's message.
  if (picture.isNull())
    throw EMapPictureError("cannot read the map picture " + fileName.toStdString() + ": " +
                           reader.errorString().toStdString());
  return std::make_unique<TMapPicture>(std::move(picture));
}

TMapPicture::TMapPicture(QImage picture, int scale) : Scale(scale < 1 ? 1 : scale) {
  Levels.push_back(picture.convertToFormat(QImage::Format_RGB32));
  // Example: a picture 2000 wide keeps copies of 2000, 1000 and 500, since 500 / 2 = 250 is below
  // the limit.
  while (Levels.back().width() / 2 >= kSmallestLevelWidth && Levels.back().height() >= 2) {
    const QImage& last = Levels.back();
    Levels.push_back(last.scaled(last.width() / 2, last.height() / 2, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation));
  }
}

void TMapPicture::DrawStretched(QPainter& painter, const TPixelRect& shown, const QRectF& target,
                                bool smooth, const QColor& margin) const {
  const TStretchPlacement place =
      PlaceStretch(shown, Width(), Height(), target.width(), target.height());
  // The margin colour is painted first, so any part of the target the picture does not cover shows
  // it.
  if (!place.Covers) painter.fillRect(target, margin);
  if (place.Empty) return;
  // The smallest copy that still has at least one pixel per device pixel of
  // the target: the copy then shrinks by less than half.
  const double deviceWidth = place.TargetWidth * painter.device()->devicePixelRatioF();
  // Example: a source 1000 units wide in a Width() of 2000, drawn 300 device pixels wide, moves to
  // a 1000-wide copy (500 ≥ 300) but not to a 500-wide one (250 < 300). Unsmoothed drawing always
  // uses the full copy.
  size_t level = 0;
  if (smooth) {
    while (level + 1 < Levels.size() &&
           place.SourceWidth * Levels[level + 1].width() / Width() >= deviceWidth)
      ++level;
  }
  const QImage& image = Levels[level];
  const double sx = double(image.width()) / Width();
  const double sy = double(image.height()) / Height();
  const QRectF source(place.SourceLeft * sx, place.SourceTop * sy, place.SourceWidth * sx,
                      place.SourceHeight * sy);
  const QRectF to(target.left() + place.TargetLeft, target.top() + place.TargetTop,
                  place.TargetWidth, place.TargetHeight);
  // Saving and restoring keeps the render-hint change from reaching the caller's later drawing.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  painter.drawImage(to, image, source);
  painter.restore();
}

}  // namespace kt::activemap
