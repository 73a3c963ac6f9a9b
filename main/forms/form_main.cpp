/*
 * Main window: a menu bar, a tool bar of mutually exclusive page buttons, a stacked page area, a
 * status bar with three panels, and a tray icon. The constructor builds the controls, loads the
 * configuration, may start minimized and connect at once, installs the error and failed-open
 * hooks, and subscribes to the request checker and the session. The destructor removes those hooks
 * and session callbacks. Closing only hides the window, and only Quit ends the program by setting
 * the terminating flag first. Connect and disconnect notifications update the status panels, the
 * tray icon and the actions, and refresh the pages after connecting.
 */
#include "forms/form_main.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindowStateChangeEvent>
#include <typeinfo>

#include "core/base/veskmessage.h"
#include "core/configuration/shell.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/requestchecker.h"
#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclientfactory.h"
#include "forms/artwork.h"
#include "forms/errordisplay.h"
#include "forms/featurepages.h"
#include "forms/form_about.h"
#include "forms/form_config.h"
#include "forms/form_connect.h"
#include "forms/form_news.h"
#include "forms/messageboxes.h"
#include "forms/modaldialog.h"

TFormMain* FormMain = nullptr;

namespace {
// Loads a message by id as a QString for labels and tray balloons.
QString Message(uint16_t id) {
  return QString::fromStdString(LoadMessage(id));
}
// Fixed width of each page button, and minimum width of the two left status panels.
constexpr int SpeedButtonWidth = 120;
constexpr int StatusPanelWidth = 50;
}  // namespace

