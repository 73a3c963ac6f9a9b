#include "kintrail/activemap/activemap2.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kintrail/platform_qt/messagebox.h"
#include "mapcursors.h"
#include "mapgeometry.h"
#include "mappicture.h"

using namespace kt::activemap;

namespace {

// The picture's surroundings where a level shows more than the picture (the
// world at level 0 is lower than the control): a pale paper colour that
// neither land nor sea has.
const QColor kMarginColor(236, 234, 228);
constexpr int kScrollPeriodMs = 80;
const QColor kBadgeColor(255, 250, 205);

QColor FromColorRef(uint32_t color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Sets a flag for the length of a scope.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
  ~TFlagScope() { Flag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& Flag;
};

}  // namespace

const std::array<TActiveMap2::TMapFile, 4> TActiveMap2::kStandardMaps = {{
    {"images/WORLD.jpg", TRectS(-180, 72.2f, 180, -61)},
    {"images/northAm.jpg", TRectS(-135, 60.05f, -45, 24.12f)},
    {"images/EUROPE.jpg", TRectS(-12, 63, 78, 27.9f)},
    {"images/AUSTRALIA.jpg", TRectS(90, -11.5f, 180, -46.5f)},
}};

TActiveMap2::TActiveMap2(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("ActiveMap2"));
  resize(kDefaultWidth, kDefaultHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(kDefaultWidth / 4, kDefaultHeight / 4);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FView = FMaps[0].Extent;
  MakeBitmap();
  FScrollTimer = new QTimer(this);
  FScrollTimer->setInterval(kScrollPeriodMs);
  connect(FScrollTimer, &QTimer::timeout, this, &TActiveMap2::AMScrollTimer);
  FScrollTimer->start();
}

TActiveMap2::~TActiveMap2() = default;

void TActiveMap2::SetMap(int slot, const QString& fileName, const TRectS& extent) {
  if (slot < 0 || slot >= kMapSlots) return;
  FMaps[slot].FileName = fileName;
  FMaps[slot].Extent = extent;
  FMaps[slot].Picture.reset();
}

void TActiveMap2::SetStandardMaps(const QString& folder) {
  for (size_t slot = 0; slot < kStandardMaps.size(); ++slot)
    SetMap(int(slot), folder + QString::fromLatin1(kStandardMaps[slot].FileName),
           kStandardMaps[slot].Extent);
}

TRectS TActiveMap2::MapExtent(int slot) const {
  return slot >= 0 && slot < kMapSlots ? FMaps[slot].Extent : TRectS();
}

void TActiveMap2::Init() {
  RegisterMapCursors();
  FRatio = float(height()) / float(width());
  FCurrentMap = 0;
  FMaps[0].Picture = TMapPicture::Load(FMaps[0].FileName);
  FZoomRect = {0, 0, FMaps[0].Picture->Width(), FMaps[0].Picture->Height()};
  ZoomIt(0, 0, 0, 1.0f, 1.0f, 1);
}

TLocation* TActiveMap2::AddLocation(std::string name, float latitude, float longitude, int size,
                                    void* data) {
  auto location = std::make_unique<TLocation>();
  location->LocationName = std::move(name);
  location->Latitude = latitude;
  location->Longitude = longitude;
  location->Size = size;
  location->Data = data;
  location->Color = 0xFFFFFF;
  return AddLocation(std::move(location));
}

TLocation* TActiveMap2::AddLocation(std::unique_ptr<TLocation> location) {
  if (!location) return nullptr;
  return FLocations.emplace_back(std::move(location)).get();
}

void TActiveMap2::RemoveAllLocations() {
  FLocations.clear();
  RedrawMap();
  repaint();
}

TLocation* TActiveMap2::GetLocationAtPos(int X, int Y, const TLocation* after) const {
  auto it = FLocations.begin();
  if (after) {
    while (it != FLocations.end() && it->get() != after) ++it;
    if (it == FLocations.end()) return nullptr;
    ++it;
  }
  for (; it != FLocations.end(); ++it) {
    const TLocation& location = **it;
    const TPoint at = GeoToClient(FView, width(), height(), location.Longitude, location.Latitude);
    if (HitsMarker(X, Y, at, location.Size, FSelectPrecision)) return it->get();
  }
  return nullptr;
}

void TActiveMap2::ShowAllLocations(int options) {
  QPainter painter(&FBitmap);
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  painter.setFont(QFont(QStringLiteral("Arial"), 7));
  const QFontMetrics metrics = painter.fontMetrics();
  for (const auto& held : FLocations) {
    const TLocation& location = *held;
    const TPoint at = GeoToClient(FView, width(), height(), location.Longitude, location.Latitude);
    // Far outside the control (or a size no marker has) nothing shows, and
    // the pixel arithmetic below stays far from the integer range's ends.
    constexpr int kFar = 1 << 20;
    const int r = location.Size;
    if (std::abs(int64_t(at.X)) > kFar || std::abs(int64_t(at.Y)) > kFar || r < 0 || r > kFar)
      continue;
    const QColor color = FromColorRef(location.Color);
    painter.setBrush(color);
    // The outline covers (at − r) to (at + r − 1), as a filled rectangle
    // given by its corners does.
    const QRect box(at.X - r, at.Y - r, 2 * r - 1, 2 * r - 1);
    if (options & kShowEllipses)
      painter.drawEllipse(box);
    else
      painter.drawRect(box);
    if (!location.Badge.empty()) {
      // A count at the lower right, dark on a pale label, in every mode.
      const QString badge = QString::fromStdString(location.Badge);
      const QRect label(at.X + r - 1, at.Y + r - 3, metrics.horizontalAdvance(badge) + 3,
                        metrics.height());
      painter.fillRect(label, kBadgeColor);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(label.adjusted(0, 0, -1, -1));
      painter.drawText(label, Qt::AlignCenter, badge);
    }
    if (options & kShowNames) {
      // The name is written on a background of the marker's colour.
      const QString name = QString::fromStdString(location.LocationName);
      painter.fillRect(
          QRect(at.X + r, at.Y - r, metrics.horizontalAdvance(name) + 2, metrics.height()), color);
      painter.drawText(at.X + r + 1, at.Y - r + metrics.ascent(), name);
    }
  }
}

void TActiveMap2::RedrawMap() {
  bool failed = false;
  DrawShownRect(failed);
  if (failed) ShowStretchError();
}

void TActiveMap2::DrawShownRect(bool& failed) {
  QPainter painter(&FBitmap);
  const TMapPicture* picture =
      FCurrentMap >= 0 && FCurrentMap < kMapSlots ? FMaps[FCurrentMap].Picture.get() : nullptr;
  const QRectF whole(0, 0, width(), height());
  if (!picture || !painter.isActive()) {
    failed = true;
    if (painter.isActive()) painter.fillRect(whole, kMarginColor);
    return;
  }
  picture->DrawStretched(painter, FShownRect, whole, FStretchBltMode == kHalftone, kMarginColor);
}

void TActiveMap2::ShowStretchError() {
  kt::MessageBoxRequest box;
  box.parent = this;
  box.caption = QGuiApplication::applicationDisplayName();
  box.text = QStringLiteral("erreur StretchBlt");
  kt::ShowMessageBox(box);
}

void TActiveMap2::ZoomIt(int map, int fromLevel, int toLevel, float longitude, float latitude,
                         int steps) {
  if (FInZoom) return;
  TFlagScope zooming(FInZoom);
  const QCursor remembered = cursor();
  if (toLevel != fromLevel) {
    // One pass of the event loop shows the hourglass before the work starts.
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
  }
  const TMapPicture* picture = map >= 0 && map < kMapSlots ? FMaps[map].Picture.get() : nullptr;
  if (!picture) {
    // Nothing to copy from: the stretched copy fails (once for the whole zoom).
    ShowStretchError();
    setCursor(remembered);
    return;
  }
  const TRectS& extent = FMaps[map].Extent;
  if (!(std::isfinite(extent.Width()) && std::isfinite(extent.Height()) && extent.Width() != 0 &&
        extent.Height() != 0 && std::isfinite(longitude) && std::isfinite(latitude))) {
    ShowStretchError();
    setCursor(remembered);
    return;
  }
  const TZoomTarget target = TargetOf(map, longitude, latitude, toLevel);
  const bool smooth = FStretchBltMode == kHalftone;
  for (const int r : ZoomFrames(steps)) {
    const QRectF whole(0, 0, width(), height());
    // Drawing a frame takes about a millisecond: frames that follow each
    // other (a zoom, a pan) are paced so the animation can be seen.
    if (FLastFrame.isValid() && FLastFrame.elapsed() < FFrameInterval)
      QThread::msleep(static_cast<unsigned long>(FFrameInterval - FLastFrame.elapsed()));
    FLastFrame.restart();
    FShownRect = FrameRect(FZoomRect, target.Rect, r, steps);
    {
      QPainter painter(&FBitmap);
      picture->DrawStretched(painter, FShownRect, whole, smooth, kMarginColor);
    }
    FView = PictureToGeo(FShownRect, extent, picture->Width(), picture->Height());
    ShowAllLocations(FShowLocationOptions ? kShowNames : 0);
    repaint();
  }
  FZoomRect = target.Rect;
  FLevel = toLevel;
  setCursor(remembered);
  QCoreApplication::processEvents();
  if (FSizeChanged) FollowSize();
}

int TActiveMap2::LevelWidth() const {
  // The control shows at most what the design's 760 × 395 showed, in each
  // direction: the wider side scales to it, the other shows less.
  if (width() <= 0 || height() <= 0) return kDefaultWidth;
  const int byHeight = int(int64_t(kDefaultHeight) * width() / height());
  return std::clamp(byHeight, 1, int(kDefaultWidth));
}

TZoomTarget TActiveMap2::TargetOf(int map, float longitude, float latitude, int level) {
  const TMapPicture& picture = *FMaps[map].Picture;
  // A level shows the same part of the picture at any size of the control.
  const TZoomTarget target = ZoomTarget(FMaps[map].Extent, picture.Width(), picture.Height(),
                                        longitude, latitude, level, LevelWidth(), FRatio);
  FAtLeft = target.AtLeft;
  FAtRight = target.AtRight;
  FAtTop = target.AtTop;
  FAtBottom = target.AtBottom;
  return target;
}

void TActiveMap2::FollowSize() {
  FSizeChanged = false;
  FRatio = float(height()) / float(width());
  MakeBitmap();
  const TMapPicture* picture =
      FCurrentMap >= 0 && FCurrentMap < kMapSlots ? FMaps[FCurrentMap].Picture.get() : nullptr;
  if (!picture) return;
  if (FInZoom) {
    FSizeChanged = true;  // the zoom's target was made for the old size
    return;
  }
  const TRectS& extent = FMaps[FCurrentMap].Extent;
  const float centreLon = (FView.Left + FView.Right) / 2;
  const float centreLat = (FView.Top + FView.Bottom) / 2;
  if (!std::isfinite(centreLon) || !std::isfinite(centreLat)) return;
  const TZoomTarget target = TargetOf(FCurrentMap, centreLon, centreLat, FLevel);
  FShownRect = FZoomRect = target.Rect;
  {
    QPainter painter(&FBitmap);
    picture->DrawStretched(painter, FShownRect, QRectF(0, 0, width(), height()),
                           FStretchBltMode == kHalftone, kMarginColor);
  }
  FView = PictureToGeo(FShownRect, extent, picture->Width(), picture->Height());
  ShowAllLocations(FShowLocationOptions ? kShowNames : 0);
  update();
}

void TActiveMap2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() > 0 && height() > 0) FollowSize();
}

