// The map's arithmetic: projection, picture rectangles, zoom targets, the
// frames of an animation, edge bands, hit-testing and packed coordinates.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mapgeometry.h"

using namespace kt::activemap;

// Lets googletest print a failing rectangle as (left, top, right, bottom) rather than as raw
// bytes.
void PrintTo(const TPixelRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace kt::activemap {
// Declared inside kt::activemap so that googletest finds it for TPoint by argument-dependent
// lookup.
void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
}  // namespace kt::activemap

namespace {

// Extents run left, top, right, bottom in degrees; the world spans 360° by 133.2°, Europe 90° by
// 35.1°.
const TRectS kWorld(-180, 72.2f, 180, -61);
const TRectS kEurope(-12, 63, 78, 27.9f);
constexpr int kWidth = 760;
constexpr int kHeight = 395;
// Height over width of the control, passed to ZoomTarget; the expected rectangles keep that shape,
// 1520 wide by 790 high.
constexpr float kRatio = float(kHeight) / float(kWidth);

TEST(Projection, PlacesPointsOfTheViewTruncatingTowardZero) {
  struct Case {
    const char* what;
    TRectS view;
    float longitude, latitude;
    TPoint expected;
  };
  // Paris on the world: x = 182.35 / 360 × 760 = 384.96 → 384 and y = 23.35 / 133.2 × 395 = 69.2 →
  // 69; 190°W gives −21.1, truncated to −21 rather than floored to −22.
  const Case cases[] = {
      {"top-left corner", kWorld, -180, 72.2f, {0, 0}},
      {"Paris on the world", kWorld, 2.35f, 48.85f, {384, 69}},
      {"Sydney on the world", kWorld, 151.21f, -33.87f, {699, 314}},
      {"west and north of the view: toward zero", kWorld, -190, 80, {-21, -23}},
      {"Paris on Europe", kEurope, 2.35f, 48.85f, {121, 159}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GeoToClient(c.view, kWidth, kHeight, c.longitude, c.latitude), c.expected)
        << c.what;
  }
}

TEST(Projection, InverseGivesTheGeographicPointOfAPixel) {
  struct Case {
    int x, y;
    float longitude, latitude;
  };
  // Pixel (190, 100) lies a quarter across and 100/395 down: −180 + 90 = −90°, and 72.2 − 33.72 =
  // 38.478°.
  const Case cases[] = {
      {0, 0, -180, 72.2f}, {380, 0, 0, 72.2f}, {760, 395, 180, -61}, {190, 100, -90, 38.47848f}};
  for (const Case& c : cases) {
    const TGeoPoint at = ClientToGeo(kWorld, kWidth, kHeight, c.x, c.y);
    EXPECT_FLOAT_EQ(at.Longitude, c.longitude) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(at.Latitude, c.latitude) << c.x << "," << c.y;
  }
  // A pixel's geographic point lands back on the pixel, give or take the
  // truncation of a value that single precision puts just below it.
  for (int x = 0; x < kWidth; x += 37) {
    for (int y = 0; y < kHeight; y += 29) {
      const TGeoPoint at = ClientToGeo(kEurope, kWidth, kHeight, x, y);
      const TPoint back = GeoToClient(kEurope, kWidth, kHeight, at.Longitude, at.Latitude);
      EXPECT_LE(std::abs(back.X - x), 1);
      EXPECT_LE(std::abs(back.Y - y), 1);
    }
  }
}

// A zero-sized view divides by zero; the expectations pin an infinite quotient to INT_MAX and 0/0
// to 0 instead of leaving the float-to-int conversion undefined.
TEST(Projection, DegenerateViewGivesNoUndefinedValues) {
  const TRectS empty(-200, -200, -200, -200);  // a slot without a map
  const TPoint at = GeoToClient(empty, kWidth, kHeight, 10, 10);
  EXPECT_EQ(at.X, std::numeric_limits<int>::max());
  EXPECT_EQ(at.Y, std::numeric_limits<int>::max());
  EXPECT_EQ(GeoToClient(empty, kWidth, kHeight, -200, -200), (TPoint{0, 0}));  // 0/0
}

TEST(PictureRectangles, GeographyAndPixelsBothWays) {
  struct Case {
    const char* what;
    TRectS geo, extent;
    int pictureWidth, pictureHeight;
    TPixelRect pixels;
  };
  // For part of Europe each edge is truncated: left 12 / 90 × 3040 = 405.3 → 405, top 13 / 35.1 ×
  // 1186 = 439.3 → 439, bottom 23 / 35.1 × 1186 = 777.2 → 777.
  const Case cases[] = {
      {"whole world", kWorld, kWorld, 1520, 562, {0, 0, 1520, 562}},
      {"whole Europe", kEurope, kEurope, 3040, 1186, {0, 0, 3040, 1186}},
      {"part of Europe, each edge truncated", TRectS(0, 50, 45, 40), kEurope, 3040, 1186,
       {405, 439, 1925, 777}},
      {"Europe's extent in the world", kEurope, kWorld, 1520, 562, {709, 38, 1089, 186}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GeoToPicture(c.geo, c.extent, c.pictureWidth, c.pictureHeight), c.pixels)
        << c.what;
  }
  // Back from pixels: the world picture with the margin above it at level 0.
  const TRectS view = PictureToGeo({0, -228, 1520, 562}, kWorld, 1520, 562);
  // 228 margin rows above the picture add 228 / 562 × 133.2 = 54.04° above its top, so the view
  // reaches 126.24°N.
  EXPECT_FLOAT_EQ(view.Left, -180);
  EXPECT_FLOAT_EQ(view.Right, 180);
  EXPECT_NEAR(view.Top, 126.2378f, 1e-3);
  EXPECT_FLOAT_EQ(view.Bottom, -61);
  const TRectS part = PictureToGeo({405, 439, 1925, 777}, kEurope, 3040, 1186);
  EXPECT_NEAR(part.Left, -0.0099, 1e-3);
  EXPECT_NEAR(part.Right, 44.9901, 1e-3);
  EXPECT_NEAR(part.Top, 50.0076, 1e-3);
  EXPECT_NEAR(part.Bottom, 40.0045, 1e-3);
}

TEST(ZoomTargets, EachLevelAndEdge) {
  struct Case {
    const char* what;
    TRectS extent;
    int pictureWidth, pictureHeight;
    float longitude, latitude;
    int level;
    TPixelRect rect;
    bool atLeft, atRight, atTop, atBottom;
  };
  // Rectangles are twice LevelHalfWidth wide: 1520, 760 and 380. The flags follow the clamps that
  // moved a rectangle, not merely an edge it touches. At level 0, Init's point sits at x 764.2 −
  // 760 → 4, the right end 1524 is pulled back to 1520, so AtRight holds while AtLeft stays false
  // though Left is 0. Paris at level 1 centres at x 769.9 → Left 389, and its top, 98.5 − 197.5,
  // is clamped to 0.
  const Case cases[] = {
      // The world at level 0 is lower than the control: the margin ends above it.
      {"world, level 0, Init's point", kWorld, 1520, 562, 1, 1, 0, {0, -228, 1520, 562},
       false, true, true, true},
      {"world, level 1, Paris: top edge", kWorld, 1520, 562, 2.35f, 48.85f, 1, {389, 0, 1149, 395},
       false, false, true, false},
      {"world, level 2, Sydney: right edge", kWorld, 1520, 562, 151.21f, -33.87f, 2,
       {1140, 348, 1520, 546}, false, true, false, false},
      {"world, level 2, south-west: left and bottom", kWorld, 1520, 562, -170, -55, 2,
       {0, 364, 380, 562}, true, false, false, true},
      {"Europe, level 1, Paris: inside", kEurope, 3040, 1186, 2.35f, 48.85f, 1,
       {104, 280, 864, 675}, false, false, false, false},
      {"Europe, level 0, far east: right edge", kEurope, 3040, 1186, 77, 45, 0,
       {1520, 213, 3040, 1003}, false, true, false, false},
      // A picture narrower than the rectangle keeps its far edge on the right.
      {"narrow picture", kEurope, 1000, 1186, 30, 45, 0, {-520, 213, 1000, 1003}, true, true,
       false, false},
  };
  // In the narrow picture both clamps fire and the right one comes last: Left becomes 1000 − 1520
  // = −520 with both flags set.
  for (const Case& c : cases) {
    const TZoomTarget t = ZoomTarget(c.extent, c.pictureWidth, c.pictureHeight, c.longitude,
                                     c.latitude, c.level, kWidth, kRatio);
    EXPECT_EQ(t.Rect, c.rect) << c.what;
    EXPECT_EQ(t.AtLeft, c.atLeft) << c.what;
    EXPECT_EQ(t.AtRight, c.atRight) << c.what;
    EXPECT_EQ(t.AtTop, c.atTop) << c.what;
    EXPECT_EQ(t.AtBottom, c.atBottom) << c.what;
  }
  // Half of the rectangle's width at a level; it halves with each level, so level 2 shows a
  // quarter of level 0's width.
  EXPECT_EQ(LevelHalfWidth(0, kWidth), 760);
  EXPECT_EQ(LevelHalfWidth(1, kWidth), 380);
  EXPECT_EQ(LevelHalfWidth(2, kWidth), 190);
}

TEST(ZoomFrames, BigStepsFirstSingleStepsAtTheEnd) {
  // Eighty steps give 39 frames: strides of 5, 4, 3 and 2 first, then every value from 60 to 80,
  // the count the window tests expect from a zoom.
  std::vector<int> eighty = {1, 6, 11, 16, 21, 26, 30, 34, 37, 40, 43, 46, 49, 51, 53, 55, 57, 59};
  for (int r = 60; r <= 80; ++r) eighty.push_back(r);
  EXPECT_EQ(eighty.size(), 39u);
  EXPECT_EQ(ZoomFrames(80), eighty);
  EXPECT_EQ(ZoomFrames(20), (std::vector<int>{1, 6, 10, 13, 15, 16, 17, 18, 19, 20}));
  // A single step draws only the target; zero or negative counts give no frame at all.
  EXPECT_EQ(ZoomFrames(1), (std::vector<int>{1}));
  EXPECT_TRUE(ZoomFrames(0).empty());
  EXPECT_TRUE(ZoomFrames(-5).empty());
  // Two steps would draw r = 1 only; the target is drawn as well.
  EXPECT_EQ(ZoomFrames(2), (std::vector<int>{1, 2}));
}

TEST(ZoomFrames, EveryCountEndsOnTheTarget) {
  for (int steps = 1; steps <= 400; ++steps) {
    const std::vector<int> frames = ZoomFrames(steps);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), 1) << steps;
    EXPECT_EQ(frames.back(), steps) << steps;
    for (size_t i = 1; i < frames.size(); ++i) ASSERT_GT(frames[i], frames[i - 1]) << steps;
  }
}