// The action is owned by the window and calls the member handler through Guarded. Callers add it
// to menus themselves.
QAction* TFormMain::MakeAction(const char* name, const QString& caption,
                               void (TFormMain::*handler)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this,
          [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
  return action;
}

// The page is passed as a function rather than a widget: the page globals are read on each click,
// so the button can be built while they are still null. ShowPage ignores a null page.
QToolButton* TFormMain::MakeSpeedButton(const char* name, const QString& caption, int image,
                                        QWidget* (*page)()) {
  auto* button = new QToolButton(ToolBar);
  button->setObjectName(name);
  button->setText(caption);
  button->setIcon(ImageList[image]);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setFixedWidth(SpeedButtonWidth);
  // Joining the exclusive group unchecks the other page buttons whenever this one becomes checked.
  SpeedButtons->addButton(button);
  ToolBar->addWidget(button);
  connect(button, &QToolButton::clicked, this,
          [this, page] { Guarded([this, page] { ShowPage(page()); }); });
  // Recorded for ShowPage, which checks the button matching a page, and for the Ctrl+digit
  // shortcuts below.
  PageButtons_.emplace_back(button, page);
  return button;
}

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
  // 1. The controls.
  setObjectName("FormMain");
  setWindowTitle("Kintrail");
  ImageList = artwork::ImageList();
  setWindowIcon(QIcon(artwork::ApplicationIcon()));
  resize(800, 600);
  // Centers the window on the primary screen's available area. The move is skipped when no screen
  // is reported.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  ActionQuit = MakeAction("ActionQuit", "&Quit", &TFormMain::ActionQuitExecute);
  ActionQuit->setShortcut(QKeySequence("Ctrl+Q"));
  // Application-wide, so the shortcut also works while another window of the program has focus.
  ActionQuit->setShortcutContext(Qt::ApplicationShortcut);
  addAction(ActionQuit);
  ActionConnect = MakeAction("ActionConnect", "&Connect...", &TFormMain::ActionConnectExecute);
  ActionDisconnect =
      MakeAction("ActionDisconnect", "&Disconnect", &TFormMain::ActionDisconnectExecute);
  // Off until a session opens. The connect and disconnect handlers swap Connect and Disconnect.
  ActionDisconnect->setEnabled(false);
  ActionConfig = MakeAction("ActionConfig", "&Configuration", &TFormMain::ActionConfigExecute);
  ActionRestore = MakeAction("ActionRestore", "&Restore", &TFormMain::ActionRestoreExecute);
  ActionAbout = MakeAction("ActionAbout", "&About", &TFormMain::ActionAboutExecute);
  ActionWebWhatsNew =
      MakeAction("ActionWebWhatsNew", "&What's new?", &TFormMain::ActionWebWhatsNewExecute);
  ActionWebHelp = MakeAction("ActionWebHelp", "Web &Help", &TFormMain::ActionWebHelpExecute);
  ActionWebSupport =
      MakeAction("ActionWebSupport", "Web &Support", &TFormMain::ActionWebSupportExecute);
  // F1 opens the help pages, as in any program.
  ActionWebHelp->setShortcut(QKeySequence(QKeySequence::HelpContents));
  ActionWebHelp->setShortcutContext(Qt::ApplicationShortcut);
  ActionWebHelp->setIcon(artwork::ToolIcon(artwork::TTool::Help));
  addAction(ActionWebHelp);
  ActionLaunchViewer = MakeAction("ActionLaunchViewer", "&Launch gedcom viewer",
                                  &TFormMain::ActionLaunchViewerExecute);

  menuBar()->setObjectName("MainMenu");
  MenuFile = menuBar()->addMenu("&File");
  MenuFile->setObjectName("MenuFile");
  MenuFile->addAction(ActionConnect);
  MenuFile->addAction(ActionDisconnect);
  MenuFile->addSeparator();
  MenuFile->addAction(ActionLaunchViewer);
  MenuFile->addSeparator();
  MenuFile->addAction(ActionQuit);
  MenuOptions = menuBar()->addMenu("&Options");
  MenuOptions->setObjectName("MenuOptions");
  MenuOptions->addAction(ActionConfig);
  MenuHelp = menuBar()->addMenu("&?");
  MenuHelp->setObjectName("MenuHelp");
  MenuHelp->addAction(ActionWebWhatsNew);
  MenuHelp->addAction(ActionWebHelp);
  MenuHelp->addAction(ActionWebSupport);
  MenuHelp->addSeparator();
  MenuHelp->addAction(ActionAbout);

  ToolBar = new QToolBar("ToolBar", this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  ToolBar->setIconSize(QSize(24, 24));
  addToolBar(Qt::TopToolBarArea, ToolBar);
  SpeedButtons = new QButtonGroup(this);
  SpeedButtons->setExclusive(true);
  SpeedButtonNews =
      MakeSpeedButton("SpeedButtonNews", "&News", 0, [] { return static_cast<QWidget*>(FormNews); });
  ToolBar->addSeparator();
  SpeedButtonWorldSearch = MakeSpeedButton("SpeedButtonWorldSearch", "&World search", 1,
                                           [] { return static_cast<QWidget*>(FormWorldSearch); });
  ToolBar->addSeparator();
  SpeedButtonAdvancedSearch =
      MakeSpeedButton("SpeedButtonAdvancedSearch", "A&dvanced search", 2,
                      [] { return static_cast<QWidget*>(FormAdvancedSearch); });
  ToolBar->addSeparator();
  SpeedButtonSharedGedcoms = MakeSpeedButton("SpeedButtonSharedGedcoms", "Shared &gedcoms", 3, [] {
    return static_cast<QWidget*>(FormSharedGedcoms);
  });
  ToolBar->addSeparator();
  SpeedButtonRequests = MakeSpeedButton("SpeedButtonRequests", "&Requests", 6,
                                        [] { return static_cast<QWidget*>(FormRequests); });
  // Starts checked to match FormActivate, which shows the news page first.
  SpeedButtonNews->setChecked(true);
  // Ctrl+1, Ctrl+2 ... show the pages in the tool bar's order.
  for (size_t i = 0; i < PageButtons_.size() && i < 9; ++i) {
    QToolButton* button = PageButtons_[i].first;
    auto* key = new QAction(this);
    key->setObjectName(QString("ActionPage%1").arg(i + 1));
    // Key_1 + i runs from Key_1 to Key_9, which is why the loop stops at 9. Example: i = 2 gives
    // Ctrl+3 for the third button, Advanced search.
    key->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + int(i))));
    key->setShortcutContext(Qt::WindowShortcut);
    // Clicking the button runs its own handler, so the button is checked and ShowPage is called as
    // with a mouse click.
    connect(key, &QAction::triggered, button, &QToolButton::click);
    addAction(key);
    // Tooltip is the caption without its mnemonic ampersand plus the shortcut, e.g. "World search
    // (Ctrl+2)".
    button->setToolTip(QString("%1 (%2)").arg(button->text().remove('&'),
                                               key->shortcut().toString(QKeySequence::NativeText)));
  }

  // Starts empty; ShowPage adds each page window the first time it is shown.
  PageArea = new QStackedWidget(this);
  PageArea->setObjectName("PageArea");
  PageArea->setContentsMargins(2, 2, 2, 2);
  setCentralWidget(PageArea);

  statusBar()->setObjectName("StatusBar");
  StatusPanel0 = new QLabel(this);
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setMinimumWidth(StatusPanelWidth);
  StatusPanel1 = new QLabel(this);
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setMinimumWidth(StatusPanelWidth);
  statusBar()->addWidget(StatusPanel0);
  // Stretch 1 gives StatusPanel1 the leftover width; the account panel stays at the right end.
  statusBar()->addWidget(StatusPanel1, 1);
  StatusPanelAccount = new QLabel(this);
  StatusPanelAccount->setObjectName("StatusPanelAccount");
  statusBar()->addPermanentWidget(StatusPanelAccount);

  PopupMenuTray = new QMenu(this);
  PopupMenuTray->setObjectName("PopupMenuTray");
  PopupMenuTray->addAction(ActionQuit);
  PopupMenuTray->addAction(ActionRestore);
  // Restore is the default entry, and a plain click on the icon at 551 restores as well.
  PopupMenuTray->setDefaultAction(ActionRestore);
  TrayIcon = new QSystemTrayIcon(this);
  TrayIcon->setObjectName("TrayIcon");
  TrayIcon->setToolTip("Kintrail");
  TrayIcon->setContextMenu(PopupMenuTray);
  SetTrayIcon(artwork::TrayOffline);
  connect(TrayIcon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain click restores; the context menu handles the right click.
            if (reason == QSystemTrayIcon::Trigger) Guarded([this] { ActionRestoreExecute(); });
          });
  // The icon is shown only where a tray exists. closeEvent checks isVisible before showing its
  // balloon.
  if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIcon->show();

  // 2. The configuration.
  Config().Load(Globals().Parser.get());
  TWebClientFactory& session = *Globals().WebClientFactory;

  // 3, 4. Start in the tray; open the session at once.
  if (Params().HasParam("minimized")) setWindowState(Qt::WindowMinimized);
  // Remembered for FormActivate, which opens the connect dialog only when this is false.
  AutoConnect = Params().HasParam("autoconnect");
  if (AutoConnect) {
    // Copies the saved server and proxy settings into the session before connecting, as
    // ActionConnectExecute does.
    CopySettingsToSession();
    try {
      session.Connect();
    } catch (...) {
      // The automatic connection fails silently; the menu still connects.
    }
  }

  // 5. The general error display; a page that no browser could show is
  // said so, with its address to copy.
  ApplicationExceptionHook().Set([this](std::exception_ptr error) { ApplicationException(error); });
  // When an address cannot be opened in a browser, the warning shows that address.
  OpenFailureHook().Set([](const std::string& address) {
    ShowWarningMessage(FormatMessage(msg::NoBrowser, address.c_str()));
  });

  // 6. The request checker's notifications.
  TRequestChecker* checker = Config().RequestChecker.get();
  // Only the change notice can raise a message box, so only it goes through Guarded; start and
  // finish just set status text.
  connect(checker, &TRequestChecker::OnChanged, this,
          [this] { Guarded([this] { RequestCheckerChanged(); }); });
  connect(checker, &TRequestChecker::OnStarted, this, &TFormMain::RequestCheckerStarted);
  connect(checker, &TRequestChecker::OnFinished, this, &TFormMain::RequestCheckerFinished);

  // 7. The session's notifications.
  session.OnConnect = [this](TWebClientFactory*) { WebClientFactoryConnect(); };
  session.OnDisconnect = [this](TWebClientFactory*) { WebClientFactoryDisconnect(); };

  // A session opened above was opened before anyone listened and before the
  // pages existed: show it once the start-up has built every window.
  if (AutoConnect && session.IsConnected())
    QTimer::singleShot(0, this, [this] {
      // Checks again when the timer fires, because the session may have dropped before the event
      // loop reached it.
      if (Globals().WebClientFactory->IsConnected()) Guarded([this] { WebClientFactoryConnect(); });
    });
}

