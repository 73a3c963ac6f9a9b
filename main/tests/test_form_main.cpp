// The main window and its two dialogs, started as the program starts them.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>
#include "kintrail/platform/atomicfile.h"

#include "core/requests/requestchecker.h"
#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "forms/errordisplay.h"
#include "forms/featurepages.h"
#include "forms/form_config.h"
#include "forms/form_connect.h"
#include "forms/form_news.h"
#include "forms/singleinstance.h"
#include "kintrail/testing/screenshot.h"
#include "windowfixture.h"

namespace {

// Subclass that shows the connect offer is kept for the exact ENotConnectedError type: a derived
// error only shows its message.
struct ENotConnectedErrorDerived : ENotConnectedError {};

template <typename T>
T* Find(QWidget& root, const char* name) {
  // A missing child records a test failure that names it, and the pointer is still returned as
  // found.
  T* child = root.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Fills the login dialog and presses Connect; the dialog's result so far.
int ConnectWith(QDialog& dialog, const char* password) {
  // The result is read at once. It stays Rejected while the dialog remains open after a refused
  // login, and becomes Accepted once connected, the pair the wrong-password test expects.
  Find<QLineEdit>(dialog, "EditPassword")->setText(password);
  Find<QPushButton>(dialog, "ButtonConnect")->click();
  return dialog.result();
}

void ExpectOnline(bool online) {
  // Status panel 0 and the tray icon (4 online, 5 offline) follow the session. Connect and
  // Disconnect are never enabled together.
  EXPECT_EQ(FormMain->StatusText(0), online ? "Online" : "Offline");
  EXPECT_EQ(FormMain->TrayIconIndex(), online ? 4 : 5);
  EXPECT_EQ(FormMain->ActionConnect->isEnabled(), !online);
  EXPECT_EQ(FormMain->ActionDisconnect->isEnabled(), online);
}

TEST_F(VeskWindowTest, StartsOfflineWithItsDesignedControls) {
  Start();
  EXPECT_EQ(FormMain->windowTitle(), "Kintrail");
  EXPECT_EQ(FormMain->size(), QSize(800, 600));
  // Before any notice the status text is empty, not "Offline". The tray already shows the offline
  // icon 5.
  EXPECT_EQ(FormMain->StatusText(0), "") << "empty until the first notice";
  EXPECT_EQ(FormMain->TrayIconIndex(), 5);
  EXPECT_FALSE(FormMain->ActionDisconnect->isEnabled());
  EXPECT_EQ(FormMain->ActionQuit->shortcut(), QKeySequence("Ctrl+Q"));
  const char* buttons[] = {"SpeedButtonNews", "SpeedButtonWorldSearch", "SpeedButtonAdvancedSearch",
                           "SpeedButtonSharedGedcoms", "SpeedButtonRequests"};
  // Each of the five page buttons is 120 pixels wide.
  for (const char* name : buttons) EXPECT_EQ(Find<QAbstractButton>(*FormMain, name)->width(), 120);
  EXPECT_TRUE(FormMain->SpeedButtonNews->isChecked());
  // Restore is the tray menu's default action.
  EXPECT_EQ(FormMain->PopupMenuTray->defaultAction(), FormMain->ActionRestore);
  EXPECT_EQ(FormSharedGedcoms->windowTitle(), "Shared gedcoms");
  EXPECT_EQ(FormRequests->objectName(), "FormRequests");
}

TEST_F(VeskWindowTest, FirstActivationShowsNewsAndTheLoginDialogOnce) {
  OnDialog = [](QDialog& dialog) {
    EXPECT_EQ(Find<QLineEdit>(dialog, "EditLogin")->text(), "ann");
    EXPECT_EQ(Find<QLineEdit>(dialog, "EditPassword")->echoMode(), QLineEdit::Password);
    kt::testing::SaveScreenshot(dialog, "main_login_dialog");
    // Rejecting leaves the program offline. The test checks only that the dialog came, prefilled
    // with the configured login "ann" and a masked password.
    return int(QDialog::Rejected);
  };
  Start({}, true);
  // FirstActivation turns false once the window system's activation has been handled, so the test
  // waits for it.
  ASSERT_TRUE(WaitUntil([] { return !FormMain->FirstActivation; }, std::chrono::seconds(5)))
      << "the shown window is activated";
  EXPECT_EQ(FormMain->CurrentPage(), FormNews);
  EXPECT_EQ(Dialogs, std::vector<std::string>{"FormConnect"});
  // A later activation opens no second login dialog.
  FormMain->FormActivate();
  EXPECT_EQ(Dialogs.size(), 1u) << "only the first activation";
  kt::testing::SaveScreenshot(*FormMain, "main_window_offline");
}

TEST_F(VeskWindowTest, WrongPasswordShows1025AndKeepsTheDialogThenTheRightOneConnects) {
  std::vector<int> results;
  OnDialog = [&](QDialog& dialog) {
    results.push_back(ConnectWith(dialog, "wrong"));
    results.push_back(ConnectWith(dialog, "right"));
    return dialog.result();
  };
  Start();
  // FirstActivation is set again so that FormActivate takes the first-activation path and opens
  // the login dialog by hand.
  FormMain->FirstActivation = true;
  FormMain->FormActivate();
  EXPECT_EQ(results, (std::vector<int>{QDialog::Rejected, QDialog::Accepted}));
  // The refused login shows the warning while the same dialog stays open for the second try.
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Unable to log in with given data"});
  EXPECT_EQ(Boxes[0].Icon, QMessageBox::Warning);
  EXPECT_EQ(Boxes[0].Caption, "Kintrail");
  ExpectOnline(true);
  // Connecting loads the news page into the embedded browser.
  EXPECT_EQ(FormNews->WebBrowser->url().toString(), NewsAddress);
  // The password that connected is kept in the configuration's account.
  EXPECT_EQ(Config().Account->Password, "right");
  kt::testing::SaveScreenshot(*FormMain, "main_window_online");
}

TEST_F(VeskWindowTest, UnreachableServerShows1026) {
  int port = 0;
  {
    // The block yields the port of a server that has just been destroyed, so the connect is
    // expected to find nothing listening there.
    RecordingServer gone;
    port = gone.Port();
  }
  WriteConfig("<server>127.0.0.1:" + std::to_string(port) + "</server>");
  OnDialog = [](QDialog& dialog) { return ConnectWith(dialog, "right"); };
  Start();
  FormMain->ActionConnect->trigger();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Could not connect"});
  EXPECT_FALSE(Session().IsConnected());
}

TEST_F(VeskWindowTest, UpdateNeededAtLoginGoesToTheGeneralErrorDisplay) {
  // Every request gets a connect reply with error code 1. The program treats this as an update
  // being needed.
  Server.SetHandler([](const RecordedRequest&) {
    return RecordingServer::Reply("<connect><error code='1'/></connect>");
  });
  bool buttonEnabledAgain = false;
  OnDialog = [&](QDialog& dialog) {
    const int result = ConnectWith(dialog, "right");
    // The button state is read inside the handler, while the dialog still exists: it is enabled
    // again after the failure.
    buttonEnabledAgain = Find<QPushButton>(dialog, "ButtonConnect")->isEnabled();
    return result;
  };
  Answers = {QMessageBox::Yes};
  Start();
  FormMain->ActionConnect->trigger();
  EXPECT_TRUE(buttonEnabledAgain);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Icon, QMessageBox::Question);
  // rfind with position 0 is a starts-with test. Answering Yes opens the download page through
  // Shell.
  EXPECT_EQ(Boxes[0].Text.rfind("A new version of Kintrail has been released.", 0), 0u);
  EXPECT_EQ(Shell,
            std::vector<std::string>{Server.Url() + "/web/_client/softlinks.asp?folder=download"});
}

TEST_F(VeskWindowTest, SupersededTurnsOfflineThenAsks1285AndNoShows1284) {
  OnDialog = [](QDialog& dialog) { return ConnectWith(dialog, "right"); };
  Start();
  FormMain->ActionConnect->trigger();
  ASSERT_TRUE(Session().IsConnected());
  // From now on every exchange answers "superseded".
  Server.SetHandler([](const RecordedRequest&) { return RecordingServer::Reply("<superseded/>"); });
  // A feature's exchange, with nothing catching what it raises.
  Guarded([&] {
    auto client = Session().CreateWebClient();
    client->Post(page::GetQuestions, "", true);
    client->ReceivedDataToXMLDocument();
  });
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Icon, QMessageBox::Question);
  // The program is offline already when the question box appears. After the question the
  // information box says why, and no download page opens.
  EXPECT_EQ(Boxes[0].OnlineState, "Offline") << "offline before the question";
  EXPECT_EQ(Boxes[1].Text,
            "You've been disconnected.\nYou need to update your version of Kintrail before "
            "connecting again.");
  EXPECT_EQ(Boxes[1].Icon, QMessageBox::Information);
  ExpectOnline(false);
  EXPECT_TRUE(Shell.empty());
}

