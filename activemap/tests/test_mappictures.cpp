// The delivered map pictures: each covers its extent exactly (the shoreline
// GSHHG puts near coastal towns is where the control's formulas put it),
// and screenshots of the map with markers.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

#include "kintrail/testing/screenshot.h"
#include "mappicture.h"
#include "maptesting.h"

using namespace activemap_testing;

namespace {

// The colour make_maps.sh paints the sea with.
const QColor kSea(176, 199, 214);

double Distance(const QColor& a, const QColor& b) {
  return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}
int Lightness(const QColor& c) {
  return c.red() + c.green() + c.blue();
}
bool LooksLikeSea(const QColor& c) {
  return Distance(c, kSea) < 22;
}

struct Crossing {
  QString picture, place, direction;
  double longitude, latitude, crossingLongitude, crossingLatitude;
};

// placement.csv, made by maps/placement_table.sh with GMT from the same data.
std::vector<Crossing> ReadCrossings() {
  std::vector<Crossing> crossings;
  QFile file(QStringLiteral(KINTRAIL_SOURCE_DIR "/activemap/tests/placement.csv"));
  if (!file.open(QIODevice::ReadOnly)) return crossings;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
    const QStringList f = line.split(',');
    if (f.size() != 7) continue;
    crossings.push_back(
        {f[0], f[1], f[4], f[2].toDouble(), f[3].toDouble(), f[5].toDouble(), f[6].toDouble()});
  }
  return crossings;
}

TEST(MapPictures, ShorelinesLieWhereTheExtentsPutThemWithinTwoPixels) {
  const std::vector<Crossing> crossings = ReadCrossings();
  ASSERT_GE(crossings.size(), 20u);
  for (const auto& standard : TActiveMap2::kStandardMaps) {
    const QString name = QString::fromLatin1(standard.FileName).section('/', -1).section('.', 0, 0);
    const QImage picture(PicturesFolder() + standard.FileName);
    ASSERT_FALSE(picture.isNull()) << standard.FileName;
    const TRectS& e = standard.Extent;
    // Picture x and y of a point, by the control's own formulas.
    const auto px = [&](double lon) {
      return picture.width() * (lon - e.Left) / (e.Right - e.Left);
    };
    const auto py = [&](double lat) {
      return picture.height() * (lat - e.Top) / (e.Bottom - e.Top);
    };
    int checked = 0;
    for (const Crossing& c : crossings) {
      if (c.picture != name) continue;
      ++checked;
      const int dx = c.direction == "E" ? 1 : c.direction == "W" ? -1 : 0;
      const int dy = c.direction == "S" ? 1 : c.direction == "N" ? -1 : 0;
      const int x0 = int(px(c.longitude)), y0 = int(py(c.latitude));
      const double expected = dx != 0 ? px(c.crossingLongitude) : py(c.crossingLatitude);
      // Walk from the town towards the sea to the first of three pixels of
      // open water (rivers, borders and the coast's line are darker than the
      // sea; a pixel where a line fades into land may look like it, three
      // in a row do not).
      const auto at = [&](int i) { return picture.pixelColor(x0 + dx * i, y0 + dy * i); };
      const auto sea = [&](int i) { return LooksLikeSea(at(i)); };
      int steps = 0;
      while (steps < 400 && !(sea(steps) && sea(steps + 1) && sea(steps + 2))) ++steps;
      // The shore is the middle of the coast's line just before: its darkest pixel.
      int line = steps;
      for (int i = std::max(0, steps - 4); i < steps; ++i)
        if (Lightness(at(i)) < Lightness(at(line))) line = i;
      const double found = (dx != 0 ? x0 + dx * line : y0 + dy * line) + 0.5;
      EXPECT_LE(std::abs(found - expected), 2.0)
          << c.place.toStdString() << " on " << name.toStdString() << ": shore at pixel " << found
          << ", GSHHG at " << expected;
    }
    EXPECT_GE(checked, 4) << name.toStdString();
  }
}