TFormMain::~TFormMain() {
  // Unhooked so no later error or failed open calls into a destroyed window.
  ApplicationExceptionHook().Reset();
  OpenFailureHook().Reset();
  TWebClientFactory& session = *Globals().WebClientFactory;
  session.OnConnect = nullptr;
  session.OnDisconnect = nullptr;
}

// Ignores a null page. On first use, setWindowFlags(Qt::Widget) turns a top-level window into a
// child of the stack. The loop then checks the matching button, and the exclusive group unchecks
// the rest, so shortcuts and calls from code keep the tool bar in step.
void TFormMain::ShowPage(QWidget* window) {
  if (!window) return;
  if (PageArea->indexOf(window) < 0) {
    window->setWindowFlags(Qt::Widget);
    PageArea->addWidget(window);
  }
  PageArea->setCurrentWidget(window);
  // Needed because changing the window flags hides the widget.
  window->show();
  for (const auto& [button, page] : PageButtons_)
    if (page() == window) button->setChecked(true);
}

QWidget* TFormMain::CurrentPage() const {
  return PageArea->currentWidget();
}

QString TFormMain::StatusText(int panel) const {
  // Any panel other than 0 reads StatusPanel1, so StatusText(5) returns its text.
  return (panel == 0 ? StatusPanel0 : StatusPanel1)->text();
}

