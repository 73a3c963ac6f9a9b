// The map control driven with synthetic mouse events on the delivered
// pictures: zooming, switching between the world and a regional map, edge
// scrolling, cursors, markers and failures.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cmath>
#include <limits>

#include "kintrail/testing/screenshot.h"
#include "mapcursors.h"
#include "maptesting.h"

using namespace activemap_testing;
using kt::activemap::MapCursor;

namespace {

constexpr float kParisLon = 2.35f, kParisLat = 48.85f;
const QColor kMargin(236, 234, 228);

// Records the map's state at every frame it paints.
class FrameRecorder : public QObject {
 public:
  struct Frame {
    int map;
    TRectS view;
  };
  explicit FrameRecorder(TActiveMap2& map) : Map(map) { Map.installEventFilter(this); }
  ~FrameRecorder() override { Map.removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) frames.push_back({Map.CurrentMap(), Map.View()});
    return false;
  }
  std::vector<Frame> frames;

 private:
  TActiveMap2& Map;
};

float CentreLon(const TRectS& r) {
  return (r.Left + r.Right) / 2;
}
float CentreLat(const TRectS& r) {
  return (r.Top + r.Bottom) / 2;
}

TEST_F(MapTest, InitShowsTheWholeWorldAtLevelZero) {
  EXPECT_EQ(map.Level(), 0);
  EXPECT_EQ(map.CurrentMap(), 0);
  EXPECT_EQ(map.ZoomRect(), (TPixelRect{0, -228, 1520, 562}));
  EXPECT_EQ(map.ShownRect(), map.ZoomRect());
  EXPECT_FLOAT_EQ(map.View().Left, -180);
  EXPECT_FLOAT_EQ(map.View().Right, 180);
  EXPECT_FLOAT_EQ(map.View().Bottom, -61);
  EXPECT_EQ(map.size(), QSize(760, 395));
  // The world is lower than the control: the margin lies above it.
  EXPECT_EQ(PixelColor({380, 50}), kMargin);
  EXPECT_NE(PixelColor({380, 300}), kMargin);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MapTest, ZoomsInToLevelTwoAndOutAgainInThirtyNineFrames) {
  FrameRecorder recorder(map);
  Click(PixelOf(kParisLon, kParisLat));
  EXPECT_EQ(map.Level(), 1);
  EXPECT_EQ(recorder.frames.size(), 39u);
  EXPECT_TRUE(ViewHolds(kParisLon, kParisLat));
  EXPECT_EQ(map.ZoomRect().Width(), 760);  // the picture at its own resolution
  EXPECT_EQ(map.ShownRect(), map.ZoomRect());

  Click(PixelOf(kParisLon, kParisLat));
  EXPECT_EQ(map.Level(), 2);
  EXPECT_EQ(map.ZoomRect().Width(), 380);
  EXPECT_TRUE(ViewHolds(kParisLon, kParisLat));

  Click(PixelOf(kParisLon, kParisLat), Qt::RightButton);
  EXPECT_EQ(map.Level(), 1);
  map.SetZoomState(zsZoomOut);  // a left click zooms out too
  Click(PixelOf(kParisLon, kParisLat));
  EXPECT_EQ(map.Level(), 0);
  EXPECT_EQ(map.CurrentMap(), 0);
  EXPECT_EQ(recorder.frames.size(), 4 * 39u);
}

TEST_F(MapTest, FramesOfAnAnimationArePaced) {
  EXPECT_EQ(map.FrameInterval(), 16);
  QElapsedTimer timer;
  timer.start();
  Click(PixelOf(kParisLon, kParisLat));
  // 38 gaps between the 39 frames.
  EXPECT_GE(timer.elapsed(), 38 * 16);
}

TEST_F(MapTest, RightClickAtLevelZeroOnTheWorldDoesNothing) {
  const TPixelRect before = map.ZoomRect();
  const TRectS view = map.View();
  FrameRecorder recorder(map);
  Click({380, 300}, Qt::RightButton);
  Click({380, 300}, Qt::MiddleButton);
  EXPECT_EQ(map.Level(), 0);
  EXPECT_EQ(map.ZoomRect(), before);
  EXPECT_EQ(map.View(), view);
  EXPECT_TRUE(recorder.frames.empty());
}

