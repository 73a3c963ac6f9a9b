#include "forms/form_worldsearch.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <iostream>
#include <set>

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclientfactory.h"
#include "forms/actionbutton.h"
#include "forms/errordisplay.h"
#include "forms/form_webprogress.h"
#include "forms/messageboxes.h"
#include "forms/modaldialog.h"
#include "forms/wizardworldsearch.h"
#include "kintrail/activemap/activemap2.h"
#include "kintrail/platform/folders.h"

TFormWorldSearch* FormWorldSearch = nullptr;

namespace {

int EditNumber(const QLineEdit* edit, int def) {
  int value = def;
  return TryParseInt(edit->text().toStdString(), value) ? value : def;
}

struct TBlinkLook {
  int32_t Size;
  uint32_t Color;
};
constexpr TBlinkLook BlinkLooks[3] = {{4, 0xFFFFFF}, {5, 0x007FFF}, {4, 0x0000FF}};

}  // namespace

TFormWorldSearch::TFormWorldSearch(QWidget* parent)
    : QWidget(parent), FWorldSearch(std::make_unique<TWorldSearch>()) {
  setObjectName("FormWorldSearch");
  setWindowTitle("World search");
  CursorPosition = [] { return QCursor::pos(); };

  ActionSearch = new QAction("Search", this);
  ActionSearch->setObjectName("ActionSearch");
  ActionZoomIn = new QAction("Zoom in", this);
  ActionZoomIn->setObjectName("ActionZoomIn");
  ActionZoomOut = new QAction("Zoom out", this);
  ActionZoomOut->setObjectName("ActionZoomOut");
  auto* group = new QActionGroup(this);
  for (QAction* zoom : {ActionZoomIn, ActionZoomOut}) {
    zoom->setCheckable(true);
    group->addAction(zoom);
  }
  ActionZoomIn->setChecked(true);
  connect(ActionSearch, &QAction::triggered, this,
          [this] { Guarded([this] { ActionSearchExecute(); }); });
  connect(ActionZoomIn, &QAction::triggered, this, [this] { ActionZoomInExecute(); });
  connect(ActionZoomOut, &QAction::triggered, this, [this] { ActionZoomOutExecute(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(40);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(8, 4, 8, 4);
  auto caption = [this](const char* name, const char* text) {
    auto* label = new QLabel(text, Panel1);
    label->setObjectName(name);
    return label;
  };
  EditName = new QLineEdit(Panel1);
  EditName->setObjectName("EditName");
  EditMinYear = new QLineEdit(Panel1);
  EditMinYear->setObjectName("EditMinYear");
  EditMinYear->setMaximumWidth(70);
  EditMaxYear = new QLineEdit(Panel1);
  EditMaxYear->setObjectName("EditMaxYear");
  EditMaxYear->setMaximumWidth(70);
  ButtonSearch = new QPushButton(Panel1);
  ButtonSearch->setObjectName("ButtonSearch");
  BindButton(ButtonSearch, ActionSearch);
  ButtonSearch->setMinimumWidth(88);
  row->addWidget(caption("Label1", "Last name :"));
  row->addWidget(EditName, 1);
  row->addSpacing(12);
  row->addWidget(caption("Label2", "Min year :"));
  row->addWidget(EditMinYear);
  row->addSpacing(12);
  row->addWidget(caption("Label3", "Max year :"));
  row->addWidget(EditMaxYear);
  row->addSpacing(12);
  CheckBoxVariants = new QCheckBox("Spelling variants", Panel1);
  CheckBoxVariants->setObjectName("CheckBoxVariants");
  CheckBoxVariants->setChecked(Config().SpellingVariants);
  connect(CheckBoxVariants, &QCheckBox::toggled, this, [](bool on) { Config().SpellingVariants = on; });
  row->addWidget(CheckBoxVariants);
  row->addSpacing(12);
  row->addWidget(ButtonSearch);
  layout->addWidget(Panel1);
  setTabOrder(EditName, EditMinYear);
  setTabOrder(EditMinYear, EditMaxYear);
  setTabOrder(EditMaxYear, ButtonSearch);
  for (QLineEdit* edit : {EditName, EditMinYear, EditMaxYear}) edit->installEventFilter(this);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolBar->addAction(ActionZoomIn);
  ToolBar->addAction(ActionZoomOut);
  layout->addWidget(ToolBar);

  PanelMap = new QWidget(this);
  PanelMap->setObjectName("PanelMap");
  ActiveMap2 = new TActiveMap2(PanelMap);
  ActiveMap2->setObjectName("ActiveMap2");
  ActiveMap2->SetSelectPrecision(2);
  ActiveMap2->SetStandardMaps(QString::fromStdString(kt::DeliveredFolder("images/WORLD.jpg")));
  ActiveMap2->SetStretchBltMode(TActiveMap2::kHalftone);
  ActiveMap2->setGeometry(4, 1, 760, 395);
  PanelMap->setMinimumSize(768, 397);
  layout->addWidget(PanelMap, 1);
  connect(ActiveMap2, &TActiveMap2::OnClickOnLocation, this,
          [this](TActiveMap2*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
            Guarded([this, X, Y] { ActiveMap2ClickOnLocation(X, Y); });
          });

  TimerBlink = new QTimer(this);
  TimerBlink->setObjectName("TimerBlink");
  TimerBlink->setInterval(100);
  connect(TimerBlink, &QTimer::timeout, this, [this] { Guarded([this] { TimerBlinkTimer(); }); });
  TimerBlink->start();
}

TFormWorldSearch::~TFormWorldSearch() = default;

void TFormWorldSearch::InitMap() {
  if (FMapReady) return;
  FMapReady = true;
  try {
    ActiveMap2->Init();
  } catch (const EMapPictureError& error) {
    // The program still searches; the map stays blank.
    std::cerr << "vesk: " << error.what() << "\n";
  }
}

// The map is set up when the page is first shown: its first drawing lets
// events through, which must not happen while the program builds its windows.
void TFormWorldSearch::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  InitMap();
}

bool TFormWorldSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (ActionSearch->isEnabled()) ActionSearch->trigger();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFormWorldSearch::RemoveMarkers() {
  // The blinking marker goes with the others.
  FBlinkLocation = nullptr;
  FBlinkState = 0;
  ActiveMap2->RemoveAllLocations();
}

void TFormWorldSearch::RedrawMap() {
  ActiveMap2->RedrawMap();
  ActiveMap2->ShowAllLocations(ActiveMap2->ShowLocationOptions());
  ActiveMap2->update();
}

bool TFormWorldSearch::MarkersMatchRows() const {
  std::set<const void*> rows;
  for (size_t i = 0; i < FWorldSearch->FGenealogists.Count(); ++i)
    rows.insert(&FWorldSearch->FGenealogists.Record(i));
  for (const auto& location : ActiveMap2->Locations())
    if (!rows.count(location->Data)) return false;
  return true;
}

void TFormWorldSearch::ActionSearchExecute() {
  if (EditName->text().isEmpty()) {
    ShowWarningMessage(2561);
    return;
  }
  InitMap();
  ActionSearch->setEnabled(false);
  std::unique_ptr<TConnectedWebClient> client;
  try {
    client = Globals().WebClientFactory->CreateWebClient();
  } catch (...) {
    ActionSearch->setEnabled(true);
    throw;
  }
  FWorldSearch->FLastName = EditName->text().toStdString();
  FWorldSearch->FMinYear = EditNumber(EditMinYear, 0);
  FWorldSearch->FMaxYear = EditNumber(EditMaxYear, 10000);
  FWorldSearch->FVariants = CheckBoxVariants->isChecked();
  int unplaced = 0;
  try {
    TFormWebProgress progress(this, *client);
    FWorldSearch->FGenealogists.CurrentPage = 1;
    try {
      FWorldSearch->SearchGenealogists(*client);
    } catch (...) {
      // Markers whose rows are gone must not stay clickable.
      if (!MarkersMatchRows()) {
        RemoveMarkers();
        RedrawMap();
      }
      throw;
    }
    RemoveMarkers();
    const TXMLPagedWebRecordset& rows = FWorldSearch->FGenealogists;
    for (size_t i = 0; i < rows.Count(); ++i) {
      const TXMLRecord& row = rows.Record(i);
      float latitude = 0, longitude = 0;
      try {
        latitude = TActiveMap2::ConvertLL(row.Field("latitude"));
        longitude = TActiveMap2::ConvertLL(row.Field("longitude"));
      } catch (const std::logic_error&) {
        ++unplaced;  // this genealogist cannot be placed; the others still are
        continue;
      }
      // The marker carries its row (read only, never through the map).
      ActiveMap2->AddLocation(row.Field("login"), latitude, longitude, 4,
                              const_cast<TXMLRecord*>(&row));
    }
    if (rows.Count() == 0) ShowWarningMessage(2562);
    RedrawMap();
  } catch (...) {
    client.reset();
    ActionSearch->setEnabled(true);
    throw;
  }
  client.reset();
  ActionSearch->setEnabled(true);
  if (unplaced) ShowWarningMessage(FormatMessage(2563, unplaced));
}

void TFormWorldSearch::ActionZoomInExecute() {
  ActiveMap2->SetZoomState(zsZoomIn);
}

void TFormWorldSearch::ActionZoomOutExecute() {
  ActiveMap2->SetZoomState(zsZoomOut);
}

void TFormWorldSearch::ApplyBlinkState(TLocation& location, uint8_t state) {
  location.Size = BlinkLooks[state].Size;
  location.Color = BlinkLooks[state].Color;
}

void TFormWorldSearch::TimerBlinkTimer() {
  const QPoint at = ActiveMap2->mapFromGlobal(CursorPosition());
  TLocation* found = ActiveMap2->GetLocationAtPos(at.x(), at.y());
  if (found) {
    uint8_t state = 1;
    if (found == FBlinkLocation) {
      state = FBlinkState == 1 ? 2 : 1;
    } else {
      if (FBlinkLocation) ApplyBlinkState(*FBlinkLocation, 0);
      FBlinkLocation = found;
    }
    FBlinkState = state;
    ApplyBlinkState(*found, state);
    RedrawMap();
    return;
  }
  if (!FBlinkLocation) return;
  ApplyBlinkState(*FBlinkLocation, 0);
  FBlinkLocation = nullptr;
  FBlinkState = 0;
  RedrawMap();
}

void TFormWorldSearch::ActiveMap2ClickOnLocation(int X, int Y) {
  // While a search runs the rows are about to be replaced.
  if (!ActionSearch->isEnabled()) return;
  TWizardWorldSearch wizard(this, *FWorldSearch);
  wizard.Genealogists.clear();
  for (TLocation* location = ActiveMap2->GetLocationAtPos(X, Y); location;
       location = ActiveMap2->GetLocationAtPos(X, Y, location))
    wizard.Genealogists.push_back(static_cast<const TXMLRecord*>(location->Data));
  wizard.ShowModal();
}