void TFormMain::SetStatus(QLabel* panel, const QString& text) {
  panel->setText(text);
  // Repaints immediately so the text appears even while a long call keeps the event loop busy.
  panel->repaint();
}

void TFormMain::SetTrayIcon(int index) {
  TrayIconIndex_ = index;
  // TrayIconIndex_ remembers which image is current; the index is cast for the ImageList
  // subscript.
  TrayIcon->setIcon(ImageList[static_cast<size_t>(index)]);
}

void TFormMain::CopySettingsToSession() {
  Config().CopyToSession(*Globals().WebClientFactory);
}

// FirstActivation keeps later activations from queuing FormActivate again.
bool TFormMain::event(QEvent* e) {
  const bool handled = QMainWindow::event(e);
  // Not from inside the activation: FormActivate moves the news window (a
  // top-level until then, with the embedded browser) into the page area,
  // which destroys its native window, while Qt's activation handling goes on
  // with the window pointers it took before and crashed on the freed one.
  if (e->type() == QEvent::WindowActivate && FirstActivation)
    QTimer::singleShot(0, this, [this] { Guarded([this] { FormActivate(); }); });
  return handled;
}

void TFormMain::FormActivate() {
  // Checked again because two activations can both queue a call before the first one runs.
  if (!FirstActivation) return;
  FirstActivation = false;
  ShowPage(FormNews);
  // Without autoconnect, the connect dialog opens on the first activation.
  if (!AutoConnect) ActionConnect->trigger();
}

void TFormMain::closeEvent(QCloseEvent* e) {
  // Set by Quit: the close is accepted so the exit can go on.
  if (ApplicationTerminating()) {
    e->accept();
    return;
  }
  // Closing only hides the window in the notification area; the first time,
  // the tray says so (a user who closed a window expects the program gone).
  e->ignore();
  hide();
  // The balloon is shown once per run and only when the tray icon is visible.
  if (!TrayNoticeGiven_) {
    TrayNoticeGiven_ = true;
    if (TrayIcon->isVisible())
      TrayIcon->showMessage(Message(msg::Caption), Message(msg::KeepsRunningInTray),
                            QSystemTrayIcon::Information);
  }
}

void TFormMain::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // The hide is deferred until the state change is handled, and is skipped if the window was
  // restored meanwhile.
  if (e->type() == QEvent::WindowStateChange && isMinimized())
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) hide();  // off the task bar, into the tray
    });
}

void TFormMain::ApplicationException(std::exception_ptr error) {
  // A request given up because the program ends is no news to the user.
  if (ApplicationTerminating()) return;
  // Only these exact classes are the session's own ends (a subclass is some
  // other failure, shown with its message).
  try {
    // Rethrown only to inspect the exception's type.
    std::rethrow_exception(error);
  } catch (const EVeskError& e) {
    if (typeid(e) == typeid(ENotConnectedError)) {
      // A not-connected error offers to connect; declining shows nothing further.
      if (AskYesNo(msg::AskConnect)) ActionConnectExecute();
      return;
    }
    if (typeid(e) == typeid(EUpdateNeededError)) {
      // An update-needed error offers the download page; declining just reports the disconnection.
      if (AskYesNo(msg::AskDownload))
        OpenWebFolder("download");
      else
        ShowInfoMessage(msg::Disconnected);
      return;
    }
  } catch (...) {
  }
  ShowStandardExceptionDisplay(error);
}

