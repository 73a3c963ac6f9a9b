/*
 * Pure arithmetic for the map. It converts between geographic coordinates, client pixels and
 * picture pixels by linear interpolation, chooses the zoom rectangle and holds it inside the
 * picture, and computes the frames of a zoom animation. It also classifies the edge bands,
 * hit-tests markers and parses the server's packed coordinates. Every float-to-int conversion goes
 * through Trunc, so infinite or NaN input yields a bounded int.
 */
#include "mapgeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace kt::activemap {

namespace {

// Conversions of floats to integers truncate toward zero throughout. A
// degenerate rectangle (an empty map slot) gives infinities: those, and NaN,
// are held to the integer range instead of being undefined.
int Trunc(double value) {
  // NaN becomes 0, and values beyond the int range clamp to its ends; for example 3e9 gives
  // INT_MAX and -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

TPoint GeoToClient(const TRectS& view, int width, int height, float longitude, float latitude) {
  // Example: view Left 0 and Right 10 over 200 pixels puts longitude 2.5 at 0.25 × 200 = 50.
  const double x = (double(longitude) - view.Left) / (double(view.Right) - view.Left) * width;
  const double y = (double(latitude) - view.Top) / (double(view.Bottom) - view.Top) * height;
  return {Trunc(x), Trunc(y)};
}

TGeoPoint ClientToGeo(const TRectS& view, int width, int height, int x, int y) {
  // The inverse of GeoToClient in double precision: with the same view, x = 50 gives back 2.5.
  return {float(view.Left + (double(view.Right) - view.Left) * x / width),
          float(view.Top + (double(view.Bottom) - view.Top) * y / height)};
}

TPixelRect GeoToPicture(const TRectS& geo, const TRectS& extent, int pictureWidth,
                        int pictureHeight) {
  // Example: an extent 100 degrees wide in a 1000-pixel picture gives xRatio 10, so geo Left 20 to
  // Right 30 becomes pixels 200 to 300.
  const float xRatio = float(pictureWidth) / (extent.Right - extent.Left);
  const float yRatio = float(pictureHeight) / (extent.Bottom - extent.Top);
  const float left = (geo.Left - extent.Left) * xRatio;
  const float top = (geo.Top - extent.Top) * yRatio;
  const float width = (geo.Right - geo.Left) * xRatio;
  const float height = (geo.Bottom - geo.Top) * yRatio;
  // Right and Bottom come from the origin plus the scaled size, not from scaling geo.Right and
  // geo.Bottom directly.
  return {Trunc(left), Trunc(top), Trunc(left + width), Trunc(top + height)};
}

TRectS PictureToGeo(const TPixelRect& rect, const TRectS& extent, int pictureWidth,
                    int pictureHeight) {
  const float xRatio = (extent.Right - extent.Left) / float(pictureWidth);
  const float yRatio = (extent.Bottom - extent.Top) / float(pictureHeight);
  return TRectS(extent.Left + float(rect.Left) * xRatio, extent.Top + float(rect.Top) * yRatio,
                extent.Left + float(rect.Right) * xRatio,
                extent.Top + float(rect.Bottom) * yRatio);
}

// Example for width 800: level 0 gives 800, level 1 gives 400, and any other level gives 200.
int LevelHalfWidth(int level, int width) {
  switch (level) {
    case 0:
      return width;
    case 1:
      return width / 2;
    default:
      return width / 4;
  }
}

TZoomTarget ZoomTarget(const TRectS& extent, int pictureWidth, int pictureHeight,
                       float longitude, float latitude, int level, int width, float ratio) {
  // Centre of the point in picture pixels.
  const float cx = float(pictureWidth) * (longitude - extent.Left) / (extent.Right - extent.Left);
  const float cy = float(pictureHeight) * (latitude - extent.Top) / (extent.Bottom - extent.Top);
  const int h = LevelHalfWidth(level, width);
  // The vertical half-extent follows the control's aspect through `ratio`.
  const float hy = float(h) * ratio;
  TZoomTarget target;
  TPixelRect& t = target.Rect;
  // Example: a 2000 × 1000 picture with cx 100 and h 200 gives Left -100, which is clamped to Left
  // 0 and Right 400 with AtLeft set.
  t = {Trunc(cx - float(h)), Trunc(cy - hy), Trunc(cx + float(h)), Trunc(cy + hy)};
  // The order matters: a picture smaller than the rectangle ends up with the
  // rectangle's far side on the picture's far edge.
  if (t.Left <= 0) {
    target.AtLeft = true;
    t.Left = 0;
    t.Right = 2 * h;
  }
  if (t.Right >= pictureWidth) {
    target.AtRight = true;
    t.Left = pictureWidth - (t.Right - t.Left);
    t.Right = pictureWidth;
  }
  if (t.Top <= 0) {
    target.AtTop = true;
    t.Top = 0;
    // The height is recomputed from 2h × ratio, which can differ by one pixel from truncating cy ±
    // hy.
    t.Bottom = Trunc(float(2 * h) * ratio);
  }
  if (t.Bottom >= pictureHeight) {
    target.AtBottom = true;
    t.Top = pictureHeight - (t.Bottom - t.Top);
    t.Bottom = pictureHeight;
  }
  return target;
}

std::vector<int> ZoomFrames(int steps) {
  std::vector<int> frames;
  const int middle = steps / 2;
  // The step is 3 - trunc(3 sin angle), at least 1. The angle runs from about -95° to +95° across
  // the animation, so steps start near 5, are 3 in the middle and shrink to 1. Example for steps =
  // 10 (middle 5): r = 1 steps by 5 to 6, then by 3 to 9, then by 1 to 10, giving frames 1, 6, 9,
  // 10.
  for (int r = 1; r <= steps;) {
    frames.push_back(r);
    const double angle = double(r - middle) * 20 / (19.0 * steps) * 3.141596;
    r += std::max(1, 3 - Trunc(3 * std::sin(angle)));
  }
  // A few small step counts jump past the end (2 steps draw r = 1 only): the
  // target is drawn all the same, so the picture ends where the zoom ends.
  if (!frames.empty() && frames.back() != steps) frames.push_back(steps);
  return frames;
}

TPixelRect FrameRect(const TPixelRect& from, const TPixelRect& to, int r, int steps) {
  // 64-bit products: the integer arithmetic must not overflow on big pictures.
  const auto step = [r, steps](int a, int b) {
    // Interpolates linearly, truncating toward zero. Example: from 0 to 100 at r = 3 of 10 gives
    // 30, and r = steps gives `to` exactly.
    return a + int((int64_t(b) - a) * r / steps);
  };
  TPixelRect rect;
  rect.Left = step(from.Left, to.Left);
  rect.Top = step(from.Top, to.Top);
  // The size is interpolated rather than the far edges, so width and height change evenly between
  // the two rectangles.
  rect.Right = rect.Left + step(from.Width(), to.Width());
  rect.Bottom = rect.Top + step(from.Height(), to.Height());
  return rect;
}

TStretchPlacement PlaceStretch(const TPixelRect& shown, int pictureWidth, int pictureHeight,
                               double targetWidth, double targetHeight) {
  TStretchPlacement place;
  // Clips `shown` to the picture and scales the clipped part by target/shown. Example: shown
  // (-100, 0, 300, 200) in a 1000 × 1000 picture onto an 800 × 400 target gives scale 2, source 0
  // to 300, and target left 200, width 600, with Covers false.
  if (shown.Width() <= 0 || shown.Height() <= 0) return place;
  const int left = std::max(shown.Left, 0);
  const int top = std::max(shown.Top, 0);
  const int right = std::min(shown.Right, pictureWidth);
  const int bottom = std::min(shown.Bottom, pictureHeight);
  if (right <= left || bottom <= top) return place;
  const double xScale = targetWidth / shown.Width();
  const double yScale = targetHeight / shown.Height();
  place.SourceLeft = left;
  place.SourceTop = top;
  place.SourceWidth = right - left;
  place.SourceHeight = bottom - top;
  place.TargetLeft = (left - shown.Left) * xScale;
  place.TargetTop = (top - shown.Top) * yScale;
  place.TargetWidth = (right - left) * xScale;
  place.TargetHeight = (bottom - top) * yScale;
  place.Empty = false;
  place.Covers = left == shown.Left && top == shown.Top && right == shown.Right &&
                 bottom == shown.Bottom;
  return place;
}

int EdgeCode(int x, int y, int width, int height, const TEdges& edges) {
  int code = 0;
  const auto add = [&code](bool inBand, bool atEdge, int bit) {
    if (!inBand || code == -1) return;
    // A band along a touched edge turns the whole code into -1, and later bands are ignored. Top
    // and bottom are tested before left and right. Example: the top-left corner away from the
    // edges gives 16 + 128 = 144, and inside the bottom band with AtBottom set it gives -1.
    code = atEdge ? -1 : code + bit;
  };
  add(y < kEdgeBand, edges.AtTop, kArrowUp);
  add(y > height - kEdgeBand, edges.AtBottom, kArrowDown);
  add(x < kEdgeBand, edges.AtLeft, kArrowLeft);
  add(x > width - kEdgeBand, edges.AtRight, kArrowRight);
  return code;
}

TScrollStart ScrollStart(int x, int y, int width, int height, const TRectS& view,
                         const TEdges& edges) {
  TScrollStart start;
  // Works like EdgeCode: Stop wins over everything, and with no band hit the press stays a Zoom.
  const auto band = [&start](bool inBand, bool atEdge, float& delta, float step) {
    if (!inBand || start.What == TScrollStart::Stop) return;
    if (atEdge) {
      start.What = TScrollStart::Stop;
      return;
    }
    delta = step;
    start.What = TScrollStart::Scroll;
  };
  // Geographic heights are negative: minus one sixty-fourth is a step north.
  band(y < kEdgeBand, edges.AtTop, start.DY, -(view.Bottom - view.Top) / 64);
  // Each step is a sixty-fourth of the view span; a view 6.4 degrees wide steps 0.1 degrees.
  band(y > height - kBottomPressBand, edges.AtBottom, start.DY, (view.Bottom - view.Top) / 64);
  band(x < kEdgeBand, edges.AtLeft, start.DX, -(view.Right - view.Left) / 64);
  band(x > width - kEdgeBand, edges.AtRight, start.DX, (view.Right - view.Left) / 64);
  // A stopped press moves nothing, even if an earlier band had set a step.
  if (start.What == TScrollStart::Stop) start.DX = start.DY = 0;
  return start;
}

bool HitsMarker(int x, int y, TPoint marker, int size, int precision) {
  // A square test with strict bounds, done in 64 bits so large coordinates cannot overflow.
  // Example: size 5 and precision 2 accept points at most 6 pixels off on each axis.
  const int64_t reach = int64_t(size) + precision;
  return std::abs(int64_t(x) - marker.X) < reach && std::abs(int64_t(y) - marker.Y) < reach;
}

bool ExtentContains(const TRectS& extent, float longitude, float latitude) {
  const auto between = [](float value, float a, float b) {
    return (a <= value && value <= b) || (b <= value && value <= a);
  };
  return between(longitude, extent.Left, extent.Right) &&
         between(latitude, extent.Top, extent.Bottom);
}

namespace {

// A decimal integer with an optional leading minus sign, nothing else.
int ReadDecimal(std::string_view digits) {
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range)
    throw std::out_of_range("coordinate out of range: " + std::string(digits));
  // Trailing characters or an empty text are rejected here rather than read as 0.
  if (error != std::errc() || end != last || digits.empty() || digits.front() == '+')
    throw std::invalid_argument("'" + std::string(digits) + "' is not a valid integer value");
  return value;
}

}  // namespace

float ConvertLL(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  if (text.empty() || text == "0") return 0;
  const bool negative = text.front() == '-';
  // Five leading zeros guarantee two digits each for minutes and hundredths, plus a degrees part.
  // Example: "1234567" pads to "000001234567", giving 67 hundredths, 45 minutes and 123 degrees,
  // so 123 + 0.75 + 0.0112 ≈ 123.761.
  const std::string padded =
      negative ? "-00000" + std::string(text.substr(1)) : "00000" + std::string(text);
  const std::string_view all(padded);
  const size_t n = all.size();
  const int hundredths = ReadDecimal(all.substr(n - 2));
  const int minutes = ReadDecimal(all.substr(n - 4, 2));
  const int degrees = ReadDecimal(all.substr(0, n - 4));
  // A sign inside the minutes or hundredths is not a digit.
  if (hundredths < 0 || minutes < 0)
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid coordinate");
  const double fraction = minutes / 60.0 + hundredths / 6000.0;
  // For a negative text the degrees are already negative, so "-1234567" gives -123 - 0.761 ≈
  // -123.761.
  return float(negative ? degrees - fraction : degrees + fraction);
}

}  // namespace kt::activemap