TEST_F(VeskWindowTest, NotConnectedOffersToConnectAndOtherErrorsShowTheirMessage) {
  Start();
  Answers = {QMessageBox::Yes};
  // Creating a web client while offline raises the not-connected error. Yes to the offer opens the
  // login dialog.
  Guarded([&] { Session().CreateWebClient(); });
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"You're not connected, would you like to connect now ?"});
  EXPECT_EQ(Dialogs, std::vector<std::string>{"FormConnect"}) << "Yes opens the login dialog";

  Boxes.clear();
  Guarded([] { throw std::runtime_error("Disk full"); });
  // An unrelated exception shows its own text as a critical box. The derived not-connected error
  // shows its message, with no offer.
  Guarded([] { throw ENotConnectedErrorDerived(); });
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, "Disk full");
  EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(Boxes[1].Text, "Attempting to get data while not connected.")
      << "only the exact class gets the offer";
}

TEST_F(VeskWindowTest, CloseHidesQuitSavesAndEnds) {
  Start();
  ASSERT_TRUE(FormMain->isVisible());
  // Close only hides the window to the tray and does not end the program.
  FormMain->close();
  EXPECT_FALSE(FormMain->isVisible());
  EXPECT_FALSE(ApplicationTerminating());
  FormMain->ActionRestore->trigger();
  EXPECT_TRUE(FormMain->isVisible());

  // The file is removed first, so its presence with login zoe shows that Quit saved the
  // configuration.
  std::filesystem::remove(Path);
  Config().Account->Login = "zoe";
  FormMain->ActionQuit->trigger();
  EXPECT_TRUE(ApplicationTerminating());
  EXPECT_NE(kt::ReadWholeFile(Path).find("<login>zoe</login>"), std::string::npos);
}