float TActiveMap2::ConvertLL(std::string_view text) {
  return kt::activemap::ConvertLL(text);
}

void TActiveMap2::MakeBitmap() {
  const qreal ratio = devicePixelRatioF();
  FBitmap = QImage(QSize(width(), height()) * ratio, QImage::Format_RGB32);
  FBitmap.setDevicePixelRatio(ratio);
  FBitmap.fill(kMarginColor);
}

void TActiveMap2::paintEvent(QPaintEvent*) {
  // Moved to a screen of another pixel ratio: redraw at the new one.
  if (FBitmap.devicePixelRatio() != devicePixelRatioF()) {
    MakeBitmap();
    bool failed = false;
    DrawShownRect(failed);
    ShowAllLocations(FShowLocationOptions ? kShowNames : 0);
  }
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), FBitmap);
}

void TActiveMap2::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  AMMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TActiveMap2::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (FPressed && (event->buttons() & Qt::LeftButton)) {
    if (!FDragging && (at - FPressAt).manhattanLength() >= QApplication::startDragDistance())
      FDragging = true;
    if (FDragging) {
      DragTo(at.x(), at.y());
      return;
    }
  }
  AMMouseMove(at.x(), at.y());
}

void TActiveMap2::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = FPressed && !FDragging && event->button() == Qt::LeftButton;
  const QPoint at = FPressAt;
  if (event->button() == Qt::LeftButton) FPressed = FDragging = false;
  AMMouseUp();
  if (click) ClickAt(Qt::LeftButton, at.x(), at.y());
  const QPoint now = event->position().toPoint();
  AMMouseMove(now.x(), now.y());  // the cursor after a drag
}

