#pragma once
// The world search page: a last name and a range of years; the genealogists
// found appear on the map where they live, the marker under the mouse
// blinks, and a click on markers opens the world search wizard.
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/searches/worldsearch.h"

class QAction;
class QLabel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolBar;
class TActiveMap2;
struct TLocation;

class TFormWorldSearch : public QWidget {
  Q_OBJECT
 public:
  explicit TFormWorldSearch(QWidget* parent = nullptr);
  ~TFormWorldSearch() override;

  QWidget* Panel1;
  QLineEdit* EditName;
  QLineEdit* EditMinYear;
  QLineEdit* EditMaxYear;
  QCheckBox* CheckBoxVariants;  // every spelling sharing a sound code, remembered
  QPushButton* ButtonSearch;
  QToolBar* ToolBar;
  QWidget* PanelMap;
  TActiveMap2* ActiveMap2;
  QTimer* TimerBlink;
  QAction* ActionSearch;
  QAction* ActionZoomIn;
  QAction* ActionZoomOut;

  std::unique_ptr<TWorldSearch> FWorldSearch;
  TLocation* FBlinkLocation = nullptr;  // a marker of the map, not owned
  uint8_t FBlinkState = 0;
  bool FMapReady = false;

  // Where the mouse is, in screen coordinates (tests replace it).
  std::function<QPoint()> CursorPosition;

  void ActionSearchExecute();
  void ActionZoomInExecute();
  void ActionZoomOutExecute();
  void ActiveMap2ClickOnLocation(int X, int Y);
  void TimerBlinkTimer();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;  // EditKeyDown
  void showEvent(QShowEvent* event) override;

 private:
  void InitMap();
  void RemoveMarkers();
  void RedrawMap();
  void ApplyBlinkState(TLocation& location, uint8_t state);
  // True when every marker still refers to a row of the genealogists.
  bool MarkersMatchRows() const;
};

extern TFormWorldSearch* FormWorldSearch;