TEST_F(MapTest, SwitchesFromTheWorldToEuropeWithAPanAndBack) {
  Click(PixelOf(kParisLon, kParisLat));
  Click(PixelOf(kParisLon, kParisLat));
  ASSERT_EQ(map.Level(), 2);
  const float startLon = CentreLon(map.View());

  FrameRecorder recorder(map);
  Click(PixelOf(kParisLon, kParisLat));
  EXPECT_EQ(map.CurrentMap(), 2);
  EXPECT_EQ(map.Level(), 1);
  EXPECT_TRUE(ViewHolds(kParisLon, kParisLat));
  EXPECT_EQ(map.ZoomRect().Width(), 760);
  // Twenty frames of the pan on the world picture towards Europe's centre
  // (33°E), then the zoom on the European picture.
  ASSERT_EQ(recorder.frames.size(), 20u + 39u);
  float previousLon = startLon;
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(recorder.frames[i].map, 0) << i;
    EXPECT_GT(CentreLon(recorder.frames[i].view), previousLon) << i;
    previousLon = CentreLon(recorder.frames[i].view);
  }
  EXPECT_NEAR(previousLon, 33, 0.5);
  for (size_t i = 20; i < recorder.frames.size(); ++i) EXPECT_EQ(recorder.frames[i].map, 2) << i;
  // The zoom starts from the world's last view, seen on the new picture.
  EXPECT_NEAR(CentreLon(recorder.frames[20].view), 33, 1);

  // Zoom-in at level 2 on a regional picture does nothing, even over
  // another extent's ground.
  Click(PixelOf(kParisLon, kParisLat));
  ASSERT_EQ(map.Level(), 2);
  const TPixelRect atTwo = map.ZoomRect();
  Click(PixelOf(kParisLon, kParisLat));
  EXPECT_EQ(map.Level(), 2);
  EXPECT_EQ(map.CurrentMap(), 2);
  EXPECT_EQ(map.ZoomRect(), atTwo);

  // Out to level 0 on Europe, then back to the world at level 1.
  Click(PixelOf(kParisLon, kParisLat), Qt::RightButton);
  Click(PixelOf(kParisLon, kParisLat), Qt::RightButton);
  ASSERT_EQ(map.Level(), 0);
  ASSERT_EQ(map.CurrentMap(), 2);
  Click(PixelOf(kParisLon, kParisLat), Qt::RightButton);
  EXPECT_EQ(map.CurrentMap(), 0);
  EXPECT_EQ(map.Level(), 1);
  EXPECT_EQ(map.ZoomRect().Width(), 760);
  EXPECT_TRUE(ViewHolds(kParisLon, kParisLat));
  EXPECT_TRUE(messages.empty());
}