void TFormMain::WebClientFactoryConnect() {
  SetStatus(StatusPanel0, Message(msg::Online));
  const TAccount* account = Globals().WebClientFactory->Account;
  // The account panel stays empty when the session has no account.
  SetStatus(StatusPanelAccount,
            account ? QString::fromStdString(
                          FormatMessage(msg::AccountOnline, account->Login.c_str()))
                    : QString());
  SetTrayIcon(artwork::TrayOnline);
  TWebClientFactory& session = *Globals().WebClientFactory;
  // Each page is skipped while its global is still null.
  if (FormNews) FormNews->Navigate(session.NewsURL);
  ActionConnect->setEnabled(false);
  ActionDisconnect->setEnabled(true);
  // One web client serves both refreshes.
  auto client = session.CreateWebClient();
  if (FormSharedGedcoms) FormSharedGedcoms->Refresh(*client);
  if (FormRequests) FormRequests->RefreshRequests(*client);
}

// Only the status, tray icon and actions change; the pages keep their content.
void TFormMain::WebClientFactoryDisconnect() {
  SetStatus(StatusPanel0, Message(msg::Offline));
  SetStatus(StatusPanelAccount, QString());
  SetTrayIcon(artwork::TrayOffline);
  ActionConnect->setEnabled(true);
  ActionDisconnect->setEnabled(false);
}

void TFormMain::RequestCheckerChanged() {
  if (Notifying) return;  // a second notice while the first box shows is dropped
  uint16_t id = 0;
  // 1 means a request was answered, 2 a new request, 3 both; any other value shows nothing.
  switch (Config().RequestChecker->Changes) {
    case 1:
      id = msg::RequestAnswered;
      break;
    case 2:
      id = msg::NewRequest;
      break;
    case 3:
      id = msg::NewRequestAndAnswer;
      break;
    default:
      return;
  }
  Notifying = true;
  try {
    ShowInfoMessage(id);
  } catch (...) {
    // Reset before rethrowing so one failed box does not block every later notice.
    Notifying = false;
    throw;
  }
  Notifying = false;
}

void TFormMain::RequestCheckerStarted() {
  // StatusPanel1 shows this while a check runs; RequestCheckerFinished clears it.
  SetStatus(StatusPanel1, Message(msg::CheckingRequests));
}

void TFormMain::RequestCheckerFinished() {
  SetStatus(StatusPanel1, QString());
}

void TFormMain::ActionQuitExecute() {
  Config().Save();  // a failure is shown and the program keeps running
  // Set before exiting so closeEvent accepts the close and ApplicationException stays silent.
  SetApplicationTerminating(true);
  // Not quit(): since Qt 6.5 that first asks every window to close and gives
  // up when one stays open, and this window's close only hides it.
  QCoreApplication::exit(0);
}

void TFormMain::ActionConnectExecute() {
  // The session gets the current settings before the dialog's Connect uses it.
  CopySettingsToSession();
  // The dialog lives on the stack for the duration of ExecModal.
  TFormConnect dialog(this);
  ExecModal(dialog);
}

void TFormMain::ActionDisconnectExecute() {
  // Disconnects only when a session is open.
  if (Globals().WebClientFactory->IsConnected()) Globals().WebClientFactory->Disconnect();
}

void TFormMain::ActionConfigExecute() {
  TFormConfig dialog(this);
  ExecModal(dialog);
}

void TFormMain::ActionRestoreExecute() {
  // showNormal undoes the hide from closing or minimizing; raise and activateWindow bring the
  // window to the front.
  showNormal();
  raise();
  activateWindow();
}

void TFormMain::ActionAboutExecute() {
  TFormAbout dialog(this);
  ExecModal(dialog);
}

void TFormMain::ActionWebWhatsNewExecute() {
  OpenWebFolder("news");
}
void TFormMain::ActionWebHelpExecute() {
  OpenWebFolder("help");
}
void TFormMain::ActionWebSupportExecute() {
  OpenWebFolder("support");
}
void TFormMain::ActionLaunchViewerExecute() {
  Globals().LaunchViewer("");
}