TEST(ZoomFrames, FrameRectanglesMoveAndResizeInIntegers) {
  const TPixelRect from{0, -228, 1520, 562};
  const TPixelRect to{389, 0, 1149, 395};
  // Left and top move linearly while width and height shrink on their own; right and bottom are
  // their sums. At 40 of 80: Left 389 × 40 / 80 = 194.5 → 194, width 1520 − 380 = 1140, Right 194
  // + 1140 = 1334.
  EXPECT_EQ(FrameRect(from, to, 80, 80), to);
  // (395 − 790) × 40 / 80 = −197.5 truncates toward zero.
  EXPECT_EQ(FrameRect(from, to, 40, 80), (TPixelRect{194, -114, 1334, 479}));
  // At 1 of 80 every share truncates toward zero: Left 4.86 → 4, Top −228 + 2.85 → −226, width
  // 1520 − 9.5 → 1511.
  EXPECT_EQ(FrameRect(from, to, 1, 80), (TPixelRect{4, -226, 1515, 560}));
}

TEST(Stretch, PlacesThePartInsideThePicture) {
  // The world at level 0: the upper 114 rows of the control are margin.
  TStretchPlacement p = PlaceStretch({0, -228, 1520, 562}, 1520, 562, 760, 395);
  // Level 0 maps two picture pixels to one control pixel: the 228 margin rows become 114 control
  // rows, the 562 picture rows 281, and Covers is false because the margin is left to fill.
  ASSERT_FALSE(p.Empty);
  EXPECT_FALSE(p.Covers);
  EXPECT_DOUBLE_EQ(p.SourceTop, 0);
  EXPECT_DOUBLE_EQ(p.SourceHeight, 562);
  EXPECT_DOUBLE_EQ(p.TargetTop, 114);
  EXPECT_DOUBLE_EQ(p.TargetHeight, 281);
  EXPECT_DOUBLE_EQ(p.TargetWidth, 760);

  p = PlaceStretch({389, 0, 1149, 395}, 1520, 562, 760, 395);
  EXPECT_TRUE(p.Covers);
  EXPECT_DOUBLE_EQ(p.SourceLeft, 389);
  EXPECT_DOUBLE_EQ(p.TargetLeft, 0);
  EXPECT_DOUBLE_EQ(p.TargetHeight, 395);

  // Nothing to copy when the rectangle lies beyond the picture or has no width.
  EXPECT_TRUE(PlaceStretch({1600, 0, 2000, 200}, 1520, 562, 760, 395).Empty);
  EXPECT_TRUE(PlaceStretch({10, 10, 10, 200}, 1520, 562, 760, 395).Empty);
}

