/*
 * Search-by-last-name window. The form row gathers a name, a year range and the spelling-variants
 * option, and ActionSearchExecute sends them through a new web client. For each returned
 * genealogist that can be placed, the search then adds a map marker and a list row. Each marker's
 * Data points at its result row in FWorldSearch->FGenealogists, so markers and list are cleared
 * before those rows are read again. A 100 ms timer alternates the look of the marker under the
 * mouse, or else the one selected in the list. Clicking markers or double-clicking a row opens the
 * request wizard for those genealogists, leaving out the user's own entry.
 */
#include "forms/form_worldsearch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolTip>
#include <QToolBar>
#include <QVBoxLayout>
#include <iostream>
#include <set>

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclientfactory.h"
#include "forms/actionbutton.h"
#include "forms/artwork.h"
#include "forms/errordisplay.h"
#include "forms/form_webprogress.h"
#include "forms/messageboxes.h"
#include "forms/modaldialog.h"
#include "forms/resultlist.h"
#include "forms/wizardworldsearch.h"
#include "kintrail/activemap/activemap2.h"
#include "kintrail/platform/folders.h"

TFormWorldSearch* FormWorldSearch = nullptr;

namespace {

// Empty or non-numeric text gives the default: "abc" in the min year gives 0, and an empty max
// year gives 10000.
int EditNumber(const QLineEdit* edit, int def) {
  int value = def;
  return TryParseInt(edit->text().toStdString(), value) ? value : def;
}

struct TBlinkLook {
  int32_t Size;
  uint32_t Color;
};
// Indexed by blink state: 0 is the look at rest, and 1 and 2 alternate while blinking. State 1 has
// size 5, the others size 4.
constexpr TBlinkLook BlinkLooks[3] = {{4, 0xFFFFFF}, {5, 0x007FFF}, {4, 0x0000FF}};
// The user's own marker, at rest: green instead of white.
constexpr uint32_t OwnColor = 0x00C800;

// "1650–1700", with "?" for a year the server does not know.
std::string YearsText(const TXMLRecord& row) {
  return ShownYear(row.Field("minyear"), "0", 3600) + "\u2013" +
         ShownYear(row.Field("maxyear"), "9999", 3601);
}

// The count a marker carries as its badge: none for a single individual.
std::string CountBadge(const TXMLRecord& row) {
  // "1" or "abc" give no badge; "7" gives "7".
  const std::string count = row.Field("lastnamecount");
  int n = 0;
  return TryParseInt(count, n) && n > 1 ? count : std::string();
}


}  // namespace

