#pragma once
// The map's arithmetic, apart from any window: where a marker lands, which
// part of a picture a zoom level shows, the frames of a zoom animation, the
// edge bands, hit-testing and the server's packed coordinates.
#include <string_view>
#include <vector>

#include "kintrail/activemap/maptypes.h"

namespace kt::activemap {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TGeoPoint {
  float Longitude = 0;
  float Latitude = 0;
};

// Client pixel of a geographic point in `view` shown over width × height
// (each coordinate truncated toward zero).
TPoint GeoToClient(const TRectS& view, int width, int height, float longitude, float latitude);
// Geographic point under client pixel (x, y).
TGeoPoint ClientToGeo(const TRectS& view, int width, int height, int x, int y);

// Picture rectangle of geographic rectangle `geo` in a picture of
// pictureWidth × pictureHeight covering `extent` (single precision, each edge
// truncated), and back.
TPixelRect GeoToPicture(const TRectS& geo, const TRectS& extent, int pictureWidth,
                        int pictureHeight);
TRectS PictureToGeo(const TPixelRect& rect, const TRectS& extent, int pictureWidth,
                    int pictureHeight);

// The picture rectangle a zoom level shows around a point, held inside the
// picture, with the edges it touches.
struct TZoomTarget {
  TPixelRect Rect;
  bool AtLeft = false;
  bool AtRight = false;
  bool AtTop = false;
  bool AtBottom = false;
};
// Half-width of the shown rectangle at `level` (0, 1 or 2) for a control
// `width` pixels wide: level 0 shows a picture at half its resolution.
int LevelHalfWidth(int level, int width);
TZoomTarget ZoomTarget(const TRectS& extent, int pictureWidth, int pictureHeight,
                       float longitude, float latitude, int level, int width, float ratio);

// The values of r drawn by a zoom of `steps` steps: big steps first, single
// ones at the end, the last one `steps` itself. Empty when steps < 1.
std::vector<int> ZoomFrames(int steps);
// The rectangle shown at frame r of an animation from `from` to `to`.
TPixelRect FrameRect(const TPixelRect& from, const TPixelRect& to, int r, int steps);

// Where to draw a stretched copy of `shown` (a picture rectangle that may
// reach outside the picture) so that it fills target width × height: the part
// inside the picture and the part of the target it covers. Empty when the
// shown rectangle misses the picture or is degenerate.
struct TStretchPlacement {
  double SourceLeft = 0, SourceTop = 0, SourceWidth = 0, SourceHeight = 0;
  double TargetLeft = 0, TargetTop = 0, TargetWidth = 0, TargetHeight = 0;
  bool Empty = true;
  bool Covers = false;  // the target is covered whole (no margin to fill)
};
TStretchPlacement PlaceStretch(const TPixelRect& shown, int pictureWidth, int pictureHeight,
                               double targetWidth, double targetHeight);

// Which edges of the picture the view touches.
struct TEdges {
  bool AtLeft = false;
  bool AtRight = false;
  bool AtTop = false;
  bool AtBottom = false;
};

// Edge bands of 30 pixels along each side.
constexpr int kEdgeBand = 30;
// A press scrolls down from this far above the bottom edge already.
constexpr int kBottomPressBand = 60;

// Arrow bits of the cursor over the edge bands; a corner is the sum of its
// two sides.
enum : int { kArrowUp = 16, kArrowDown = 32, kArrowRight = 64, kArrowLeft = 128 };
// The edge code under (x, y): 0 outside the bands, the sum of the arrows'
// bits inside them, -1 when a band lies along an edge the view touches.
int EdgeCode(int x, int y, int width, int height, const TEdges& edges);

// What a button press at (x, y) does at a level above 0 before any zoom.
struct TScrollStart {
  enum Action { Zoom, Stop, Scroll } What = Zoom;
  float DX = 0;  // step in degrees of longitude
  float DY = 0;  // step in degrees of latitude (positive is north)
};
TScrollStart ScrollStart(int x, int y, int width, int height, const TRectS& view,
                         const TEdges& edges);

// Is client point (x, y) on a marker of half-side `size` drawn at (px, py)?
bool HitsMarker(int x, int y, TPoint marker, int size, int precision);

// Does `extent` hold the point, bounds included, in either order of bounds?
bool ExtentContains(const TRectS& extent, float longitude, float latitude);

// Degrees of the server's packed coordinate text [-]D…DMMHH (degrees, minutes,
// hundredths of a minute). "0", empty and blank texts give 0. Throws
// std::invalid_argument for any other character than digits and a leading
// minus sign, or std::out_of_range for too many degrees.
float ConvertLL(std::string_view text);

}  // namespace kt::activemap