// Where the shore lies on the rendered map: walking from `from` (device
// pixels of the map's image) one pixel at a time in (dx, dy) to open water,
// `scale` image pixels for each picture pixel (lines and rivers are that much
// wider). Returns the shore's coordinate along the walk, or -1 when no water comes.
double ShoreOnMap(const QImage& image, QPoint from, int dx, int dy, double scale) {
  const int run = std::max(3, int(std::ceil(3 * scale)));
  const int lookBack = std::max(4, int(std::ceil(4 * scale)));
  const auto at = [&](int i) { return image.pixelColor(from.x() + dx * i, from.y() + dy * i); };
  const auto inside = [&](int i) { return image.rect().contains(from + QPoint(dx * i, dy * i)); };
  const auto sea = [&](int i) {
    for (int k = 0; k < run; ++k)
      if (!inside(i + k) || !LooksLikeSea(at(i + k))) return false;
    return true;
  };
  int steps = 0;
  while (steps < 800 && inside(steps + run) && !sea(steps)) ++steps;
  if (!sea(steps)) return -1;
  int line = steps;
  for (int i = std::max(0, steps - lookBack); i < steps; ++i)
    if (Lightness(at(i)) < Lightness(at(line))) line = i;
  return (dx != 0 ? from.x() + dx * line : from.y() + dy * line) + 0.5;
}

