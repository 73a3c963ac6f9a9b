#pragma once
// TActiveMap2: the world map control. It shows one of up to five map
// pictures (slot 0 the world, 1 to 4 regional maps), each covering a
// rectangle of longitudes and latitudes linearly, with markers (locations)
// on it. The user zooms in and out with clicks or the wheel (three levels,
// animated, switching between the world and a regional map), scrolls by
// holding a button at an edge or by dragging, and clicks markers
// (OnClickOnLocation). The control takes whatever size its layout gives it:
// a level shows the part of a picture the design's 760 × 395 control showed
// (level 1 the picture at its own resolution), scaled so that the side that
// is relatively longer fits it exactly and the other shows less: never more
// margin than the design had.
//
// Typical use: SetStandardMaps(folder) or SetMap per slot, Init(); after each
// search RemoveAllLocations(), AddLocation per result, then RedrawMap(),
// ShowAllLocations(ShowLocationOptions()) and update().
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kintrail/activemap/maptypes.h"

class QTimer;

namespace kt::activemap {
class TMapPicture;
struct TZoomTarget;
}

// A map picture that is missing or not a readable JPEG.
class EMapPictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TActiveMap2 : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool ShowLocationOptions READ ShowLocationOptions WRITE SetShowLocationOptions)
  Q_PROPERTY(int StretchBltMode READ StretchBltMode WRITE SetStretchBltMode)
  Q_PROPERTY(TZoomState ZoomState READ ZoomState WRITE SetZoomState)
  Q_PROPERTY(int SelectPrecision READ SelectPrecision WRITE SetSelectPrecision)
  Q_PROPERTY(int FrameInterval READ FrameInterval WRITE SetFrameInterval)

 public:
  static constexpr int kMapSlots = 5;
  static constexpr int kDefaultWidth = 760;
  static constexpr int kDefaultHeight = 395;
  // Bits of ShowAllLocations' options.
  static constexpr int kShowNames = 1;
  static constexpr int kShowEllipses = 2;
  // Stretch modes: 3 copies the nearest pixel, 4 (the default) averages.
  static constexpr int kColorOnColor = 3;
  static constexpr int kHalftone = 4;

  // The delivered pictures and the extents they cover, file names relative
  // to the program folder.
  struct TMapFile {
    const char* FileName;
    TRectS Extent;
  };
  static const std::array<TMapFile, 4> kStandardMaps;
  // Where the delivered pictures come from, for the about text.
  static constexpr const char* kPicturesCredit = "GSHHG (Wessel & Smith), rendered with GMT";

  explicit TActiveMap2(QWidget* owner = nullptr);
  ~TActiveMap2() override;

  // Fills a slot (0 to 4) before Init; an empty file name leaves it without a map.
  void SetMap(int slot, const QString& fileName, const TRectS& extent);
  // Slots 0 to 3 with kStandardMaps under `folder` (with a trailing '/').
  void SetStandardMaps(const QString& folder);
  TRectS MapExtent(int slot) const;

  // Once, after the slots are filled: loads the world picture and shows it at
  // level 0. Throws EMapPictureError when the picture cannot be read.
  void Init();

  // A new white marker; the map owns it. Neither form draws.
  TLocation* AddLocation(std::string name, float latitude, float longitude, int size, void* data);
  TLocation* AddLocation(std::unique_ptr<TLocation> location);
  // Deletes every marker and redraws the map without them.
  void RemoveAllLocations();
  const std::list<std::unique_ptr<TLocation>>& Locations() const { return FLocations; }

  // The first marker under client point (X, Y) after `after` in the list
  // (from the first when null); null when no further marker is there.
  TLocation* GetLocationAtPos(int X, int Y, const TLocation* after = nullptr) const;

  // Draws every marker onto the off-screen image (options: kShowNames,
  // kShowEllipses); update() shows it.
  void ShowAllLocations(int options);
  // Draws the shown part of the current picture over the whole off-screen
  // image, without markers.
  void RedrawMap();

  // Shows picture `map` centred on (longitude, latitude) at `toLevel`,
  // animated over `steps` steps from the rectangle the last zoom reached.
  void ZoomIt(int map, int fromLevel, int toLevel, float longitude, float latitude, int steps);

  // Degrees of the server's packed coordinate text [-]D…DMMHH; "0", empty and
  // blank give 0. Throws std::invalid_argument (or std::out_of_range) for
  // anything but digits and a leading minus sign.
  static float ConvertLL(std::string_view text);

  bool ShowLocationOptions() const { return FShowLocationOptions; }
  void SetShowLocationOptions(bool show) { FShowLocationOptions = show; }
  int StretchBltMode() const { return FStretchBltMode; }
  void SetStretchBltMode(int mode) { FStretchBltMode = mode; }
  TZoomState ZoomState() const { return FZoomState; }
  void SetZoomState(TZoomState state) { FZoomState = state; }
  int SelectPrecision() const { return FSelectPrecision; }
  void SetSelectPrecision(int precision) { FSelectPrecision = precision; }
  // Least time between two frames of an animation, in milliseconds (default
  // 16, a frame per refresh of a 60 Hz screen); 0 draws them as fast as it can.
  int FrameInterval() const { return FFrameInterval; }
  void SetFrameInterval(int milliseconds) { FFrameInterval = milliseconds; }

  // Zooms one level in (or into a regional picture from level 2 of the
  // world) or out, keeping the geographic point under client point (X, Y)
  // where it is, as far as the picture's edges allow: what the wheel does.
  void ZoomInAt(int X, int Y);
  void ZoomOutAt(int X, int Y);
  // Is the marker's centre within the control at the current view?
  bool LocationInView(const TLocation& location) const;
  // Brings a marker into view: an animated move at the current level, or
  // back to the world (level 1) when the marker lies outside the regional
  // picture shown. Nothing when it is in view already.
  void RevealLocation(const TLocation& location);

  QSize sizeHint() const override { return {kDefaultWidth, kDefaultHeight}; }

  // Where the map stands.
  int Level() const { return FLevel; }
  int CurrentMap() const { return FCurrentMap; }
  const TRectS& View() const { return FView; }
  TPixelRect ZoomRect() const { return FZoomRect; }
  TPixelRect ShownRect() const { return FShownRect; }
  bool AtLeft() const { return FAtLeft; }
  bool AtRight() const { return FAtRight; }
  bool AtTop() const { return FAtTop; }
  bool AtBottom() const { return FAtBottom; }
  bool Scrolling() const { return FScrolling; }
  // The off-screen image the control paints.
  const QImage& Bitmap() const { return FBitmap; }

 signals:
  // A click on a marker (instead of a zoom), with the click's button, keys
  // and client coordinates. Only connected, it keeps clicks on markers from zooming.
  void OnClickOnLocation(TActiveMap2* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                         int X, int Y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct TMapSlot {
    QString FileName;
    std::unique_ptr<kt::activemap::TMapPicture> Picture;
    TRectS Extent{-200, -200, -200, -200};
  };

  void AMMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
  void AMMouseMove(int X, int Y);
  void AMMouseUp();
  void AMScrollTimer();

  void SwitchMap(int map, float longitude, float latitude);
  // Shows the current picture at the current level around the view's centre
  // again, without animation, after the control's size changed.
  void FollowSize();
  // The design width whose levels the control shows, scaled to its size:
  // 760 when it is as wide as the design's proportions or wider, less when
  // it is relatively higher.
  int LevelWidth() const;
  // The rectangle `level` shows around a point of picture `map` (which must
  // be loaded) at the control's size, taking its edge flags.
  kt::activemap::TZoomTarget TargetOf(int map, float longitude, float latitude, int level);
  // The designed click (zoom in or out, or the switch of pictures) at (X, Y).
  void ClickAt(Qt::MouseButton button, int X, int Y);
  // Zooms from the current level to `toLevel` so that the point under (X, Y) stays there.
  void ZoomAbout(int toLevel, int X, int Y);
  void DragTo(int X, int Y);
  bool LoadPicture(int map);
  void MakeBitmap();
  void DrawShownRect(bool& failed);
  void ShowStretchError();
  void SetCursorIfChanged(const QCursor& cursor);

  std::list<std::unique_ptr<TLocation>> FLocations;
  TPixelRect FShownRect;
  QTimer* FScrollTimer = nullptr;
  int FSelectPrecision = 0;
  int FPanSteps = 20;
  int FZoomSteps = 80;
  int FStretchBltMode = kHalftone;
  TZoomState FZoomState = zsZoomIn;
  bool FScrolling = false;
  float FScrollDX = 0;
  float FScrollDY = 0;
  TRectS FView;
  TPixelRect FZoomRect;
  int FLevel = 0;
  int FCurrentMap = 0;
  bool FAtBottom = false;
  bool FAtTop = false;
  bool FAtRight = false;
  bool FAtLeft = false;
  float FRatio = float(kDefaultHeight) / float(kDefaultWidth);
  bool FShowLocationOptions = false;
  QImage FBitmap;
  std::array<TMapSlot, kMapSlots> FMaps;
  // A mouse action or a zoom runs: clicks, moves and timer ticks that arrive
  // while it lets events through are ignored.
  bool FBusy = false;
  bool FInZoom = false;
  int FFrameInterval = 16;
  // A left press waits for its release to zoom: moved further than the drag
  // distance first, it pans instead.
  bool FPressed = false;
  bool FDragging = false;
  QPoint FPressAt;
  TRectS FPressView;
  // The size changed during a zoom: the view follows it when the zoom ends.
  bool FSizeChanged = false;
  // Wheel angle not yet turned into a zoom (a notch is 120).
  int FWheelAngle = 0;
  QElapsedTimer FLastFrame;
};