TFormWorldSearch::TFormWorldSearch(QWidget* parent)
    : QWidget(parent), FWorldSearch(std::make_unique<TWorldSearch>()) {
  setObjectName("FormWorldSearch");
  setWindowTitle("World search");
  // The timer reads the cursor through this function; by default it is the global cursor position.
  CursorPosition = [] { return QCursor::pos(); };

  ActionSearch = new QAction("&Search", this);
  ActionSearch->setObjectName("ActionSearch");
  ActionSearch->setIcon(artwork::ToolIcon(artwork::TTool::Search));
  ActionZoomIn = new QAction(artwork::ToolIcon(artwork::TTool::ZoomIn), "&Zoom in", this);
  ActionZoomIn->setObjectName("ActionZoomIn");
  ActionZoomIn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
  ActionZoomIn->setToolTip("Zoom in on the map's centre; a click on the map then zooms in");
  ActionZoomOut = new QAction(artwork::ToolIcon(artwork::TTool::ZoomOut), "Zoom o&ut", this);
  ActionZoomOut->setObjectName("ActionZoomOut");
  ActionZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  ActionZoomOut->setToolTip("Zoom out from the map's centre; a click on the map then zooms out");
  // The group makes the two zoom actions exclusive, with zoom in checked at the start.
  auto* group = new QActionGroup(this);
  for (QAction* zoom : {ActionZoomIn, ActionZoomOut}) {
    zoom->setCheckable(true);
    group->addAction(zoom);
  }
  ActionZoomIn->setChecked(true);
  connect(ActionSearch, &QAction::triggered, this,
          [this] { Guarded([this] { ActionSearchExecute(); }); });
  // Each button sets what a click on the map does, as designed, and zooms
  // once about the map's centre at once.
  connect(ActionZoomIn, &QAction::triggered, this, [this] {
    ActionZoomInExecute();
    // Before InitMap has run, only the click mode changes.
    if (FMapReady) ActiveMap2->ZoomInAt(ActiveMap2->width() / 2, ActiveMap2->height() / 2);
  });
  connect(ActionZoomOut, &QAction::triggered, this, [this] {
    ActionZoomOutExecute();
    if (FMapReady) ActiveMap2->ZoomOutAt(ActiveMap2->width() / 2, ActiveMap2->height() / 2);
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(40);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(8, 4, 8, 4);
  auto caption = [this](const char* name, const char* text, QWidget* buddy) {
    auto* label = new QLabel(text, Panel1);
    label->setObjectName(name);
    label->setBuddy(buddy);  // Alt and the underlined letter go to the edit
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
  QLabel* required = caption("Label1", "&Last name :", EditName);
  QFont bold = required->font();
  bold.setBold(true);
  required->setFont(bold);
  EditName->setPlaceholderText("required");
  row->addWidget(required);
  row->addWidget(EditName, 1);
  row->addSpacing(12);
  row->addWidget(caption("Label2", "Min &year :", EditMinYear));
  row->addWidget(EditMinYear);
  row->addSpacing(12);
  row->addWidget(caption("Label3", "Ma&x year :", EditMaxYear));
  row->addWidget(EditMaxYear);
  row->addSpacing(12);
  CheckBoxVariants = new QCheckBox("Spelling variants", Panel1);
  CheckBoxVariants->setObjectName("CheckBoxVariants");
  CheckBoxVariants->setChecked(Config().SpellingVariants);
  // Each toggle writes the setting to the configuration at once.
  connect(CheckBoxVariants, &QCheckBox::toggled, this, [](bool on) { Config().SpellingVariants = on; });
  row->addWidget(CheckBoxVariants);
  row->addSpacing(12);
  row->addWidget(ButtonSearch);
  layout->addWidget(Panel1);
  setTabOrder(EditName, EditMinYear);
  setTabOrder(EditMinYear, EditMaxYear);
  setTabOrder(EditMaxYear, ButtonSearch);
  // eventFilter turns Enter in these edits into a search.
  for (QLineEdit* edit : {EditName, EditMinYear, EditMaxYear}) edit->installEventFilter(this);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar->setIconSize(QSize(20, 20));
  ToolBar->addAction(ActionZoomIn);
  ToolBar->addAction(ActionZoomOut);
  layout->addWidget(ToolBar);

  // The map fills what the window leaves it, the list of the genealogists beside it.
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  Splitter->setChildrenCollapsible(false);
  PanelMap = new QWidget(Splitter);
  PanelMap->setObjectName("PanelMap");
  auto* mapBox = new QVBoxLayout(PanelMap);
  mapBox->setContentsMargins(4, 1, 2, 2);
  ActiveMap2 = new TActiveMap2(PanelMap);
  mapBox->addWidget(ActiveMap2);
  ActiveMap2->setObjectName("ActiveMap2");
  ActiveMap2->SetSelectPrecision(2);
  ActiveMap2->SetStandardMaps(QString::fromStdString(kt::DeliveredFolder("images/WORLD.jpg")));
  ActiveMap2->SetStretchBltMode(TActiveMap2::kHalftone);
  ListViewFound = new TResultList(
      Splitter, "ListViewFound", {{"Genealogist", 70}, {"Town", 72}, {"Count", 44}, {"Years", 78}});
  ListViewFound->setMinimumWidth(160);
  Splitter->addWidget(PanelMap);
  Splitter->addWidget(ListViewFound);
  Splitter->setStretchFactor(0, 1);
  // Resizing goes to the map; the list keeps its width.
  Splitter->setStretchFactor(1, 0);
  Splitter->setSizes({766, 268});
  layout->addWidget(Splitter, 1);
  connect(ListViewFound, &QTreeWidget::itemSelectionChanged, this,
          [this] { Guarded([this] { ListViewFoundSelectItem(); }); });
  connect(ListViewFound, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { ListViewFoundDblClick(); }); });
  ActiveMap2->installEventFilter(this);  // the markers' tooltips
  connect(ActiveMap2, &TActiveMap2::OnClickOnLocation, this,
          [this](TActiveMap2*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
            Guarded([this, X, Y] { ActiveMap2ClickOnLocation(X, Y); });
          });

  TimerBlink = new QTimer(this);
  TimerBlink->setObjectName("TimerBlink");
  TimerBlink->setInterval(100);
  connect(TimerBlink, &QTimer::timeout, this, [this] { Guarded([this] { TimerBlinkTimer(); }); });
  // The timer runs from construction onward; it changes nothing until a marker is under the cursor
  // or selected.
  TimerBlink->start();
}

TFormWorldSearch::~TFormWorldSearch() = default;

void TFormWorldSearch::InitMap() {
  if (FMapReady) return;
  // The flag is set before Init, so a failed Init is not retried and the zoom buttons still treat
  // the map as ready.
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
  // Typing goes to the last name when the page comes up.
  if (!isAncestorOf(QApplication::focusWidget())) EditName->setFocus();
  InitMap();
}

bool TFormWorldSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ActiveMap2) {
    // Tooltip events on the map are consumed. An empty tip hides any shown tooltip, and all other
    // map events pass on.
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const QString tip = MarkerTip(help->pos().x(), help->pos().y());
      if (tip.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), tip, ActiveMap2);
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter is consumed even while a search runs, when it does nothing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (ActionSearch->isEnabled()) ActionSearch->trigger();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFormWorldSearch::RemoveMarkers() {
  // The blinking marker goes with the others, and the list that names them.
  FBlinkLocation = nullptr;
  FListLocation = nullptr;
  FBlinkState = 0;
  {
    // Without the blocker, clear would emit itemSelectionChanged and run ListViewFoundSelectItem
    // during the teardown.
    const QSignalBlocker quiet(ListViewFound);
    ListViewFound->clear();
  }
  ActiveMap2->RemoveAllLocations();
}

