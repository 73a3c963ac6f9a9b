#pragma once
// The plain values of the map control: geographic and picture rectangles,
// markers and what a left click does.
#include <cstdint>
#include <string>

// A rectangle of floats. Geographic: Left/Right are longitudes, Top/Bottom
// latitudes in degrees (east and north positive, so Top > Bottom); picture:
// pixels. Width and height are signed (a geographic height is negative).
struct TRectS {
  float Left = 0;
  float Right = 0;
  float Top = 0;
  float Bottom = 0;

  TRectS() = default;
  TRectS(float left, float top, float right, float bottom)
      : Left(left), Right(right), Top(top), Bottom(bottom) {}
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  bool operator==(const TRectS&) const = default;
};

// A rectangle of picture pixels; Right and Bottom are exclusive.
struct TPixelRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TPixelRect&) const = default;
};

// One marker on the map.
struct TLocation {
  std::string LocationName;   // drawn beside the marker when names are shown
  float Latitude = 0;         // degrees, north positive
  float Longitude = 0;        // degrees, east positive
  int32_t Size = 0;           // half the side of the marker in pixels
  void* Data = nullptr;       // whatever the user attaches; not owned
  uint32_t Color = 0xFFFFFF;  // fill colour, 0x00BBGGRR
  std::string Badge;          // a short text (a count) drawn at the lower right; empty for none
};

// What a left click on the map does.
enum TZoomState { zsZoomIn, zsZoomOut };