// The first activation shows the news page once the activation is handled,
// not from inside it: moving the embedded browser's window into the page
// area there destroyed a native window that the window system's activation
// handling still used (a crash at the first start under a window manager).
TEST_F(VeskWindowTest, FirstActivationShowsTheNewsPageAfterTheActivation) {
  // The window starts minimized, so no activation arrives by itself. The test then sends one by
  // hand.
  Start({"Minimized"}, true);  // no activation of its own
  ASSERT_TRUE(FormMain->FirstActivation);
  ASSERT_NE(FormMain->CurrentPage(), FormNews);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(FormMain, &activate);
  // The switch to the news page is deferred until the event is handled, so it has not happened
  // when sendEvent returns.
  EXPECT_NE(FormMain->CurrentPage(), FormNews) << "not inside the activation";
  EXPECT_TRUE(WaitUntil([] { return FormMain->CurrentPage() == FormNews; }));
  // The login dialog is still opened, exactly once.
  EXPECT_EQ(Dialogs.size(), 1u) << "the login dialog without autoconnect";
}

// A top-level window that refuses to close.
class StaysOpenWindow : public QWidget {
 protected:
  // The close request is refused.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Quit ends the running program from any state of the window: shown (File
// menu, Ctrl+Q) or hidden in the tray (the tray menu's Quit).
TEST_F(VeskWindowTest, QuitEndsTheEventLoopFromAnyWindowState) {
  Start();
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"File menu, window shown", [] { FormMain->ActionQuit->trigger(); }},
      {"Ctrl+Q, window shown",
       [] {
         FormMain->activateWindow();
         QTest::keyClick(FormMain, Qt::Key_Q, Qt::ControlModifier);
       }},
      {"tray menu, window hidden",
       [] {
         FormMain->close();
         FormMain->ActionQuit->trigger();
       }},
      // Another window that does not close on request stays up: since Qt
      // 6.5, QCoreApplication::quit() gives up then, after the main window's
      // close has hidden it.
      {"File menu, a window that stays open",
       [] {
         auto* stays = new StaysOpenWindow;
         stays->show();
         FormMain->ActionQuit->trigger();
         delete stays;
       }},
  };
  // Each way starts from a shown window with no configuration file and the terminating flag reset.
  for (const auto& [way, quit] : ways) {
    SetApplicationTerminating(false);
    FormMain->ActionRestore->trigger();
    ASSERT_TRUE(FormMain->isVisible()) << way;
    std::filesystem::remove(Path);
    // The quit is queued so that it runs inside exec.
    QTimer::singleShot(0, quit);
    // A quit that does not end the loop is caught here.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    // If no quit ends the loop within 5 seconds, the guard ends it with 99, so the check fails
    // instead of hanging.
    guard.start(5000);
    // Exit code 0 means the quit itself ended the loop, and the file must exist again because
    // quitting saves.
    EXPECT_EQ(QApplication::exec(), 0) << way;
    EXPECT_TRUE(ApplicationTerminating()) << way;
    EXPECT_TRUE(std::filesystem::exists(Path)) << way << ": configuration saved";
  }
  // The flag is reset so that the fixture's later teardown does not see a terminating program.
  SetApplicationTerminating(false);
}