void TFormWorldSearch::RedrawMap() {
  // Order matters: the base map is drawn, then the markers on it, then a repaint is requested.
  ActiveMap2->RedrawMap();
  ActiveMap2->ShowAllLocations(ActiveMap2->ShowLocationOptions());
  ActiveMap2->update();
}

bool TFormWorldSearch::MarkersMatchRows() const {
  // True when every marker's Data is the address of a current record, and also when there are no
  // markers. After a failed search that left the records untouched, the old markers are kept.
  std::set<const void*> rows;
  for (size_t i = 0; i < FWorldSearch->FGenealogists.Count(); ++i)
    rows.insert(&FWorldSearch->FGenealogists.Record(i));
  for (const auto& location : ActiveMap2->Locations())
    if (!rows.count(location->Data)) return false;
  return true;
}

void TFormWorldSearch::ActionSearchExecute() {
  if (EditName->text().isEmpty()) {
    ShowWarningMessage(msg::WorldNeedsLastName);
    return;
  }
  InitMap();
  // While disabled, Enter, clicks on markers and double-clicks on rows do nothing; every exit path
  // enables it again.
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
    // Declared inside the try, so it is destroyed before the client is reset on both paths.
    TFormWebProgress progress(this, *client);
    // A new search starts from the first page of results.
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
    // Old markers are removed only after a successful search, since they point into rows that have
    // just been replaced.
    RemoveMarkers();
    const TXMLPagedWebRecordset& rows = FWorldSearch->FGenealogists;
    for (size_t i = 0; i < rows.Count(); ++i) {
      const TXMLRecord& row = rows.Record(i);
      float latitude = 0, longitude = 0;
      // A row whose coordinates ConvertLL rejects is counted and gets neither marker nor list row.
      try {
        latitude = TActiveMap2::ConvertLL(row.Field("latitude"));
        longitude = TActiveMap2::ConvertLL(row.Field("longitude"));
      } catch (const std::logic_error&) {
        ++unplaced;  // this genealogist cannot be placed; the others still are
        continue;
      }
      // The marker carries its row (read only, never through the map).
      TLocation* marker = ActiveMap2->AddLocation(row.Field("login"), latitude, longitude, 4,
                                                  const_cast<TXMLRecord*>(&row));
      marker->Badge = CountBadge(row);
      ApplyBlinkState(*marker, 0);
      ListViewFound->AddRow(row, {row.Field("login"), row.Field("town"),
                                  row.Field("lastnamecount"), YearsText(row)});
    }
    // Zero results get a warning here; unplaced rows are reported separately at the end.
    if (rows.Count() == 0) ShowWarningMessage(msg::WorldNoResults);
    RedrawMap();
  } catch (...) {
    client.reset();
    ActionSearch->setEnabled(true);
    throw;
  }
  // The client is released and Search enabled again before the unplaced warning is shown.
  client.reset();
  ActionSearch->setEnabled(true);
  if (unplaced) ShowWarningMessage(FormatMessage(msg::GenealogistsNotPlaced, unplaced));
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
  // The user's own marker at rest uses OwnColor; while blinking it uses the shared looks.
  if (state == 0 && location.Data && IsOwnRow(*static_cast<const TXMLRecord*>(location.Data)))
    location.Color = OwnColor;
}

