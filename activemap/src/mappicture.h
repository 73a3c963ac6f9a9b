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
  // Reads a JPEG file; throws EMapPictureError when it is missing or
  // unreadable. Where "NAME@2x.jpg" lies beside "NAME.jpg" with exactly twice
  // its pixels each way, that one is read instead: the picture keeps the
  // first one's size (its pixels are what the geometry counts) and draws
  // from twice as many.
  static std::unique_ptr<TMapPicture> Load(const QString& fileName);
  // `scale` image pixels make one picture pixel each way.
  explicit TMapPicture(QImage picture, int scale = 1);

  int Width() const { return Levels.front().width() / Scale; }
  int Height() const { return Levels.front().height() / Scale; }
  int PixelScale() const { return Scale; }
  const QImage& Image() const { return Levels.front(); }

  // Copies picture rectangle `shown` stretched over `target`; what lies
  // outside the picture becomes `margin`. `smooth` averages, otherwise the
  // nearest pixel is taken.
  void DrawStretched(QPainter& painter, const TPixelRect& shown, const QRectF& target, bool smooth,
                     const QColor& margin) const;

 private:
  std::vector<QImage> Levels;  // full size, then each half the previous
  int Scale = 1;
};

}  // namespace kt::activemap