// A second start hands over to the first: the first shows its window (from
// the tray too) and the second ends. A socket left by a crashed first is
// taken over by the next start.
TEST_F(VeskWindowTest, SecondStartBringsTheFirstWindowUp) {
  Start();
  // The process id in the name keeps concurrent test runs from meeting each other.
  const QString name = QStringLiteral("kintrail-vesk-test-%1").arg(QCoreApplication::applicationPid());
  auto first = std::make_unique<TSingleInstance>(name);
  ASSERT_FALSE(first->HandOverToRunningInstance()) << "nobody runs yet: the first listens";
  // The first instance is wired to show the main window, which is then hidden to the tray to prove
  // that the request also brings it back from there.
  ShowMainWindowOnRequest(*first);
  FormMain->close();
  ASSERT_FALSE(FormMain->isVisible());

  TSingleInstance second(name);
  EXPECT_TRUE(second.HandOverToRunningInstance()) << "the second hands over";
  EXPECT_TRUE(WaitUntil([] { return FormMain->isVisible(); }));

  // After the first is destroyed, a new instance with the same name listens itself instead of
  // handing over.
  first.reset();
  TSingleInstance next(name);
  EXPECT_FALSE(next.HandOverToRunningInstance()) << "the first is gone: the next one runs";
}

// A page that no browser shows (no opener, or one that finds no browser)
// is said so with its address to copy; a browser that comes up says nothing.
TEST_F(VeskWindowTest, PageThatNoBrowserShowsIsSaidWithItsAddress) {
  Start();
  // Resetting the hook makes links go to the real desktop hand-off instead of being recorded in
  // Shell.
  ShellHook().Reset();  // the real desktop hand-off
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  const QByteArray path = qgetenv("PATH");
  // PATH is narrowed to the temporary folder, so the only xdg-open found is the one written there.
  // It is restored after the loop.
  qputenv("PATH", bin.path().toLocal8Bit());
  struct Case {
    const char* Name;
    const char* Opener;  // script of a stand-in xdg-open, none when null
    bool Told;
  };
  const Case cases[] = {
      {"no opener at all", nullptr, true},
      {"the opener finds no browser", "#!/bin/sh\nexit 3\n", true},
      {"the browser refuses to run", "#!/bin/sh\nexit 4\n", true},
      {"a browser comes up", "#!/bin/sh\nexit 0\n", false},
  };
  const std::string address = Server.Url() + "/web/_client/softlinks.asp?folder=help";
  for (const Case& c : cases) {
    QFile opener(bin.path() + "/xdg-open");
    // The previous case's opener is removed first, so the "no opener" case finds none.
    opener.remove();
    if (c.Opener) {
      ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
      opener.write(c.Opener);
      opener.close();
      // The owner must be able to read and execute the script for it to run.
      opener.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    Boxes.clear();
    FormMain->ActionWebHelp->trigger();
    if (c.Told) {
      // The warning can arrive after a delay, so the test waits for it. It must include the help
      // address so that the user can copy it.
      ASSERT_TRUE(WaitUntil([&] { return !Boxes.empty(); })) << c.Name;
      EXPECT_EQ(Boxes[0].Icon, QMessageBox::Warning) << c.Name;
      EXPECT_NE(Boxes[0].Text.find("No web browser could be started"), std::string::npos);
      EXPECT_NE(Boxes[0].Text.find(address), std::string::npos) << Boxes[0].Text;
    } else {
      // A browser that comes up must produce no box within 2 seconds.
      EXPECT_FALSE(WaitUntil([&] { return !Boxes.empty(); }, std::chrono::seconds(2))) << c.Name;
    }
  }
  qputenv("PATH", path);
}

// Keys: Ctrl+1 ... Ctrl+5 show the pages in the tool bar's order, F1 opens
// the help pages, and every menu and tool button has its Alt letter.
TEST_F(VeskWindowTest, KeysShowThePagesAndF1TheHelp) {
  Start();
  FormMain->activateWindow();
  // Shortcuts reach the window only once it is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(FormMain));
  const struct {
    Qt::Key key;
    QWidget* page;
  } cases[] = {{Qt::Key_3, FormAdvancedSearch}, {Qt::Key_2, FormWorldSearch},
               {Qt::Key_5, FormRequests},       {Qt::Key_4, FormSharedGedcoms},
               {Qt::Key_1, FormNews}};
  for (const auto& c : cases) {
    QTest::keyClick(FormMain, c.key, Qt::ControlModifier);
    EXPECT_EQ(FormMain->CurrentPage(), c.page) << "Ctrl+" << char(c.key);
  }
  EXPECT_TRUE(FormMain->SpeedButtonNews->isChecked());
  Shell.clear();
  // F1 opens the help link through Shell, the same link as the menu's web help.
  QTest::keyClick(FormMain, Qt::Key_F1);
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_NE(Shell[0].find("folder=help"), std::string::npos) << Shell[0];
  // Every menu title and every non-separator action must have an & mnemonic.
  for (QMenu* menu : {FormMain->MenuFile, FormMain->MenuOptions, FormMain->MenuHelp}) {
    EXPECT_TRUE(menu->title().contains('&')) << menu->title().toStdString();
    for (QAction* action : menu->actions())
      EXPECT_TRUE(action->isSeparator() || action->text().contains('&')) << action->text().toStdString();
  }
  for (QToolButton* button : FormMain->ToolBar->findChildren<QToolButton*>()) {
    // Only the page buttons must have a mnemonic. Other tool buttons are not checked.
    if (button->objectName().startsWith("SpeedButton")) {
      EXPECT_TRUE(button->text().contains('&')) << button->text().toStdString();
    }
  }
}

// The status bar names the account that is online, and the
// first close to the tray is announced there once.
TEST_F(VeskWindowTest, StatusBarNamesTheAccountAndTheFirstCloseIsAnnounced) {
  OnDialog = [](QDialog& dialog) { return ConnectWith(dialog, "right"); };
  Start();
  auto* account = FormMain->findChild<QLabel*>("StatusPanelAccount");
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->text(), "");
  FormMain->ActionConnect->trigger();
  ExpectOnline(true);
  // The account panel names the login while online and is cleared on disconnect.
  EXPECT_EQ(account->text(), "Account: ann");
  FormMain->ActionDisconnect->trigger();
  EXPECT_EQ(account->text(), "");

  // The tray notice is given on the first close to the tray.
  EXPECT_FALSE(FormMain->TrayNoticeGiven());
  FormMain->close();
  EXPECT_TRUE(FormMain->TrayNoticeGiven());
  EXPECT_FALSE(FormMain->isVisible());
}

