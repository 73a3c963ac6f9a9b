// The transfer and step progress windows through real exchanges, and the
// about box in several languages.
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "core/configuration/veskglobals.h"
#include "core/transport/webclient.h"
#include "forms/form_about.h"
#include "forms/form_progress.h"
#include "forms/form_webprogress.h"
#include "kintrail/testing/screenshot.h"
#include "recordingserver.h"

#include <gtest/gtest.h>

namespace {

// What a window showed just after it handled each transfer event.
struct Seen {
  // Drives a web client through exchanges with a local recording server and checks what the
  // transfer window and the step window show at each transfer event. Recorder takes each snapshot
  // (text, bar range, value, visibility) from handlers connected after the window's own. The
  // fixture's server replies to every request with ReplyLength bytes, so the receive-side numbers
  // follow from that field. Other tests check the step window's geometry and step cursor, and that
  // destroyed windows no longer react to the client. The last test checks that the about box takes
  // its lines from the default locale or falls back to the same lines as English.
  std::string Event;
  QString Text;
  int Minimum, Maximum, Value;
  bool Visible;
};

class VeskProgressTest : public ::testing::Test {
 protected:
  // The handler captures this and reads ReplyLength on each request, so a test may change it after
  // construction; ReplyLength is declared before Server and so is initialised first.
  VeskProgressTest()
      : Server([this](const RecordedRequest&) {
          return RecordingServer::Reply(std::string(ReplyLength, 'r'));
        }) {
    Client.SetBaseURL(Server.Url());
  }
  int ReplyLength = 5000;
  RecordingServer Server;
  TWebClient Client;
};

// The events a window saw, recorded by connecting after it.
class Recorder {
 public:
  template <typename Window>
  Recorder(TWebClient& client, Window& window, std::function<QString()> text) {
    // Builds one slot per event name, and each slot reads the bar and visibility at the moment the
    // signal is handled. Qt calls slots in connection order, so these run after any handlers the
    // window connected earlier and record the state those handlers just set.
    const auto record = [this, &window, text](const char* event) {
      return [this, &window, text, event] {
        Events.push_back({event, text(), window.ProgressBar->minimum(),
                          window.ProgressBar->maximum(), window.ProgressBar->value(),
                          window.isVisible()});
      };
    };
    // Using the window as context object makes Qt drop these connections when the window is
    // destroyed, so the captured window reference is not used after that.
    QObject::connect(&client, &TWebClient::OnSendBegin, &window, record("SendBegin"));
    QObject::connect(&client, &TWebClient::OnSendData, &window, record("SendData"));
    QObject::connect(&client, &TWebClient::OnSendEnd, &window, record("SendEnd"));
    QObject::connect(&client, &TWebClient::OnDocBegin, &window, record("DocBegin"));
    QObject::connect(&client, &TWebClient::OnDocData, &window, record("DocData"));
    QObject::connect(&client, &TWebClient::OnDocEnd, &window, record("DocEnd"));
  }
  // The last record of `event`.
  const Seen& Last(const std::string& event) const {
    // Searches from the back so that repeated events such as several SendData signals give the
    // final state. If the event never fired, it records a test failure and returns a static
    // placeholder so callers can still read its fields.
    for (auto it = Events.rbegin(); it != Events.rend(); ++it)
      if (it->Event == event) return *it;
    static const Seen none{"none", {}, 0, 0, 0, false};
    ADD_FAILURE() << "no " << event;
    return none;
  }
  std::vector<Seen> Events;
};

// Posts 3000 bytes and gets the fixture's 5000-byte reply, so the send bar ends at 3000 and the
// receive bar at 5000; the window is visible at SendBegin and hidden by DocEnd.
TEST_F(VeskProgressTest, WebProgressTextsAndBarThroughAnExchange) {
  TFormWebProgress window(nullptr, Client);
  EXPECT_EQ(window.windowTitle(), "Data transfer in progress...");
  Recorder seen(Client, window, [&] { return window.StaticText->text(); });
  EXPECT_FALSE(window.isVisible()) << "shown only when sending begins";
  Client.Post("/p", std::string(3000, 's'), true);

  const Seen& begin = seen.Last("SendBegin");
  EXPECT_TRUE(begin.Visible);
  EXPECT_EQ(begin.Text, "Sending...");
  EXPECT_EQ(begin.Maximum, 3000);
  EXPECT_EQ(seen.Last("SendData").Value, 3000);
  EXPECT_EQ(seen.Last("SendEnd").Text, "Waiting for response...");
  EXPECT_EQ(seen.Last("SendEnd").Value, 0);
  EXPECT_EQ(seen.Last("DocBegin").Text, "Receiving...");
  EXPECT_EQ(seen.Last("DocBegin").Maximum, 5000);
  EXPECT_EQ(seen.Last("DocData").Value, 5000);
  EXPECT_FALSE(seen.Last("DocEnd").Visible) << "closed at the end";
}

TEST_F(VeskProgressTest, WebProgressOfAnExchangeThatFailsBeforeSendingIsNeverShown) {
  // Opening a server in an inner scope and letting it close leaves a port with nothing listening,
  // so the post fails before anything is sent.
  int port = 0;
  {
    RecordingServer gone;
    port = gone.Port();
  }
  TWebClient client;
  client.SetBaseURL("http://127.0.0.1:" + std::to_string(port));
  TFormWebProgress window(nullptr, client);
  bool everShown = false;
  // everShown only becomes true if SendBegin fires while the window is visible; a refused
  // connection leaves it false.
  QObject::connect(&client, &TWebClient::OnSendBegin, &window,
                   [&] { everShown = window.isVisible(); });
  EXPECT_ANY_THROW(client.Post("/p", "x", true));
  EXPECT_FALSE(everShown);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(VeskProgressTest, StepWindowLayoutAndSteps) {
  // Each of the three step labels is 30 high, stacked from y=10 and inset 40 from the left. That
  // makes the panel 3*30+20 = 110 high and each label 446-48 = 398 wide.
  TFormProgress window(nullptr, 3, Client);
  EXPECT_EQ(window.width(), 446);
  EXPECT_EQ(window.Panel->height(), 3 * 30 + 20);
  ASSERT_EQ(window.Steps.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.Steps[i]->geometry(), QRect(40, i * 30 + 10, 446 - 48, 30)) << i;
  }
  EXPECT_EQ(window.height(),
            window.Panel->y() + window.Panel->height() + window.ProgressBar->height() + 10);
  EXPECT_EQ(window.CurrentStep(), 0);
  window.SetStep(1);
  EXPECT_EQ(window.STCursor->y(), window.Steps[1]->y());
  // SetStep(3) on a three-step window is clamped to index 2.
  window.SetStep(3);
  EXPECT_EQ(window.CurrentStep(), 2) << "beyond the last step means the last";
  EXPECT_EQ(window.STCursor->y(), window.Steps[2]->y());
  window.SetText("Compressing");
  EXPECT_EQ(window.Steps[2]->text(), "Compressing");
}

TEST_F(VeskProgressTest, StepWindowBarFillsHalfPerDirection) {
  // The bar is split between the two directions. Sending 3000 bytes sets the maximum to 6000, so
  // the upload fills half the bar. The 5000-byte reply then sets the range to -5000..5000 with
  // value 0, so receiving fills the other half. Only the current step's label (index 1) shows the
  // transfer texts.
  TFormProgress window(nullptr, 3, Client);
  window.setWindowTitle("Sharing smith.ged");
  for (int i = 0; i < 3; ++i) window.SetStepText(i, QString("Step %1").arg(i + 1));
  window.SetStep(1);
  window.show();
  Recorder seen(Client, window, [&] { return window.Steps[1]->text(); });
  Client.Post("/uploadgedcom/uploadfile.asp", std::string(3000, 's'), true);

  EXPECT_EQ(seen.Last("SendBegin").Text, "Sending...");
  EXPECT_EQ(seen.Last("SendBegin").Maximum, 6000);
  EXPECT_EQ(seen.Last("SendData").Value, 3000) << "half the bar after sending";
  EXPECT_EQ(seen.Last("SendEnd").Text, "Data sent. Waiting for response...");
  const Seen& doc = seen.Last("DocBegin");
  EXPECT_EQ(doc.Text, "Receiving...");
  EXPECT_EQ(doc.Minimum, -5000);
  EXPECT_EQ(doc.Maximum, 5000);
  EXPECT_EQ(doc.Value, 0);
  EXPECT_EQ(seen.Last("DocEnd").Value, 5000);
  EXPECT_EQ(seen.Last("DocEnd").Text, "OK");
  EXPECT_EQ(window.Steps[0]->text(), "Step 1") << "other steps untouched";
  kt::testing::SaveScreenshot(window, "main_step_progress");

  // Moving to another step zeroes the value but keeps the range set by the last reply.
  window.SetStep(2);
  EXPECT_EQ(window.ProgressBar->value(), 0);
  EXPECT_EQ(window.ProgressBar->minimum(), -5000) << "the minimum stays what the reply set";
}

TEST_F(VeskProgressTest, WindowsLetGoOfTheClientWhenDestroyed) {
  // Destroying both windows before posting checks that none of their handlers runs on freed
  // widgets.
  auto window = std::make_unique<TFormProgress>(nullptr, 2, Client);
  window.reset();
  auto web = std::make_unique<TFormWebProgress>(nullptr, Client);
  web.reset();
  EXPECT_NO_THROW(Client.Post("/p", "x", true)) << "no handler of a destroyed window runs";
}

// The default locale is set only while the about box is built and then reset to C, so later tests
// are unaffected; the text is read after the reset, so the box must take its language at
// construction.
QStringList AboutLines(const QLocale& locale) {
  QLocale::setDefault(locale);
  TFormAbout about;
  QLocale::setDefault(QLocale::c());
  kt::testing::SaveScreenshot(about, "main_about_" + locale.name());
  return about.About->toPlainText().split('\n');
}

TEST(VeskAboutBox, LinesInTheUsersLanguageOrTheFallback) {
  const QStringList english = AboutLines(QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_EQ(english.size(), 10);
  EXPECT_EQ(english[0], "Kintrail");
  EXPECT_EQ(english[1], "Version: 0.2.1.0");
  EXPECT_EQ(english[2], " ");
  EXPECT_EQ(english[7], "Patented technologies");
  EXPECT_TRUE(english[5].startsWith("Copyright"));

  const QStringList french = AboutLines(QLocale(QLocale::French, QLocale::France));
  EXPECT_EQ(french[7], QString::fromUtf8("Technologies brevet\xc3\xa9"
                                         "es"));
  EXPECT_EQ(AboutLines(QLocale(QLocale::German, QLocale::Germany))[7], "Patentierte Technologien");
  EXPECT_EQ(AboutLines(QLocale(QLocale::Spanish, QLocale::Spain)), english)
      << "no Spanish table: every line from the fallback";
  EXPECT_EQ(AboutLines(QLocale(QLocale::French, QLocale::Switzerland)), english)
      << "Swiss French (040C's neighbour 100C) has no table of its own";
  DestroyVeskObjects();
}

}  // namespace