TEST(EdgeBands, CursorCodeOverEachBand) {
  struct Case {
    int x, y;
    TEdges edges;
    int code;
  };
  const TEdges none;
  // Bands are 30 pixels deep: up for y 0 to 29, down from 366 = 395 − 29, right from 731. A point
  // in the band of any touched edge gives −1, even in a corner whose other band is free.
  const Case cases[] = {
      {380, 200, none, 0},
      {380, 10, none, kArrowUp},
      {380, 29, none, kArrowUp},
      {380, 30, none, 0},
      {380, 366, none, kArrowDown},
      {380, 365, none, 0},
      {380, 340, none, 0},  // a press scrolls here, the cursor does not say so
      {10, 200, none, kArrowLeft},
      {731, 200, none, kArrowRight},
      {730, 200, none, 0},
      {10, 10, none, kArrowUp + kArrowLeft},
      {750, 10, none, kArrowUp + kArrowRight},
      {10, 385, none, kArrowDown + kArrowLeft},
      {750, 385, none, kArrowDown + kArrowRight},
      {380, 10, {.AtTop = true}, -1},
      {10, 10, {.AtLeft = true}, -1},
      {10, 10, {.AtTop = true}, -1},
      {750, 385, {.AtBottom = true}, -1},
      {380, 10, {.AtLeft = true, .AtBottom = true}, kArrowUp},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EdgeCode(c.x, c.y, kWidth, kHeight, c.edges), c.code) << c.x << "," << c.y;
}