void TActiveMap2::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (FBusy || FInZoom) return;
  FWheelAngle += event->angleDelta().y();
  const QPoint at = event->position().toPoint();
  // One zoom per notch (120); a touchpad's small steps add up to one.
  if (FWheelAngle >= 120) {
    FWheelAngle = 0;
    ZoomInAt(at.x(), at.y());
  } else if (FWheelAngle <= -120) {
    FWheelAngle = 0;
    ZoomOutAt(at.x(), at.y());
  }
}

void TActiveMap2::hideEvent(QHideEvent*) {
  // A release that never comes (a box took the mouse) must not leave the map scrolling.
  FScrolling = false;
}

void TActiveMap2::SetCursorIfChanged(const QCursor& wanted) {
  const QCursor current = cursor();
  if (current.shape() != wanted.shape() ||
      (wanted.shape() == Qt::BitmapCursor && !(current == wanted)))
    setCursor(wanted);
}

void TActiveMap2::AMMouseMove(int X, int Y) {
  if (FBusy || FInZoom) return;
  QCursor wanted = MapCursor(FZoomState == zsZoomIn ? kCursorMagnifyPlus : kCursorMagnifyMinus);
  if (FLevel > 0) {
    const int code = EdgeCode(X, Y, width(), height(), {FAtLeft, FAtRight, FAtTop, FAtBottom});
    if (code > 0)
      wanted = MapCursor(code);
    else if (code == -1)
      wanted = QCursor(Qt::ArrowCursor);
  }
  if (GetLocationAtPos(X, Y)) wanted = QCursor(Qt::PointingHandCursor);
  SetCursorIfChanged(wanted);
}

