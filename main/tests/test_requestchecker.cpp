// The request check: what it announces against the list before the fetch
// (or the list saved at the last exit), when it keeps quiet, and its timer.
#include <gtest/gtest.h>

#include <mutex>

#include "core/requests/questions.h"
#include "core/requests/requestchecker.h"
#include "core/sharing/gedcom.h"
#include "core/transport/veskserver.h"
#include "sessionfixture.h"

namespace {

// One question row: `mine` is '1' for a request the account made and '0' for one it received, and
// the GEDCOM attributes are the same for every row.
std::string Row(bool mine, int id, int status) {
  return "<row mine='" + std::string(mine ? "1" : "0") + "' questionid='" + std::to_string(id) +
         "' status='" + std::to_string(status) +
         "' gedcom_type='0' gedcom_gedcomid='' gedcom_gedcomindividualid='I1'/>";
}

class VeskRequestCheckerTest : public VeskSessionTest {
 protected:
  void SetUp() override {
    VeskSessionTest::SetUp();
    // The handler answers the login page itself and returns the current Reply for every other
    // page. Reply is read under Mutex because the test rewrites it between checks.
    Server.SetHandler([this](const RecordedRequest& r) {
      if (r.Target == page::Connect) return LoginReply("S=1");
      std::lock_guard lock(Mutex);
      return RecordingServer::Reply(Reply);
    });
    Checker.Factory = Factory.get();
    // Fired records each signal in order: S when a check starts, F when it finishes, and C
    // followed by the Changes value when something is announced.
    QObject::connect(&Checker, &TRequestChecker::OnStarted, [this] { Fired += "S"; });
    QObject::connect(&Checker, &TRequestChecker::OnFinished, [this] { Fired += "F"; });
    QObject::connect(&Checker, &TRequestChecker::OnChanged,
                     [this] { Fired += "C" + std::to_string(Checker.Changes); });
  }
  void ServerLists(const std::string& rows) {
    std::lock_guard lock(Mutex);
    Reply = "<questions><rows>" + rows + "</rows></questions>";
  }
  // Counts only the fetches of the question list; login requests are not counted.
  size_t Fetches() const { return Server.RequestsFor(page::GetQuestions).size(); }