TEST_F(VeskWindowTest, QuitThatCannotSaveShowsTheErrorAndKeepsRunning) {
  Start();
  // A file name in a folder that does not exist makes the save fail. Quit then shows a critical
  // box and the program keeps running.
  Config().FileName = "/nonexistent-folder/config.xml";
  FormMain->ActionQuit->trigger();
  EXPECT_FALSE(ApplicationTerminating());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
  // The fixture's path is restored for whatever else uses the configuration.
  Config().FileName = Path;
}

TEST_F(VeskWindowTest, DisconnectFromTheMenuTurnsOfflineWithoutAMessage) {
  OnDialog = [](QDialog& dialog) { return ConnectWith(dialog, "right"); };
  Start();
  FormMain->ActionConnect->trigger();
  ExpectOnline(true);
  FormMain->ActionDisconnect->trigger();
  ExpectOnline(false);
  // Disconnecting from the menu shows no box, unlike being superseded.
  EXPECT_TRUE(Boxes.empty());
  // The server's Disconnect request may come after the action returns, so the test waits for it.
  EXPECT_TRUE(WaitUntil([&] { return Server.RequestsFor(page::Disconnect).size() == 1; }));
}

TEST_F(VeskWindowTest, RequestCheckerNoticesAndStatus) {
  Start();
  TRequestChecker& checker = *Config().RequestChecker;
  const struct {
    int State;
    const char* Text;
  } cases[] = {{1, "One of your request has been answered."},
               {2, "You received a new request."},
               {3, "You received a new request and an answer to one of your request."},
               {0, nullptr},
               {4, nullptr}};
  for (const auto& c : cases) {
    Boxes.clear();
    // Changes 1 to 3 each have their message, while 0 and 4 give none.
    checker.Changes = c.State;
    emit checker.OnChanged();
    if (c.Text)
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.Text});
    else
      EXPECT_TRUE(Boxes.empty()) << c.State;
  }
  // A second notice while the box shows is dropped, not queued.
  Boxes.clear();
  checker.Changes = 3;
  // The hook runs while the box is shown. It clears itself first, so that only one nested notice
  // is tried, and then emits again.
  OnBox = [&] {
    OnBox = nullptr;
    emit checker.OnChanged();
  };
  emit checker.OnChanged();
  // The nested notice is dropped, not queued, and Notifying is false once the box is closed.
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_FALSE(FormMain->Notifying);

  emit checker.OnStarted();
  // Status panel 1 shows the checking text between OnStarted and OnFinished.
  EXPECT_EQ(FormMain->StatusText(1), "Checking for new requests...");
  emit checker.OnFinished();
  EXPECT_EQ(FormMain->StatusText(1), "");
}