bool TFormWorldSearch::IsOwnRow(const TXMLRecord& row) {
  const TWebClientFactory* factory = Globals().WebClientFactory.get();
  // False with no factory, no account or an empty login. Otherwise the logins are compared without
  // case, so "Smith" matches "smith".
  if (!factory || !factory->Account || factory->Account->Login.empty()) return false;
  return QString::fromStdString(row.Field("login"))
             .compare(QString::fromStdString(factory->Account->Login), Qt::CaseInsensitive) == 0;
}

TLocation* TFormWorldSearch::LocationOf(const TXMLRecord* row) const {
  // A linear search by Data pointer; a row without a marker, such as one that could not be placed,
  // gives nullptr.
  for (const auto& location : ActiveMap2->Locations())
    if (location->Data == row) return location.get();
  return nullptr;
}

QString TFormWorldSearch::MarkerTip(int X, int Y) const {
  QStringList lines;
  // Each pass asks for the next marker at the point after the previous one, giving one line per
  // marker with data. No marker at the point gives an empty string.
  for (TLocation* location = ActiveMap2->GetLocationAtPos(X, Y); location;
       location = ActiveMap2->GetLocationAtPos(X, Y, location)) {
    if (!location->Data) continue;
    const TXMLRecord& row = *static_cast<const TXMLRecord*>(location->Data);
    QString line = QString::fromStdString(row.Field("login") + ", " + row.Field("town") + ": " +
                                          row.Field("lastname") + " \u00d7 " +
                                          row.Field("lastnamecount") + ", " + YearsText(row));
    if (IsOwnRow(row)) line += QString(" (%1)").arg(kThisIsYou);
    lines << line;
  }
  return lines.join('\n');
}

void TFormWorldSearch::ListViewFoundSelectItem() {
  TLocation* location = LocationOf(ListViewFound->SelectedRow());
  // Stored even when null, so the list's selection stops blinking once no marker matches.
  FListLocation = location;
  if (!location) return;
  ActiveMap2->RevealLocation(*location);
  TimerBlinkTimer();  // at once, not a tick later
}

void TFormWorldSearch::ListViewFoundDblClick() {
  const TXMLRecord* row = ListViewFound->SelectedRow();
  // Ignored while a search runs.
  if (!row || !ActionSearch->isEnabled()) return;
  OpenWizard({row});
}

void TFormWorldSearch::OpenWizard(std::vector<const TXMLRecord*> rows) {
  const size_t found = rows.size();
  // Null rows and the user's own row are dropped. Clicking only one's own marker shows the info
  // message; with no rows at all the method returns silently.
  std::erase_if(rows, [](const TXMLRecord* row) { return !row || IsOwnRow(*row); });
  if (rows.empty()) {
    // One's own data need no request: the wizard would end in a refusal.
    if (found) ShowInfoMessage(std::string(kThisIsYou));
    return;
  }
  TWizardWorldSearch wizard(this, *FWorldSearch);
  wizard.Genealogists = std::move(rows);
  wizard.ShowModal();
}

void TFormWorldSearch::TimerBlinkTimer() {
  // The marker under the cursor wins over the list selection.
  const QPoint at = ActiveMap2->mapFromGlobal(CursorPosition());
  TLocation* found = ActiveMap2->GetLocationAtPos(at.x(), at.y());
  // Away from the markers, the one selected in the list blinks.
  if (!found) found = FListLocation;
  if (found) {
    uint8_t state = 1;
    if (found == FBlinkLocation) {
      // While the same marker stays found, each 100 ms tick flips its state 1, 2, 1, 2.
      state = FBlinkState == 1 ? 2 : 1;
    } else {
      // A newly found marker first restores the previous one to its rest look.
      if (FBlinkLocation) ApplyBlinkState(*FBlinkLocation, 0);
      FBlinkLocation = found;
    }
    FBlinkState = state;
    ApplyBlinkState(*found, state);
    RedrawMap();
    return;
  }
  // With nothing found and nothing blinking, the map is not redrawn.
  if (!FBlinkLocation) return;
  ApplyBlinkState(*FBlinkLocation, 0);
  FBlinkLocation = nullptr;
  FBlinkState = 0;
  RedrawMap();
}

void TFormWorldSearch::ActiveMap2ClickOnLocation(int X, int Y) {
  // While a search runs the rows are about to be replaced.
  if (!ActionSearch->isEnabled()) return;
  std::vector<const TXMLRecord*> rows;
  for (TLocation* location = ActiveMap2->GetLocationAtPos(X, Y); location;
       location = ActiveMap2->GetLocationAtPos(X, Y, location))
    rows.push_back(static_cast<const TXMLRecord*>(location->Data));
  OpenWizard(std::move(rows));
}