void TActiveMap2::AMMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y) {
  if (FBusy || FInZoom) return;
  if (GetLocationAtPos(X, Y) &&
      isSignalConnected(QMetaMethod::fromSignal(&TActiveMap2::OnClickOnLocation))) {
    emit OnClickOnLocation(this, button, shift, X, Y);
    return;
  }
  FScrollDX = FScrollDY = 0;
  FScrolling = false;
  const float centreLon = (FView.Left + FView.Right) / 2;
  const float centreLat = (FView.Top + FView.Bottom) / 2;
  if (FLevel > 0) {
    TFlagScope busy(FBusy);
    const TScrollStart start =
        ScrollStart(X, Y, width(), height(), FView, {FAtLeft, FAtRight, FAtTop, FAtBottom});
    if (start.What == TScrollStart::Stop) return;
    if (start.What == TScrollStart::Scroll) {
      FScrollDX = start.DX;
      FScrollDY = start.DY;
      FScrolling = true;
      ZoomIt(FCurrentMap, FLevel, FLevel, centreLon + FScrollDX, centreLat + FScrollDY, 1);
      return;
    }
  }
  if (button == Qt::LeftButton) {
    // The left button acts on its release, unless the mouse drags the map first.
    FPressed = true;
    FDragging = false;
    FPressAt = QPoint(X, Y);
    FPressView = FView;
    return;
  }
  ClickAt(button, X, Y);
}