TEST_F(VeskWindowTest, AutoconnectShowsTheSessionOnceTheWindowsExist) {
  Start({"AutoConnect"}, true);
  // With autoconnect the session is connected by Start itself. The status shows "Online" later,
  // once the windows exist.
  EXPECT_TRUE(Session().IsConnected());
  ASSERT_TRUE(WaitUntil([] { return FormMain->StatusText(0) == "Online"; }));
  ExpectOnline(true);
  EXPECT_EQ(FormNews->WebBrowser->url().toString(), NewsAddress);
  FormMain->FormActivate();
  EXPECT_EQ(FormMain->CurrentPage(), FormNews);
  // No login dialog appears even when the activation is handled again.
  EXPECT_TRUE(Dialogs.empty()) << "no login dialog with autoconnect";
}

TEST_F(VeskWindowTest, AutoconnectFailureIsSilent) {
  // The bad password makes the automatic connect fail.
  WriteConfig("<server>" + Server.Url() +
              "</server><account><login>ann</login><password>bad</password></account>");
  Start({"autoconnect"});
  // The predicate is never true, so this only runs the event loop for 100 ms to let queued work
  // happen.
  WaitUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_FALSE(Session().IsConnected());
  EXPECT_TRUE(Boxes.empty());
  // The tray keeps the offline icon, and no box tells of the failure.
  EXPECT_EQ(FormMain->TrayIconIndex(), 5);
}

