// On a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2) the map keeps its
// geometry in logical pixels and draws the picture at the device's
// resolution: the world at level 0 is then the picture pixel for pixel.
#include <QImage>

#include "kintrail/testing/screenshot.h"
#include "maptesting.h"

using namespace activemap_testing;

namespace {

TEST_F(MapTest, DrawsThePictureAtTheDevicePixelRatio) {
  ASSERT_EQ(map.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
  EXPECT_EQ(map.size(), QSize(760, 395));
  EXPECT_EQ(map.ZoomRect(), (TPixelRect{0, -228, 1520, 562}));
  EXPECT_EQ(map.Bitmap().size(), QSize(1520, 790));
  const QImage world = QImage(PicturesFolder() + "images/WORLD.jpg").convertToFormat(QImage::Format_RGB32);
  // 114 logical rows of margin are 228 device rows; below, the picture itself.
  for (const QPoint p : {QPoint(0, 0), QPoint(700, 100), QPoint(1519, 561), QPoint(1234, 345)})
    EXPECT_EQ(map.Bitmap().pixel(p.x(), p.y() + 228), world.pixel(p)) << p.x() << "," << p.y();
  // Markers stay where the logical geometry puts them.
  map.AddLocation("Sydney", -33.87f, 151.21f, 4, nullptr);
  map.ShowAllLocations(TActiveMap2::kShowNames);
  map.repaint();
  EXPECT_EQ(PixelColor(PixelOf(151.21f, -33.87f)), QColor(Qt::white));
  const QPixmap shot = map.grab();
  EXPECT_EQ(shot.size(), QSize(1520, 790));
  kt::testing::SaveScreenshot(map, "activemap_world_level0_hidpi");
}

}  // namespace