TEST(EdgeBands, PressScrollsStopsOrZooms) {
  // A scroll step is one sixty-fourth of the view: 90 / 64 = 1.40625° across and 50 / 64 =
  // 0.78125° up or down, with north positive.
  const TRectS view(-90, 60, 0, 10);  // 90° wide, 50° high
  using A = TScrollStart::Action;
  struct Case {
    int x, y;
    TEdges edges;
    A what;
    float dx, dy;
  };
  const TEdges none;
  // The press band at the bottom is deeper than the cursor's: y 340 still scrolls, while 335
  // zooms.
  const Case cases[] = {
      {380, 200, none, A::Zoom, 0, 0},
      {380, 10, none, A::Scroll, 0, 0.78125f},  // north
      {380, 10, {.AtTop = true}, A::Stop, 0, 0},
      {380, 340, none, A::Scroll, 0, -0.78125f},
      {380, 335, none, A::Zoom, 0, 0},
      {380, 340, {.AtBottom = true}, A::Stop, 0, 0},
      {10, 200, none, A::Scroll, -1.40625f, 0},
      {750, 200, none, A::Scroll, 1.40625f, 0},
      {10, 10, none, A::Scroll, -1.40625f, 0.78125f},
      // One touched edge stops the whole press, even in a corner.
      {10, 10, {.AtLeft = true}, A::Stop, 0, 0},
  };
  for (const Case& c : cases) {
    const TScrollStart s = ScrollStart(c.x, c.y, kWidth, kHeight, view, c.edges);
    EXPECT_EQ(s.What, c.what) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(s.DX, c.dx) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(s.DY, c.dy) << c.x << "," << c.y;
  }
}