TEST_F(VeskWindowTest, MinimizedStartsHiddenAndTheLoginWaitsForTheRestore) {
  Start({"Minimized"}, true);
  WaitUntil([] { return false; }, std::chrono::milliseconds(100));
  // A minimized start stays hidden and opens no login dialog.
  EXPECT_FALSE(FormMain->isVisible());
  EXPECT_TRUE(Dialogs.empty());
  FormMain->ActionRestore->trigger();
  // The login dialog comes after Restore shows the window.
  EXPECT_TRUE(WaitUntil([&] { return !Dialogs.empty(); }, std::chrono::seconds(5)));
}

TEST_F(VeskWindowTest, PagesComeInFrontWithoutHidingTheOthers) {
  Start();
  FormMain->SpeedButtonWorldSearch->click();
  EXPECT_EQ(FormMain->CurrentPage(), FormWorldSearch);
  FormMain->SpeedButtonRequests->click();
  EXPECT_EQ(FormMain->CurrentPage(), FormRequests);
  EXPECT_TRUE(FormMain->SpeedButtonRequests->isChecked());
  EXPECT_FALSE(FormMain->SpeedButtonWorldSearch->isChecked());
  // A page covered by another stays a child of the page area and is not destroyed.
  EXPECT_EQ(FormWorldSearch->parentWidget(), static_cast<QWidget*>(FormMain->PageArea))
      << "covered, not destroyed";
  // A page shown without its button (the first activation, a notice) checks it.
  FormMain->ShowPage(FormSharedGedcoms);
  // ShowPage also checks the page's button and unchecks the others.
  EXPECT_TRUE(FormMain->SpeedButtonSharedGedcoms->isChecked());
  EXPECT_FALSE(FormMain->SpeedButtonRequests->isChecked());
}

TEST_F(VeskWindowTest, WebLinksViewerAndAbout) {
  WriteConfig("<server>HTTP://host.example</server>");
  Start();
  FormMain->ActionWebHelp->trigger();
  FormMain->ActionWebSupport->trigger();
  FormMain->ActionWebWhatsNew->trigger();
  FormMain->ActionLaunchViewer->trigger();
  FormMain->ActionAbout->trigger();
  const std::string links = "http://HTTP://host.example/web/_client/softlinks.asp?folder=";
  EXPECT_EQ(Shell, (std::vector<std::string>{links + "help", links + "support", links + "news",
                                             Globals().ProgramFolder + "ktviewer"}));
  EXPECT_EQ(Dialogs, std::vector<std::string>{"FormAbout"});
}

TEST_F(VeskWindowTest, CreateMyAccountOpensTheRegisterPage) {
  WriteConfig("<server>host.example</server>");
  OnDialog = [](QDialog& dialog) {
    Find<QPushButton>(dialog, "ButtonCreate")->click();
    return dialog.result();
  };
  Start();
  FormMain->ActionConnect->trigger();
  EXPECT_EQ(Shell, std::vector<std::string>{
                       "http://host.example/web/_client/softlinks.asp?folder=register"});
}

