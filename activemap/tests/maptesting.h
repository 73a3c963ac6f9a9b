/*
 * A googletest fixture builds a TActiveMap2 on the standard pictures, shows it and waits until it
 * is exposed, while every message box is captured as text instead of being shown. The helpers send
 * synthetic mouse events straight to the widget with sendEvent, so each handler has run when the
 * helper returns. Other helpers read geometry and pixels back from the map's own view and bitmap.
 */
#pragma once
// What the map's window tests share: a map on the delivered pictures, shown
// offscreen, with boxes answered and mouse events sent to it directly.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include <gtest/gtest.h>

#include "kintrail/activemap/activemap2.h"
#include "kintrail/platform_qt/messagebox.h"
#include "mapgeometry.h"

namespace activemap_testing {

inline QString PicturesFolder() {
  return QStringLiteral(KINTRAIL_BINARY_DIR "/bin/");
}

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Init, so a box raised while the pictures load is recorded too; answering Ok lets
    // the code carry on.
    kt::MessageBoxHook().Set([this](const kt::MessageBoxRequest& box) {
      messages.push_back(box.text);
      return QMessageBox::Ok;
    });
    map.SetStandardMaps(PicturesFolder());
    map.Init();
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
  }
  void TearDown() override { kt::MessageBoxHook().Reset(); }

  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(map.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&map, &event);
  }
  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Send(QEvent::MouseButtonPress, at, button, button);
  }
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // The release reports no buttons held, since the button has just come up.
    Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
  }
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Press(at, button);
    Release(at, button);
  }
  void Move(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

  // The client pixel of a geographic point in the current view.
  QPoint PixelOf(float longitude, float latitude) const {
    const kt::activemap::TPoint p =
        kt::activemap::GeoToClient(map.View(), map.width(), map.height(), longitude, latitude);
    return {p.X, p.Y};
  }
  bool ViewHolds(float longitude, float latitude) const {
    return kt::activemap::ExtentContains(map.View(), longitude, latitude);
  }
  QColor PixelColor(QPoint at) const {
    // The bitmap may hold device pixels: at ratio 2 the logical point (10, 20) reads pixel (20,
    // 40).
    const qreal ratio = map.Bitmap().devicePixelRatio();
    return map.Bitmap().pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio)));
  }

  TActiveMap2 map;
  std::vector<QString> messages;
};

}  // namespace activemap_testing