class MapWheelTest : public MapTest {
 protected:
  void Wheel(QPoint at, int angle) {
    QWheelEvent event(QPointF(at), QPointF(map.mapToGlobal(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &event);
  }
  void Drag(QPoint from, QPoint to) {
    Press(from);
    const QPoint way = to - from;
    for (int i = 1; i <= 4; ++i)
      Send(QEvent::MouseMove, from + way * i / 4, Qt::NoButton, Qt::LeftButton);
    Release(to);
  }
  // How far (the larger of the two directions) a geographic point is drawn from `at`.
  int Off(float longitude, float latitude, QPoint at) const {
    const QPoint d = PixelOf(longitude, latitude) - at;
    return std::max(std::abs(d.x()), std::abs(d.y()));
  }
};

TEST_F(MapWheelTest, WheelZoomsInAndOutAboutThePointer) {
  // Nairobi, away from the centre and from the picture's edges at every
  // level: it stays under the pointer through each notch, within the
  // truncations to whole pixels (a picture pixel is two screen pixels at
  // level 2; the view's edge and the marker's pixel are each truncated).
  constexpr float kNairobiLon = 36.82f, kNairobiLat = -1.29f;
  const QPoint pointer = PixelOf(kNairobiLon, kNairobiLat);
  ASSERT_GT((pointer - QPoint(380, 197)).manhattanLength(), 100);
  FrameRecorder recorder(map);
  Wheel(pointer, 120);
  EXPECT_EQ(map.Level(), 1);
  EXPECT_EQ(recorder.frames.size(), 39u);  // the designed animation
  EXPECT_LE(Off(kNairobiLon, kNairobiLat, pointer), 2);
  Wheel(pointer, 60);  // half a notch does nothing yet
  EXPECT_EQ(map.Level(), 1);
  Wheel(pointer, 60);
  EXPECT_EQ(map.Level(), 2);
  EXPECT_LE(Off(kNairobiLon, kNairobiLat, pointer), 3);
  Wheel(pointer, -120);
  EXPECT_EQ(map.Level(), 1);
  EXPECT_LE(Off(kNairobiLon, kNairobiLat, pointer), 2);
  Wheel(pointer, -120);
  EXPECT_EQ(map.Level(), 0);

  // At level 2 of the world the wheel goes into the regional picture, as a click does.
  for (int i = 0; i < 3; ++i) Wheel(PixelOf(kParisLon, kParisLat), 120);
  EXPECT_EQ(map.CurrentMap(), 2);
  EXPECT_EQ(map.Level(), 1);
  EXPECT_TRUE(ViewHolds(kParisLon, kParisLat));
  // And out again to the world, where it stops at level 0.
  Wheel(PixelOf(kParisLon, kParisLat), -120);
  ASSERT_EQ(map.Level(), 0);
  Wheel(PixelOf(kParisLon, kParisLat), -120);
  EXPECT_EQ(map.CurrentMap(), 0);
  EXPECT_EQ(map.Level(), 1);
  Wheel({380, 200}, -120);
  Wheel({380, 200}, -120);
  EXPECT_EQ(map.Level(), 0);
  EXPECT_EQ(map.CurrentMap(), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MapWheelTest, DragPansARegionalMapAndAClickStillZooms) {
  for (int i = 0; i < 3; ++i) Click(PixelOf(kParisLon, kParisLat));
  ASSERT_EQ(map.CurrentMap(), 2);
  ASSERT_EQ(map.Level(), 1);
  // The press's point follows the mouse; the release does not zoom.
  const QPoint from = PixelOf(kParisLon, kParisLat);
  const QPoint to = from + QPoint(-150, 60);
  Drag(from, to);
  EXPECT_EQ(map.Level(), 1);
  EXPECT_EQ(map.CurrentMap(), 2);
  EXPECT_LE(Off(kParisLon, kParisLat, to), 2);
  // A press and release without moving is the designed click.
  Click(PixelOf(kParisLon, kParisLat));
  EXPECT_EQ(map.Level(), 2);
  // At an edge of the picture the drag goes no further.
  Drag({380, 200}, {700, 200});
  Drag({380, 200}, {700, 200});
  Drag({380, 200}, {700, 200});
  EXPECT_TRUE(map.AtLeft());
  EXPECT_EQ(map.ShownRect().Left, 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MapWheelTest, RevealLocationBringsAMarkerIntoView) {
  TLocation* boston = map.AddLocation("boston", 42.36f, -71.06f, 4, nullptr);
  for (int i = 0; i < 3; ++i) Click(PixelOf(kParisLon, kParisLat));
  ASSERT_EQ(map.CurrentMap(), 2);
  EXPECT_FALSE(map.LocationInView(*boston));
  map.RevealLocation(*boston);
  EXPECT_EQ(map.CurrentMap(), 0);
  EXPECT_TRUE(map.LocationInView(*boston));
  // At level 2 of the world, out of view: an animated move at that level.
  Wheel(PixelOf(-71.06f, 42.36f), 120);
  ASSERT_EQ(map.Level(), 2);
  TLocation* sydney = map.AddLocation("sydney", -33.87f, 151.21f, 4, nullptr);
  ASSERT_FALSE(map.LocationInView(*sydney));
  map.RevealLocation(*sydney);
  EXPECT_EQ(map.Level(), 2);
  EXPECT_TRUE(map.LocationInView(*sydney));
  EXPECT_FALSE(map.LocationInView(*boston));
}

TEST_F(MapTest, ClickDuringAnAnimationDoesNotStartASecondOne) {
  // The posted press arrives while the zoom lets events through.
  const QPoint at = PixelOf(kParisLon, kParisLat);
  QCoreApplication::postEvent(
      &map, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), QPointF(map.mapToGlobal(at)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  Click(at);
  QCoreApplication::processEvents();
  EXPECT_EQ(map.Level(), 1);
}

TEST_F(MapTest, EdgeScrollRunsWhileHeldAndStopsAtThePictureEdge) {
  Click(PixelOf(20, 0));
  ASSERT_EQ(map.Level(), 1);
  ASSERT_FALSE(map.AtTop());
  FrameRecorder recorder(map);
  const float before = CentreLat(map.View());
  Press({380, 10});
  EXPECT_TRUE(map.Scrolling());
  ASSERT_EQ(recorder.frames.size(), 1u);  // the first step at once
  const float firstStep = CentreLat(map.View()) - before;
  EXPECT_GT(firstStep, 0);  // north
  EXPECT_FLOAT_EQ(CentreLon(map.View()), CentreLon(recorder.frames[0].view));

  ASSERT_TRUE(QTest::qWaitFor([this] { return map.AtTop(); }, 10000));
  EXPECT_EQ(map.ShownRect().Top, 0);
  EXPECT_FLOAT_EQ(map.View().Top, 72.2f);
  // Each tick goes 10 % further than the one before, until the edge holds it.
  ASSERT_GE(recorder.frames.size(), 4u);
  const float step1 = CentreLat(recorder.frames[1].view) - CentreLat(recorder.frames[0].view);
  const float step2 = CentreLat(recorder.frames[2].view) - CentreLat(recorder.frames[1].view);
  EXPECT_GT(step1, firstStep);
  EXPECT_GT(step2, step1);

  // Held on: the view stays at the edge.
  QTest::qWait(250);
  EXPECT_EQ(map.ShownRect().Top, 0);
  Release({380, 10});
  EXPECT_FALSE(map.Scrolling());
  const size_t frames = recorder.frames.size();
  QTest::qWait(250);
  EXPECT_EQ(recorder.frames.size(), frames);

  // A press in the top band at the top edge neither scrolls nor zooms.
  const TPixelRect atTop = map.ZoomRect();
  Click({380, 10});
  EXPECT_FALSE(map.Scrolling());
  EXPECT_EQ(map.Level(), 1);
  EXPECT_EQ(map.ZoomRect(), atTop);
}

TEST_F(MapTest, PressScrollsDownWithinSixtyPixelsOfTheBottom) {
  Click(PixelOf(20, 0));
  ASSERT_FALSE(map.AtBottom());
  const float before = CentreLat(map.View());
  Move({380, 350});
  EXPECT_EQ(map.cursor(),
            MapCursor(kt::activemap::kCursorMagnifyPlus));  // not in the cursor's band
  Press({380, 350});
  EXPECT_TRUE(map.Scrolling());
  EXPECT_LT(CentreLat(map.View()), before);
  Release({380, 350});
}

TEST_F(MapTest, CursorOverEachBand) {
  struct Case {
    QPoint at;
    int cursor;
  };
  // Level 0: the magnifier everywhere, edge bands included.
  for (const QPoint at : {QPoint(380, 200), QPoint(380, 10), QPoint(5, 5)}) {
    Move(at);
    EXPECT_EQ(map.cursor(), MapCursor(kt::activemap::kCursorMagnifyPlus));
  }
  map.SetZoomState(zsZoomOut);
  Move({380, 200});
  EXPECT_EQ(map.cursor(), MapCursor(kt::activemap::kCursorMagnifyMinus));
  map.SetZoomState(zsZoomIn);

  Click(PixelOf(20, 0));
  ASSERT_EQ(map.Level(), 1);
  const Case cases[] = {
      {{380, 200}, kt::activemap::kCursorMagnifyPlus},
      {{380, 10}, 16},
      {{380, 385}, 32},
      {{10, 200}, 128},
      {{750, 200}, 64},
      {{10, 10}, 144},
      {{750, 10}, 80},
      {{10, 385}, 160},
      {{750, 385}, 96},
  };
  for (const Case& c : cases) {
    Move(c.at);
    EXPECT_EQ(map.cursor(), MapCursor(c.cursor)) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(map.cursor().shape(), Qt::BitmapCursor);
  }

  // Over a marker: the hand.
  map.AddLocation("here", 0, 20, 4, nullptr);
  Move(PixelOf(20, 0));
  EXPECT_EQ(map.cursor().shape(), Qt::PointingHandCursor);

  // Along an edge the view touches, the band shows the ordinary arrow.
  Click({380, 200}, Qt::RightButton);
  Click(PixelOf(kParisLon, kParisLat));
  ASSERT_TRUE(map.AtTop());
  Move({380, 10});
  EXPECT_EQ(map.cursor().shape(), Qt::ArrowCursor);
}

TEST(MapCursors, EveryCursorHasItsPictureAndHotSpot) {
  for (const int number : {5, 6, 16, 32, 64, 128, 80, 96, 144, 160}) {
    const QImage picture(kt::activemap::MapCursorResource(number));
    ASSERT_FALSE(picture.isNull()) << number;
    EXPECT_FALSE(picture.text("HotSpotX").isEmpty()) << number;
    const QCursor cursor = MapCursor(number);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << number;
    EXPECT_EQ(cursor.hotSpot(), kt::activemap::MapCursorHotSpot(number)) << number;
    EXPECT_TRUE(QRect(0, 0, 32, 32).contains(cursor.hotSpot())) << number;
  }
  // Arrows point where they scroll: the hot spot lies on that side.
  EXPECT_LT(kt::activemap::MapCursorHotSpot(16).y(), 8);
  EXPECT_GT(kt::activemap::MapCursorHotSpot(32).y(), 24);
  EXPECT_LT(kt::activemap::MapCursorHotSpot(128).x(), 8);
  EXPECT_GT(kt::activemap::MapCursorHotSpot(64).x(), 24);
  EXPECT_EQ(MapCursor(7).shape(), Qt::ArrowCursor);
}

TEST_F(MapTest, ClickOnAMarkerCallsOnClickOnLocationAndDoesNotZoom) {
  TLocation* paris = map.AddLocation("Paris", kParisLat, kParisLon, 4, &map);
  map.RedrawMap();
  map.ShowAllLocations(map.ShowLocationOptions());
  const QPoint at = PixelOf(kParisLon, kParisLat) + QPoint(2, -1);

  // Not connected: the click zooms as anywhere else.
  Click(at);
  EXPECT_EQ(map.Level(), 1);
  Click(PixelOf(kParisLon, kParisLat), Qt::RightButton);
  ASSERT_EQ(map.Level(), 0);

  struct Call {
    TActiveMap2* sender;
    Qt::MouseButton button;
    Qt::KeyboardModifiers shift;
    int x, y;
  };
  std::vector<Call> calls;
  QObject::connect(&map, &TActiveMap2::OnClickOnLocation,
                   [&calls](TActiveMap2* sender, Qt::MouseButton button,
                            Qt::KeyboardModifiers shift, int x, int y) {
                     calls.push_back({sender, button, shift, x, y});
                   });
  const QPoint marker = PixelOf(kParisLon, kParisLat) + QPoint(2, -1);
  Click(marker, Qt::RightButton);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sender, &map);
  EXPECT_EQ(calls[0].button, Qt::RightButton);
  EXPECT_EQ(QPoint(calls[0].x, calls[0].y), marker);
  EXPECT_EQ(map.Level(), 0);
  EXPECT_EQ(map.GetLocationAtPos(calls[0].x, calls[0].y), paris);
  EXPECT_EQ(map.GetLocationAtPos(calls[0].x, calls[0].y)->Data, &map);
}

TEST_F(MapTest, HitTestingFindsEveryMarkerUnderAPoint) {
  map.SetSelectPrecision(2);
  TLocation* first = map.AddLocation("first", 10, 10, 4, nullptr);
  TLocation* second = map.AddLocation("second", 10, 10, 4, nullptr);
  map.AddLocation("elsewhere", -30, 120, 4, nullptr);
  const QPoint at = PixelOf(10, 10);
  EXPECT_EQ(map.GetLocationAtPos(at.x() + 5, at.y()), first);
  EXPECT_EQ(map.GetLocationAtPos(at.x(), at.y() - 5), first);
  EXPECT_EQ(map.GetLocationAtPos(at.x() + 6, at.y()), nullptr);
  EXPECT_EQ(map.GetLocationAtPos(at.x(), at.y() - 6), nullptr);
  EXPECT_EQ(map.GetLocationAtPos(at.x(), at.y(), first), second);
  EXPECT_EQ(map.GetLocationAtPos(at.x(), at.y(), second), nullptr);
  TLocation stranger;
  EXPECT_EQ(map.GetLocationAtPos(at.x(), at.y(), &stranger), nullptr);
}

TEST_F(MapTest, MarkersAreDrawnAndRemoved) {
  map.AddLocation("Sydney", -33.87f, 151.21f, 4, nullptr);
  auto red = std::make_unique<TLocation>();
  red->Latitude = -1.29f;
  red->Longitude = 36.82f;
  red->Size = 3;
  red->Color = 0x0000FF;
  map.AddLocation(std::move(red));
  EXPECT_EQ(map.Locations().size(), 2u);
  map.RedrawMap();
  map.ShowAllLocations(0);
  const QPoint sydney = PixelOf(151.21f, -33.87f);
  EXPECT_EQ(PixelColor(sydney), QColor(Qt::white));
  EXPECT_EQ(PixelColor(sydney + QPoint(-4, -4)), QColor(Qt::black));  // the outline
  EXPECT_EQ(PixelColor(sydney + QPoint(3, 3)), QColor(Qt::black));
  EXPECT_NE(PixelColor(sydney + QPoint(4, 4)), QColor(Qt::black));
  EXPECT_EQ(PixelColor(PixelOf(36.82f, -1.29f)), QColor(Qt::red));

  // Ellipses leave the corners of the marker's square alone.
  map.RedrawMap();
  map.ShowAllLocations(TActiveMap2::kShowEllipses);
  EXPECT_EQ(PixelColor(sydney), QColor(Qt::white));
  EXPECT_NE(PixelColor(sydney + QPoint(-4, -4)), QColor(Qt::black));

  // Markers nowhere near the map are neither drawn nor hit, and do no harm.
  map.AddLocation("far", 1e30f, -1e30f, 4, nullptr);
  map.AddLocation("nowhere", std::nanf(""), std::nanf(""), 4, nullptr);
  map.AddLocation("huge", 0, 0, std::numeric_limits<int>::max(), nullptr);
  map.ShowAllLocations(TActiveMap2::kShowNames);
  EXPECT_EQ(map.GetLocationAtPos(0, 0), map.Locations().back().get());  // "huge" covers all

  map.RemoveAllLocations();
  EXPECT_TRUE(map.Locations().empty());
  EXPECT_NE(PixelColor(sydney), QColor(Qt::white));
}

TEST_F(MapTest, UnreadableRegionalPictureLeavesTheWorldShown) {
  QTemporaryDir folder;
  const QString broken = folder.filePath("EUROPE.jpg");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  map.SetMap(2, broken, TActiveMap2::kStandardMaps[2].Extent);
  Click(PixelOf(kParisLon, kParisLat));
  Click(PixelOf(kParisLon, kParisLat));
  const TPixelRect atTwo = map.ZoomRect();
  Click(PixelOf(kParisLon, kParisLat));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains(broken)) << messages[0].toStdString();
  EXPECT_EQ(map.CurrentMap(), 0);
  EXPECT_EQ(map.Level(), 2);
  EXPECT_EQ(map.ZoomRect(), atTwo);
}

TEST_F(MapTest, ZoomOnASlotWithoutPictureShowsTheStretchError) {
  const TPixelRect before = map.ZoomRect();
  map.ZoomIt(4, 0, 1, 0, 0, 80);
  EXPECT_EQ(messages, std::vector<QString>{"erreur StretchBlt"});  // once, not per frame
  EXPECT_EQ(map.ZoomRect(), before);
  EXPECT_EQ(map.Level(), 0);
}

TEST(MapInit, MissingWorldPictureRaises) {
  TActiveMap2 map;
  map.SetMap(0, "/nonexistent/WORLD.jpg", TActiveMap2::kStandardMaps[0].Extent);
  EXPECT_THROW(map.Init(), EMapPictureError);
}

TEST(MapProperties, PublishedWithTheirDefaults) {
  TActiveMap2 map;
  EXPECT_EQ(map.property("ShowLocationOptions").toBool(), false);
  EXPECT_EQ(map.property("StretchBltMode").toInt(), 4);
  EXPECT_EQ(map.property("SelectPrecision").toInt(), 0);
  EXPECT_EQ(map.ZoomState(), zsZoomIn);
  EXPECT_TRUE(map.setProperty("SelectPrecision", 2));
  EXPECT_EQ(map.SelectPrecision(), 2);
  EXPECT_EQ(map.objectName(), "ActiveMap2");
  EXPECT_FLOAT_EQ(TActiveMap2::ConvertLL("-123456"), -12.576f);
  EXPECT_THROW(TActiveMap2::ConvertLL("12a"), std::invalid_argument);
}

}  // namespace
