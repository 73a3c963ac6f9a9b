#pragma once
// The world search page: a last name and a range of years; the genealogists
// found appear on the map where they live, the marker under the mouse
// blinks, and a click on markers opens the world search wizard. Beside the
// map, the list of the genealogists found: selecting one shows and blinks
// its marker, a double-click opens the wizard for that genealogist. A
// marker's tooltip says who it is; the user's own marker is drawn apart and
// answers "This is you".
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/searches/worldsearch.h"

class QAction;
class QLabel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolBar;
class TActiveMap2;
class TResultList;
class QSplitter;
class TXMLRecord;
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
  QSplitter* Splitter;
  QWidget* PanelMap;
  TActiveMap2* ActiveMap2;
  TResultList* ListViewFound;  // the genealogists found, beside the map
  QTimer* TimerBlink;
  QAction* ActionSearch;
  QAction* ActionZoomIn;
  QAction* ActionZoomOut;

  std::unique_ptr<TWorldSearch> FWorldSearch;
  TLocation* FBlinkLocation = nullptr;  // a marker of the map, not owned
  uint8_t FBlinkState = 0;
  TLocation* FListLocation = nullptr;  // the marker of the genealogist selected in the list
  bool FMapReady = false;

  // Where the mouse is, in screen coordinates (tests replace it).
  std::function<QPoint()> CursorPosition;

  void ActionSearchExecute();
  void ActionZoomInExecute();
  void ActionZoomOutExecute();
  void ActiveMap2ClickOnLocation(int X, int Y);
  void TimerBlinkTimer();
  // The list's selection: shows its marker (bringing it into view) and blinks it.
  void ListViewFoundSelectItem();
  void ListViewFoundDblClick();
  // The tooltip text of the markers under client point (X, Y); empty without one.
  QString MarkerTip(int X, int Y) const;
  // Is the row the signed-in user's own?
  static bool IsOwnRow(const TXMLRecord& row);
  static constexpr const char* kThisIsYou = "This is you";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;  // EditKeyDown
  void showEvent(QShowEvent* event) override;

 private:
  void InitMap();
  void RemoveMarkers();
  void RedrawMap();
  void ApplyBlinkState(TLocation& location, uint8_t state);
  // Opens the wizard on these genealogists, leaving out the user's own row;
  // with only that row, says "This is you" instead.
  void OpenWizard(std::vector<const TXMLRecord*> rows);
  TLocation* LocationOf(const TXMLRecord* row) const;
  // True when every marker still refers to a row of the genealogists.
  bool MarkersMatchRows() const;
};

extern TFormWorldSearch* FormWorldSearch;