// The control takes the size its window gives it; a level then shows the
// same part of the picture, scaled: the shore GSHHG puts near a town stays
// where the projection of the view puts it, at every level and size.
TEST_F(MapTest, ResizedMapKeepsTheShoreOnItsPixelAtEveryLevel) {
  std::vector<Crossing> towns;
  for (const Crossing& c : ReadCrossings())
    if (c.picture == "WORLD" || c.picture == "EUROPE") towns.push_back(c);
  ASSERT_GE(towns.size(), 10u);
  const QSize sizes[] = {{1280, 640}, {1000, 700}, {520, 300}, {480, 420}, {760, 395}};
  int checked = 0;
  for (const Crossing& town : towns) {
    const int slot = town.picture == "WORLD" ? 0 : 2;
    for (int level = 0; level <= 2; ++level) {
      map.resize(760, 395);
      if (map.CurrentMap() != slot) {
        // Into Europe by the designed clicks, or back to the world.
        while (map.CurrentMap() != 0) Click({380, 200}, Qt::RightButton);
        for (int i = 0; slot == 2 && map.CurrentMap() != 2 && i < 4; ++i)
          Click(PixelOf(float(town.longitude), float(town.latitude)));
        ASSERT_EQ(map.CurrentMap(), slot) << town.place.toStdString();
      }
      map.ZoomIt(slot, map.Level(), level, float(town.longitude), float(town.latitude), 1);
      ASSERT_EQ(map.Level(), level);
      for (const QSize size : sizes) {
        map.resize(size);
        ASSERT_EQ(map.size(), size);
        const std::string where = town.place.toStdString() + " level " + std::to_string(level) +
                                  " " + std::to_string(size.width()) + "x" +
                                  std::to_string(size.height());
        // A level shows at most what the design's 760 x 395 showed in each
        // direction, and just that in one of them (within the halving of
        // whole pixels from level to level).
        const int designWidth = 1520 >> level, designHeight = 790 >> level;
        EXPECT_LE(map.ShownRect().Width(), designWidth) << where;
        EXPECT_LE(map.ShownRect().Height(), designHeight + 2) << where;
        EXPECT_TRUE(map.ShownRect().Width() == designWidth ||
                    std::abs(map.ShownRect().Height() - designHeight) <= 2)
            << where << ": " << map.ShownRect().Width() << "x" << map.ShownRect().Height();
        const QPoint town0 = PixelOf(float(town.longitude), float(town.latitude));
        if (!QRect(QPoint(8, 8), size - QSize(16, 16)).contains(town0)) continue;  // by an edge
        const int dx = town.direction == "E" ? 1 : town.direction == "W" ? -1 : 0;
        const int dy = town.direction == "S" ? 1 : town.direction == "N" ? -1 : 0;
        // Client pixels per picture pixel: the coast's line is that much wider.
        const double scale = double(size.width()) / map.ShownRect().Width();
        const double found = ShoreOnMap(map.Bitmap(), town0, dx, dy, scale);
        if (found < 0) continue;  // the sea lies outside the view
        const QPoint crossing =
            PixelOf(float(town.crossingLongitude), float(town.crossingLatitude));
        const double expected = (dx != 0 ? crossing.x() : crossing.y()) + 0.5;
        // Within 2 pixels of the screen, or of the picture where it is magnified
        // (the pictures themselves hold the shore within 2 of their pixels).
        EXPECT_LE(std::abs(found - expected), 2.0 * std::max(1.0, scale))
            << where << ": shore at " << found << ", GSHHG at " << expected;
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 60);
  EXPECT_TRUE(messages.empty());
}

// The regional pictures come with twice their pixels each way; the control
// draws from those, keeping the first ones' size for its geometry, and
// leaves a doubled picture of another size alone.
TEST(MapPictures, RegionalPicturesAreDrawnFromTheirDoubles) {
  for (const auto& standard : TActiveMap2::kStandardMaps) {
    const QString path = PicturesFolder() + standard.FileName;
    const QImage one(path);
    const QImage two(path.chopped(4) + "@2x.jpg");
    const bool world = standard.FileName == std::string("images/WORLD.jpg");
    const auto picture = kt::activemap::TMapPicture::Load(path);
    EXPECT_EQ(picture->Width(), one.width()) << standard.FileName;
    EXPECT_EQ(picture->Height(), one.height()) << standard.FileName;
    if (world) {
      EXPECT_TRUE(two.isNull());
      EXPECT_EQ(picture->PixelScale(), 1);
      continue;
    }
    EXPECT_EQ(two.size(), one.size() * 2) << standard.FileName;
    EXPECT_EQ(picture->PixelScale(), 2) << standard.FileName;
  }
  QTemporaryDir folder;
  ASSERT_TRUE(QFile::copy(PicturesFolder() + "images/WORLD.jpg", folder.filePath("MAP.jpg")));
  ASSERT_TRUE(QFile::copy(PicturesFolder() + "images/EUROPE.jpg", folder.filePath("MAP@2x.jpg")));
  const auto picture = kt::activemap::TMapPicture::Load(folder.filePath("MAP.jpg"));
  EXPECT_EQ(picture->PixelScale(), 1);
  EXPECT_EQ(picture->Width(), 1520);
}

TEST(MapPictures, SizesKeepTheExtentsAspect) {
  for (const auto& standard : TActiveMap2::kStandardMaps) {
    const QImage picture(PicturesFolder() + standard.FileName);
    ASSERT_FALSE(picture.isNull()) << standard.FileName;
    const TRectS& e = standard.Extent;
    const double height = picture.width() * (e.Top - e.Bottom) / (e.Right - e.Left);
    EXPECT_LE(std::abs(picture.height() - height), 1.0) << standard.FileName;
    EXPECT_EQ(picture.width(), standard.FileName == std::string("images/WORLD.jpg") ? 1520 : 3040);
  }
}

struct City {
  const char* name;
  float latitude, longitude;
};
const City kCities[] = {
    {"Paris", 48.85f, 2.35f},
    {"London", 51.51f, -0.13f},
    {"Berlin", 52.52f, 13.40f},
    {"Madrid", 40.42f, -3.70f},
    {"Rome", 41.90f, 12.50f},
    {"Stockholm", 59.33f, 18.07f},
    {"Warsaw", 52.23f, 21.01f},
    {"Athens", 37.98f, 23.73f},
    {"Dublin", 53.35f, -6.26f},
    {"Lisbon", 38.72f, -9.14f},
    {"Istanbul", 41.01f, 28.98f},
    {"Moscow", 55.76f, 37.62f},
    {"Reykjavik", 64.15f, -21.94f},
    {"New York", 40.71f, -74.01f},
    {"Montreal", 45.50f, -73.57f},
    {"Chicago", 41.88f, -87.63f},
    {"New Orleans", 29.95f, -90.07f},
    {"Denver", 39.74f, -104.99f},
    {"San Francisco", 37.77f, -122.42f},
    {"Vancouver", 49.28f, -123.12f},
    {"Mexico", 19.43f, -99.13f},
    {"Buenos Aires", -34.60f, -58.38f},
    {"Sao Paulo", -23.55f, -46.63f},
    {"Cape Town", -33.92f, 18.42f},
    {"Nairobi", -1.29f, 36.82f},
    {"Cairo", 30.04f, 31.24f},
    {"Mumbai", 19.08f, 72.88f},
    {"Tokyo", 35.68f, 139.69f},
    {"Sydney", -33.87f, 151.21f},
    {"Perth", -31.95f, 115.86f},
    {"Auckland", -36.85f, 174.76f},
    {"Quebec", 46.81f, -71.21f},
};

class MapScreenshots : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    map.SetSelectPrecision(2);
    for (const City& city : kCities)
      map.AddLocation(city.name, city.latitude, city.longitude, 4, nullptr);
    Redraw();
  }
  void Redraw() {
    map.RedrawMap();
    map.ShowAllLocations(map.ShowLocationOptions() ? TActiveMap2::kShowNames : 0);
    map.repaint();
  }
};