  std::mutex Mutex;
  std::string Reply;
  // Declaration order is construction order: Questions is built from Gedcoms and Checker from
  // Questions, so these three members must keep this order.
  TGedcoms Gedcoms;
  TQuestions Questions{Gedcoms};
  TRequestChecker Checker{Questions};
  std::string Fired;
};

TEST_F(VeskRequestCheckerTest, AnnouncesAnswersAndNewRequestsOnce) {
  Factory->Connect();
  ServerLists(Row(true, 1, 0) + Row(false, 2, 0));
  Checker.Check();
  // Request 2 was received and unknown before, so it is announced with Changes 2. The own request
  // 1, waiting with status 0, is not announced.
  EXPECT_EQ(Fired, "SFC2") << "an empty list before: the received request is new";
  EXPECT_EQ(Questions.Items.size(), 2u);

  // The cases run in sequence, each compared with the list the previous check left. Changes reads
  // 1 when an own request's status changed, 2 when a received request is new, and 3 for both.
  const struct {
    const char* Name;
    std::string Rows;
    const char* Fired;
  } cases[] = {
      {"nothing changed", Row(true, 1, 0) + Row(false, 2, 0), "SF"},
      {"own request answered", Row(true, 1, 1) + Row(false, 2, 0), "SFC1"},
      {"answered and a new one", Row(true, 1, 2) + Row(false, 2, 0) + Row(false, 3, 0), "SFC3"},
      {"a received one changes status", Row(true, 1, 2) + Row(false, 2, 2) + Row(false, 3, 0),
       "SF"},
      {"a request just made",
       Row(true, 4, 0) + Row(true, 1, 2) + Row(false, 2, 2) + Row(false, 3, 0), "SF"},
      {"requests disappear", Row(true, 4, 0), "SF"},
  };
  for (const auto& c : cases) {
    Fired.clear();
    ServerLists(c.Rows);
    Checker.Check();
    EXPECT_EQ(Fired, c.Fired) << c.Name;
    EXPECT_FALSE(Checker.Running);
  }
}

TEST_F(VeskRequestCheckerTest, TicksWhileRunningOrOfflineDoNothing) {
  ServerLists(Row(false, 2, 0));
  Checker.Check();
  // No connection means no fetch and no signal at all, not even S and F.
  EXPECT_EQ(Fired, "") << "offline";
  EXPECT_EQ(Fetches(), 0u);

  Factory->Connect();
  size_t fetchesInside = 0;
  QObject::connect(&Checker, &TRequestChecker::OnStarted, [&] {
    // The check re-enters itself from its own start signal. Because the outer check is still
    // running, the inner call fetches nothing and fires nothing.
    Checker.Check();  // a tick arriving while the check runs
    fetchesInside = Fetches();
  });
  Checker.Check();
  EXPECT_EQ(Fired, "SFC2") << "the inner tick fired nothing";
  EXPECT_EQ(fetchesInside, 0u);
  EXPECT_EQ(Fetches(), 1u);
}

TEST_F(VeskRequestCheckerTest, AFailingFetchIsQuiet) {
  Factory->Connect();
  ServerLists(Row(true, 1, 0));
  Checker.Check();
  Fired.clear();
  // A server error, a reply without rows, text that is not XML and a row with an unknown `mine`
  // value each end in S and F only. The check catches the failure, leaves Changes at 0 and clears
  // Running.
  for (const std::string& reply :
       {std::string("<questions><error code='9'>x</error></questions>"),
        std::string("<questions/>"), std::string("not xml"),
        std::string("<questions><rows><row mine='2'/></rows></questions>")}) {
    {
      std::lock_guard lock(Mutex);
      Reply = reply;
    }
    EXPECT_NO_THROW(Checker.Check()) << reply;
    EXPECT_EQ(Fired, "SF") << reply;
    EXPECT_EQ(Checker.Changes, 0) << reply;
    EXPECT_FALSE(Checker.Running);
    Fired.clear();
  }
  Factory->Disconnect();
  Checker.Check();
  EXPECT_EQ(Fired, "");
}

TEST_F(VeskRequestCheckerTest, FirstCheckAfterRestartComparesWithTheSavedList) {
  pugi::xml_document saved;
  saved.load_string(("<saved>" + Row(true, 1, 0) + Row(false, 2, 0) + "</saved>").c_str());
  // Loading the saved list makes it the baseline the first check compares against, as a restart
  // would.
  Questions.LoadFromXML(saved.document_element());
  Factory->Connect();
  ServerLists(Row(true, 1, 0) + Row(false, 2, 0));
  Checker.Check();
  EXPECT_EQ(Fired, "SF") << "what was known at the last exit is not announced again";
  Fired.clear();
  // Reloading resets the baseline to the saved list, so own request 1, now status 1, and new
  // received request 5 give 1 + 2 = 3.
  Questions.LoadFromXML(saved.document_element());
  ServerLists(Row(true, 1, 1) + Row(false, 2, 0) + Row(false, 5, 0));
  Checker.Check();
  EXPECT_EQ(Fired, "SFC3");
}

TEST_F(VeskRequestCheckerTest, TheTimerChecksEveryPeriodWhileEnabled) {
  EXPECT_FALSE(Checker.Enabled());
  EXPECT_EQ(Checker.IntervalMinutes(), 0);
  Checker.SetIntervalMinutes(5);
  // The interval is kept in minutes and the timer runs in milliseconds: 5 minutes gives 5 × 60000
  // = 300000.
  EXPECT_EQ(Checker.Timer.interval(), 300000);
  Checker.SetIntervalMinutes(0);
  EXPECT_EQ(Checker.Timer.interval(), 60000) << "never a tick without pause";

  Factory->Connect();
  ServerLists(Row(false, 2, 0));
  Checker.SetEnabled(true);
  // Set on the timer directly after enabling, so ticks come every 20 ms and the wait below sees
  // two fetches quickly.
  Checker.Timer.setInterval(20);
  EXPECT_TRUE(WaitUntil([&] { return Fetches() >= 2; }));
  Checker.SetEnabled(false);
  // Only the first four signals are compared, because more ticks may have fired before the timer
  // stopped.
  EXPECT_EQ(Fired.substr(0, 4), "SFC2");

  pugi::xml_document document;
  Checker.SetIntervalMinutes(7);
  Checker.SaveToXML(document.append_child("autoupdate"));
  // A disabled checker writes a `disabled` child next to the interval in minutes.
  EXPECT_TRUE(document.document_element().child("disabled"));
  EXPECT_STREQ(document.document_element().child_value("interval"), "7");
}

}  // namespace