// Config dialog: which edits, and whether connected, lead to message 769.
TEST_F(VeskWindowTest, ConfigurationDialogReconnectRule) {
  // Message 769 is shown only while connected and only when the server or the proxy port text
  // really changes. A blank added to the port counts as a change, and the same password typed
  // again does not.
  const struct {
    const char* Name;
    bool Connected;
    const char* Field;  // nullptr: only the period changes
    QString Value;
    bool Message;
  } cases[] = {
      {"period only while connected", true, nullptr, "", false},
      {"same password typed again", true, "EditPassword", "right", false},
      {"server changed while connected", true, "EditServerURL", "other.example", true},
      {"blank added to the proxy port", true, "EditProxyPort", " ", true},
      {"server changed while offline", false, "EditServerURL", "other.example", false},
  };
  // The default handler connects through the login dialog and rejects any other dialog. Each case
  // replaces it for the configuration dialog and then restores it.
  OnDialog = [](QDialog& dialog) {
    return dialog.objectName() == "FormConnect" ? ConnectWith(dialog, "right")
                                                : int(QDialog::Rejected);
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case first brings the session to the state it needs.
    if (c.Connected && !Session().IsConnected()) FormMain->ActionConnect->trigger();
    if (!c.Connected && Session().IsConnected()) FormMain->ActionDisconnect->trigger();
    ASSERT_EQ(Session().IsConnected(), c.Connected);
    const std::string serverBefore = Config().Server;
    const std::string sessionServer = Session().Server;
    Boxes.clear();
    OnDialog = [&](QDialog& dialog) {
      if (c.Field) Find<QLineEdit>(dialog, c.Field)->setText(c.Value);
      // The period is changed in every case so that the save can be seen in the file.
      Find<QSpinBox>(dialog, "CSpinEditAutoUpdateInterval")->setValue(33);
      Find<QPushButton>(dialog, "ButtonOK")->click();
      return dialog.result();
    };
    FormMain->ActionConfig->trigger();
    EXPECT_EQ(Boxes.size(), c.Message ? 1u : 0u);
    if (c.Message) {
      EXPECT_EQ(Boxes[0].Text, "You need to reconnect to use this new configuration");
    }
    EXPECT_NE(kt::ReadWholeFile(Path).find("<interval>33</interval>"), std::string::npos)
        << "saved";
    // Even after a change the session keeps the server it connected with.
    EXPECT_EQ(Session().Server, sessionServer)
        << "the session keeps its settings until the next connect";
    // The configured server and proxy port are reset so that each case starts from the same
    // settings.
    Config().Server = serverBefore;
    Config().ProxyPort.clear();
    OnDialog = [](QDialog& dialog) {
      return dialog.objectName() == "FormConnect" ? ConnectWith(dialog, "right")
                                                  : int(QDialog::Rejected);
    };
  }
}

TEST_F(VeskWindowTest, ConfigurationDialogFieldsSpinBoundsAndCheckBox) {
  // The proxy port has a leading blank, and auto update is disabled with period 0.
  WriteConfig(
      "<server>s.example</server><proxy><address>p</address><port> 8080</port>"
      "<username>u</username><password>w</password></proxy>"
      "<requests><autoupdate><disabled/><interval>0</interval></autoupdate></requests>");
  Start();
  TFormConfig dialog(FormMain);
  EXPECT_EQ(dialog.windowTitle(), "Configuration");
  EXPECT_EQ(dialog.PageControl->currentWidget(), dialog.TabSheetAccount);
  // The port text is shown exactly as stored, blank included.
  EXPECT_EQ(dialog.EditProxyPort->text(), " 8080");
  EXPECT_EQ(dialog.EditProxyPassword->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(dialog.CheckBoxAutoUpdateEnabled->isChecked());
  // A period below 1 shows as 1, and the spin box is disabled while auto update is off.
  EXPECT_EQ(dialog.CSpinEditAutoUpdateInterval->value(), 1) << "a period below 1 shows as 1";
  EXPECT_FALSE(dialog.CSpinEditAutoUpdateInterval->isEnabled());
  dialog.CheckBoxAutoUpdateEnabled->click();
  EXPECT_TRUE(dialog.CSpinEditAutoUpdateInterval->isEnabled());
  dialog.CSpinEditAutoUpdateInterval->setValue(500);
  // The spin box limits the period to 1 to 120: 500 becomes 120 and -4 becomes 1.
  EXPECT_EQ(dialog.CSpinEditAutoUpdateInterval->value(), 120);
  dialog.CSpinEditAutoUpdateInterval->setValue(-4);
  EXPECT_EQ(dialog.CSpinEditAutoUpdateInterval->value(), 1);
  for (int page = 0; page < 3; ++page) {
    dialog.PageControl->setCurrentIndex(page);
    kt::testing::SaveScreenshot(dialog, QString("main_config_dialog_%1").arg(page));
  }
  dialog.CSpinEditAutoUpdateInterval->setValue(7);
  dialog.ButtonOK->click();
  // OK applies the new settings to the request checker: enabled, every 7 minutes.
  EXPECT_TRUE(Config().RequestChecker->Enabled());
  EXPECT_EQ(Config().RequestChecker->IntervalMinutes(), 7);

  TFormConfig cancelled(FormMain);
  cancelled.EditLogin->setText("someone");
  cancelled.ButtonCancel->click();
  // Cancel keeps the login typed out of the configuration. It stays empty because this
  // configuration has no account.
  EXPECT_EQ(Config().Account->Login, "");
}

}  // namespace
