#pragma once
// One map picture in memory, ready for stretched copies: the picture at full
// resolution plus halved copies, so that a copy that shrinks the picture
// averages its pixels instead of skipping them.
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "kintrail/activemap/maptypes.h"

class QPainter;

namespace kt::activemap {

class TMapPicture {
 public:
  // Reads a JPEG file; throws EMapPictureError when it is missing or unreadable.
  static std::unique_ptr<TMapPicture> Load(const QString& fileName);
  explicit TMapPicture(QImage picture);

  int Width() const { return Levels.front().width(); }
  int Height() const { return Levels.front().height(); }
  const QImage& Image() const { return Levels.front(); }

  // Copies picture rectangle `shown` stretched over `target`; what lies
  // outside the picture becomes `margin`. `smooth` averages, otherwise the
  // nearest pixel is taken.
  void DrawStretched(QPainter& painter, const TPixelRect& shown, const QRectF& target,
                     bool smooth, const QColor& margin) const;

 private:
  std::vector<QImage> Levels;  // full size, then each half the previous
};

}  // namespace kt::activemap