TEST_F(MapScreenshots, WorldEuropeAndABlinkingMarker) {
  kt::testing::SaveScreenshot(map, "activemap_world_level0");
  // Into Europe: world level 1 and 2 near Paris, then the European picture.
  for (int i = 0; i < 3; ++i) Click(PixelOf(2.35f, 48.85f));
  ASSERT_EQ(map.CurrentMap(), 2);
  map.SetShowLocationOptions(true);
  Redraw();
  kt::testing::SaveScreenshot(map, "activemap_europe_level1_names");
  Click(PixelOf(3.5f, 49.5f));
  ASSERT_EQ(map.Level(), 2);
  Redraw();
  kt::testing::SaveScreenshot(map, "activemap_europe_level2_names");
  // The world search makes the marker under the mouse blink: orange and
  // bigger, then red.
  TLocation* paris = map.GetLocationAtPos(PixelOf(2.35f, 48.85f).x(), PixelOf(2.35f, 48.85f).y());
  ASSERT_NE(paris, nullptr);
  paris->Size = 5;
  paris->Color = 0x007FFF;
  Redraw();
  kt::testing::SaveScreenshot(map, "activemap_europe_level2_blink");
  EXPECT_EQ(PixelColor(PixelOf(2.35f, 48.85f)), QColor(255, 127, 0));
  // Scrolled to the bottom-right corner of the European picture.
  map.SetShowLocationOptions(false);
  Press({750, 385});
  ASSERT_TRUE(QTest::qWaitFor([this] { return map.AtBottom() && map.AtRight(); }, 15000));
  Release({750, 385});
  Redraw();
  kt::testing::SaveScreenshot(map, "activemap_europe_level2_corner");
  EXPECT_TRUE(messages.empty());
}

TEST_F(MapScreenshots, RegionalPictures) {
  struct Trip {
    const char* name;
    float longitude, latitude;
  };
  for (const Trip& trip :
       {Trip{"activemap_northam_level1", -95, 40}, Trip{"activemap_australia_level1", 140, -30}}) {
    while (map.CurrentMap() != 0) Click({380, 200}, Qt::RightButton);
    while (map.Level() > 0) Click({380, 200}, Qt::RightButton);
    Click(PixelOf(trip.longitude, trip.latitude));
    Click(PixelOf(trip.longitude, trip.latitude));
    Click(PixelOf(trip.longitude, trip.latitude));
    ASSERT_NE(map.CurrentMap(), 0) << trip.name;
    Redraw();
    kt::testing::SaveScreenshot(map, trip.name);
  }
}

}  // namespace