void TActiveMap2::ClickAt(Qt::MouseButton button, int X, int Y) {
  if (FBusy || FInZoom) return;
  TFlagScope busy(FBusy);
  const TGeoPoint at = ClientToGeo(FView, width(), height(), X, Y);
  const bool zoomIn = button == Qt::LeftButton && FZoomState == zsZoomIn;
  const bool zoomOut =
      button == Qt::RightButton || (button == Qt::LeftButton && FZoomState == zsZoomOut);
  if (zoomIn) {
    if (FLevel < 2) {
      ZoomIt(FCurrentMap, FLevel, FLevel + 1, at.Longitude, at.Latitude, FZoomSteps);
      return;
    }
    // At level 2 a click inside a regional extent moves to that picture;
    // slot 0 covers the world and comes first, so only the world switches.
    int found = -1;
    for (int p = 0; p < kMapSlots && found < 0; ++p)
      if (p != FCurrentMap && !FMaps[p].FileName.isEmpty() &&
          ExtentContains(FMaps[p].Extent, at.Longitude, at.Latitude))
        found = p;
    if (found > FCurrentMap) SwitchMap(found, at.Longitude, at.Latitude);
  } else if (zoomOut) {
    if (FLevel > 0)
      ZoomIt(FCurrentMap, FLevel, FLevel - 1, at.Longitude, at.Latitude, FZoomSteps);
    else if (FCurrentMap != 0)
      SwitchMap(0, at.Longitude, at.Latitude);
  }
}

void TActiveMap2::SwitchMap(int map, float longitude, float latitude) {
  // The picture is read first: when it cannot be, the map stays as it is.
  if (!LoadPicture(map)) return;
  TMapSlot& slot = FMaps[map];
  if (map != 0) {
    // Pan at level 2 towards the centre of the regional extent.
    const float viewLon = (FView.Left + FView.Right) / 2;
    const float viewLat = (FView.Top + FView.Bottom) / 2;
    const float mapLon = (slot.Extent.Left + slot.Extent.Right) / 2;
    const float mapLat = (slot.Extent.Top + slot.Extent.Bottom) / 2;
    for (int i = 1; i <= FPanSteps; ++i)
      ZoomIt(FCurrentMap, 2, 2, viewLon + (mapLon - viewLon) * float(i) / float(FPanSteps),
             viewLat + (mapLat - viewLat) * float(i) / float(FPanSteps), 1);
  }
  const int previous = FCurrentMap;
  FCurrentMap = map;
  FZoomRect = GeoToPicture(FView, slot.Extent, slot.Picture->Width(), slot.Picture->Height());
  if (previous != 0) FMaps[previous].Picture.reset();  // only the world stays in memory
  if (map != 0)
    ZoomIt(map, 0, 1, longitude, latitude, FZoomSteps);
  else
    ZoomIt(0, 2, 1, longitude, latitude, FZoomSteps);
}

bool TActiveMap2::LoadPicture(int map) {
  if (FMaps[map].Picture) return true;
  try {
    FMaps[map].Picture = TMapPicture::Load(FMaps[map].FileName);
    return true;
  } catch (const EMapPictureError& error) {
    // Nothing may be thrown through the event loop: the user is told instead.
    kt::MessageBoxRequest box;
    box.parent = this;
    box.icon = QMessageBox::Critical;
    box.caption = QGuiApplication::applicationDisplayName();
    box.text = QString::fromStdString(error.what());
    kt::ShowMessageBox(box);
    return false;
  }
}

void TActiveMap2::AMMouseUp() {
  FScrolling = false;
}

