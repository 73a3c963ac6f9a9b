#pragma once
// The map's cursors, by the numbers the control uses: 5 the magnifier plus,
// 6 the magnifier minus, and the scroll arrows by their edge code (16 up,
// 32 down, 64 right, 128 left, a corner the sum of its two sides). Each is a
// PNG resource carrying its hot spot.
#include <QCursor>
#include <QPoint>
#include <QString>

namespace kt::activemap {

constexpr int kCursorMagnifyPlus = 5;
constexpr int kCursorMagnifyMinus = 6;

// Loads the cursors into the table once; later calls do nothing.
void RegisterMapCursors();
// Registered cursor `number`; the ordinary arrow for a number not in the table.
QCursor MapCursor(int number);
// Resource path of cursor `number` (empty when there is none) and its hot spot.
QString MapCursorResource(int number);
QPoint MapCursorHotSpot(int number);

}  // namespace kt::activemap
