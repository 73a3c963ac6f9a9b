/*
 * Maps the map control's cursor numbers to PNG resources and builds QCursor objects from them into
 * one static table, filled lazily. RegisterMapCursors reads each picture and the hot spot stored
 * in its HotSpotX and HotSpotY text keys. MapCursor registers before every lookup, so callers need
 * no set-up order. A picture that cannot be read leaves its number out of the table, and that
 * number then gets the plain arrow.
 */
#include "mapcursors.h"

#include <QImage>
#include <QPixmap>
#include <map>

namespace kt::activemap {

namespace {

struct TCursorResource {
  int Number;
  const char* Name;
};
constexpr TCursorResource kCursors[] = {
    {kCursorMagnifyPlus, "MAGNIFYPLUS"}, {kCursorMagnifyMinus, "MAGNIFYMINUS"},
    {16, "UP"},       {32, "DOWN"},        {128, "LEFT"},     {64, "RIGHT"},
    {144, "UPLEFT"},  {80, "UPRIGHT"},     {160, "DOWNLEFT"}, {96, "DOWNRIGHT"}};

std::map<int, QCursor>& CursorTable() {
  static std::map<int, QCursor> table;
  return table;
}

}  // namespace

QString MapCursorResource(int number) {
  for (const TCursorResource& cursor : kCursors)
    if (cursor.Number == number)
      return QStringLiteral(":/activemap/cursors/") + QLatin1String(cursor.Name) + ".png";
  return {};
}

QPoint MapCursorHotSpot(int number) {
  // A missing key, or an empty path that gives a null image, reads as 0, so the hot spot falls on
  // the top-left pixel.
  const QImage picture(MapCursorResource(number));
  return QPoint(picture.text(QStringLiteral("HotSpotX")).toInt(),
                picture.text(QStringLiteral("HotSpotY")).toInt());
}

void RegisterMapCursors() {
  std::map<int, QCursor>& table = CursorTable();
  // An empty table counts as not yet loaded, so a run in which no picture could be read is tried
  // again on the next call.
  if (!table.empty()) return;
  for (const TCursorResource& cursor : kCursors) {
    const QString path = MapCursorResource(cursor.Number);
    const QImage picture(path);
    if (picture.isNull()) continue;
    // The hot spot is read by loading the same resource a second time.
    const QPoint hotSpot = MapCursorHotSpot(cursor.Number);
    table.emplace(cursor.Number, QCursor(QPixmap::fromImage(picture), hotSpot.x(), hotSpot.y()));
  }
}

QCursor MapCursor(int number) {
  RegisterMapCursors();
  const auto found = CursorTable().find(number);
  return found != CursorTable().end() ? found->second : QCursor(Qt::ArrowCursor);
}

}  // namespace kt::activemap