void TActiveMap2::DragTo(int X, int Y) {
  if (FBusy || FInZoom) return;
  TFlagScope busy(FBusy);
  // The point pressed follows the mouse: the view moves by the mouse's way
  // since the press, in the press's view (events dropped meanwhile do not matter).
  const float lonPerPixel = FPressView.Width() / float(width());
  const float latPerPixel = FPressView.Height() / float(height());
  const float centreLon =
      (FPressView.Left + FPressView.Right) / 2 - float(X - FPressAt.x()) * lonPerPixel;
  const float centreLat =
      (FPressView.Top + FPressView.Bottom) / 2 - float(Y - FPressAt.y()) * latPerPixel;
  setCursor(Qt::ClosedHandCursor);
  ZoomIt(FCurrentMap, FLevel, FLevel, centreLon, centreLat, 1);
}

void TActiveMap2::ZoomAbout(int toLevel, int X, int Y) {
  const TMapPicture* picture = FMaps[FCurrentMap].Picture.get();
  if (!picture) return;
  const TRectS& extent = FMaps[FCurrentMap].Extent;
  const TGeoPoint at = ClientToGeo(FView, width(), height(), X, Y);
  // The geographic size of a client pixel at the new level.
  const int h = LevelHalfWidth(toLevel, LevelWidth());
  const float shownWidth = float(2 * h), shownHeight = std::trunc(float(2 * h) * FRatio);
  const float lonPerPixel = shownWidth / float(picture->Width()) * extent.Width() / float(width());
  const float latPerPixel =
      shownHeight / float(picture->Height()) * extent.Height() / float(height());
  const float centreLon = at.Longitude - (float(X) - float(width()) / 2) * lonPerPixel;
  const float centreLat = at.Latitude - (float(Y) - float(height()) / 2) * latPerPixel;
  ZoomIt(FCurrentMap, FLevel, toLevel, centreLon, centreLat, FZoomSteps);
}

void TActiveMap2::ZoomInAt(int X, int Y) {
  if (FBusy || FInZoom) return;
  if (FLevel < 2) {
    TFlagScope busy(FBusy);
    ZoomAbout(FLevel + 1, X, Y);
    return;
  }
  // From level 2 of the world into the regional picture under the point, as a click does.
  ClickAt(Qt::LeftButton, X, Y);
}

void TActiveMap2::ZoomOutAt(int X, int Y) {
  if (FBusy || FInZoom) return;
  if (FLevel > 0) {
    TFlagScope busy(FBusy);
    ZoomAbout(FLevel - 1, X, Y);
    return;
  }
  ClickAt(Qt::RightButton, X, Y);
}

bool TActiveMap2::LocationInView(const TLocation& location) const {
  const TPoint at = GeoToClient(FView, width(), height(), location.Longitude, location.Latitude);
  return at.X >= 0 && at.Y >= 0 && at.X < width() && at.Y < height();
}

void TActiveMap2::RevealLocation(const TLocation& location) {
  if (FBusy || FInZoom || LocationInView(location)) return;
  if (!std::isfinite(location.Longitude) || !std::isfinite(location.Latitude)) return;
  TFlagScope busy(FBusy);
  if (FCurrentMap != 0 &&
      !ExtentContains(FMaps[FCurrentMap].Extent, location.Longitude, location.Latitude)) {
    SwitchMap(0, location.Longitude, location.Latitude);
    return;
  }
  ZoomIt(FCurrentMap, FLevel, FLevel, location.Longitude, location.Latitude, FZoomSteps);
}

void TActiveMap2::AMScrollTimer() {
  if (!FScrolling || FBusy || FInZoom) return;
  TFlagScope busy(FBusy);
  FScrollDX *= 1.1f;
  FScrollDY *= 1.1f;
  const float centreLon = (FView.Left + FView.Right) / 2;
  const float centreLat = (FView.Top + FView.Bottom) / 2;
  ZoomIt(FCurrentMap, FLevel, FLevel, centreLon + FScrollDX, centreLat + FScrollDY, 1);
}