// Size 4 with precision 2 reaches five pixels along each axis and on the diagonal as well, but not
// six.
TEST(HitTesting, SizeFourPrecisionTwoHitsAtFivePixelsNotSix) {
  const TPoint marker{100, 100};
  for (const int d : {-5, 0, 5}) {
    EXPECT_TRUE(HitsMarker(100 + d, 100, marker, 4, 2)) << d;
    EXPECT_TRUE(HitsMarker(100, 100 + d, marker, 4, 2)) << d;
    EXPECT_TRUE(HitsMarker(100 + d, 100 + d, marker, 4, 2)) << d;
  }
  for (const int d : {-6, 6}) {
    EXPECT_FALSE(HitsMarker(100 + d, 100, marker, 4, 2)) << d;
    EXPECT_FALSE(HitsMarker(100, 100 + d, marker, 4, 2)) << d;
  }
  EXPECT_FALSE(HitsMarker(100, 100, marker, 0, 0));  // nothing is hit at size 0
  EXPECT_TRUE(ExtentContains(kEurope, -12, 63));      // bounds included
  EXPECT_TRUE(ExtentContains(TRectS(78, 27.9f, -12, 63), 0, 45));  // either order
  EXPECT_FALSE(ExtentContains(kEurope, -12.01f, 45));
}

TEST(ConvertLL, PackedDegreesMinutesHundredths) {
  struct Case {
    const char* text;
    float degrees;
  };
  // Packed as degrees, two digits of minutes and two of hundredths of a minute: "-123456" is −(12
  // + 34.56 / 60) = −12.576. Surrounding whitespace is trimmed, and blank text reads as 0.
  const Case cases[] = {
      {"0", 0},
      {"", 0},
      {"   ", 0},
      {"\t 0 \r\n", 0},
      {"4851", 0.8085f},
      {"-123456", -12.576f},
      {" 4851\n", 0.8085f},
      {"-0030", -0.005f},  // no whole degree: the sign still counts
      {"4", 0.04f / 60},
      {"12345678", 1234 + 56 / 60.f + 78 / 6000.f},
      {"-18000000", -1800},
      {"00004851", 0.8085f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ConvertLL(c.text), c.degrees) << c.text;
}

TEST(ConvertLL, AnythingButDigitsAndALeadingMinusRaises) {
  // Only digits with at most one leading minus are accepted: signs elsewhere, spaces inside, hex,
  // exponents and decimal points all raise invalid_argument.
  for (const char* text : {"48a51", "12 34", "+4851", "--4851", "4851-", "0x10", "1e5", "48.51",
                           "-12-34"})
    EXPECT_THROW(ConvertLL(text), std::invalid_argument) << text;
  // Too many digits to hold raise out_of_range instead.
  EXPECT_THROW(ConvertLL("999999999999990000"), std::out_of_range);
}

}  // namespace
