// The page handler without sockets: sessions over time, shared files, the
// searches' matching rules and the requests' authorisation, on each storage:
// a SQLite database in the test's folder and a PostgreSQL database.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

#include "accounts.h"
#include "backends.h"
#include "kintrail/wire/name_key.h"
#include "credentials.h"
#include "page_handler.h"
#include "server_process.h"
#include "sqlite_connection.h"
#include "sqlite_storage.h"
#include "storage_factory.h"

using namespace kt::server;
using kt::server::testing::Backend;
namespace fs = std::filesystem;

namespace {

class ServerPages : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    ASSERT_TRUE(InitCredentials());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("pages_") + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::current_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    storage_ = OpenStorage(kt::server::testing::FreshDatabase(GetParam(), dir_, name));
    HandlerOptions options;
    options.pageSize = 2;
    handler_ = std::make_unique<PageHandler>(*storage_, options, [this] { return now_; });
  }

  Id AddAccount(const std::string& login, double lat = 48.85, double lon = 2.35) {
    const auto result = RegisterAccount(*storage_, {login, "password-" + login, "Paris", "FR", lat, lon}, now_);
    EXPECT_TRUE(result.id) << result.error;
    return *result.id;
  }

  PageResponse Post(const std::string& path, const std::string& body, const std::string& cookie) {
    return handler_->Handle(PageRequest{"POST", path, "kintrail.test", cookie, body});
  }

  // Logs in and returns the cookie text the client would send.
  std::string Login(const std::string& login, const std::string& version = "major='0' minor='2' release='1' build='0'") {
    const PageResponse r = Post("/connect/connect.asp",
                                "<connect><version " + version + " /><account><login>" + login +
                                    "</login><password>password-" + login + "</password></account></connect>",
                                "");
    for (const auto& [name, value] : r.headers) {
      if (name == "Set-Cookie") return value.substr(0, value.find(';'));
    }
    ADD_FAILURE() << "no cookie: " << r.body;
    return {};
  }

  static pugi::xml_node Root(const PageResponse& r, pugi::xml_document& doc) {
    EXPECT_TRUE(doc.load_buffer(r.body.data(), r.body.size())) << r.body;
    return doc.document_element();
  }

  static int ErrorCode(const PageResponse& r) {
    pugi::xml_document doc;
    return Root(r, doc).child("error").attribute("code").as_int(0);
  }

  // A summary of people named `lastName`: {xref, first names, birth, birth place, death}.
  struct Person {
    std::string xref, firstNames;
    int birth = 0;
    std::string place;
    int death = 9999;
  };
  static std::string SummaryXml(int id, const std::string& lastName, const std::vector<Person>& people) {
    std::string places = "<p id=\"0\" txt=\"-\" />";
    std::vector<std::string> known;
    std::string indivs;
    for (const Person& p : people) {
      int pid = 0;
      if (!p.place.empty()) {
        auto at = std::find(known.begin(), known.end(), p.place);
        if (at == known.end()) {
          known.push_back(p.place);
          places += "<p id=\"" + std::to_string(known.size()) + "\" txt=\"" + p.place + "\" />";
          at = known.end() - 1;
        }
        pid = static_cast<int>(at - known.begin()) + 1;
      }
      indivs += "<i id=\"" + p.xref + "\" lnid=\"0\" fn=\"" + p.firstNames + "\">";
      if (pid || p.birth) indivs += "<birth pid='" + std::to_string(pid) + "' y='" + std::to_string(p.birth) + "' />";
      if (p.death != 9999) indivs += "<death pid='0' y='" + std::to_string(p.death) + "' />";
      indivs += "</i>";
    }
    return "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"" + std::to_string(id) +
           "\"><lnames><ln id=\"0\" txt=\"" + lastName + "\" /></lnames><places>" + places +
           "</places><indivs>" + indivs + "</indivs></gedcom>";
  }

  Id Upload(const std::string& cookie, int id, const std::string& lastName, const std::vector<Person>& people) {
    const PageResponse r = Post("/uploadgedcom/uploadfile.asp", kt::server::testing::Gzip(SummaryXml(id, lastName, people)), cookie);
    pugi::xml_document doc;
    const Id gedcomId = Root(r, doc).attribute("gedcomid").as_llong(0);
    EXPECT_GT(gedcomId, 0) << r.body;
    return gedcomId;
  }

  fs::path dir_;
  int64_t now_ = 1'765'400'000;  // December 2025
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<PageHandler> handler_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Storages, ServerPages, ::testing::ValuesIn(kt::server::testing::kBackends));

TEST_P(ServerPages, SessionsExpireAfterFiveIdleMinutesAndPingsKeepThemAlive) {
  AddAccount("alice");
  const std::string cookie = Login("alice");
  EXPECT_EQ(Post("/ping.asp", "<ping login=\"alice\"/>", cookie).body.find("<not_connected/>"), std::string::npos);
  now_ += 290;
  EXPECT_EQ(Post("/ping.asp", "<ping login=\"alice\"/>", cookie).body.find("not_connected"), std::string::npos);
  now_ += 290;  // 580 s after login, 290 after the last request
  EXPECT_EQ(Post("/question/getquestions.asp", "", cookie).body.find("not_connected"), std::string::npos);
  now_ += 301;
  EXPECT_EQ(Post("/ping.asp", "<ping login=\"alice\"/>", cookie).body, "<not_connected/>");
  EXPECT_EQ(Post("/ping.asp", "", "KTSESSION=" + std::string(64, 'a')).body, "<not_connected/>");
}

// The HTTP layer admits a header, reads the body, then hands both over with
// the session it admitted: that session serves the page while it is within
// its time, and keeps it alive; a body that arrives after it has it looked
// up again, and refused.
TEST_P(ServerPages, TheSessionAdmittedWithTheHeaderServesThePageWhileItLasts) {
  AddAccount("alice");
  const std::string cookie = Login("alice");
  auto send = [&](const std::string& path, const std::string& body, int64_t bodyDelay) {
    PageRequest request{"POST", path, "kintrail.test", cookie, ""};
    Admission admission = handler_->Admit(request, body.size());
    if (admission.answer) return admission.answer->body;
    EXPECT_TRUE(admission.session);
    request.admittedSession = admission.session;
    request.body = body;
    now_ += bodyDelay;
    return handler_->Handle(request).body;
  };
  EXPECT_NE(send("/ping.asp", "<ping login=\"alice\"/>", 200).find("<ping"), std::string::npos);
  now_ += 290;  // 290 s after the ping handled 200 s after its header
  EXPECT_EQ(send("/ping.asp", "<ping login=\"alice\"/>", 0).find("not_connected"), std::string::npos);
  EXPECT_EQ(send("/ping.asp", "<ping login=\"alice\"/>", 301), "<not_connected/>");
  EXPECT_EQ(send("/ping.asp", "<ping login=\"alice\"/>", 0), "<not_connected/>");

  const std::string second = Login("alice");
  PageRequest logout{"POST", "/disconnect.asp", "kintrail.test", second, ""};
  logout.admittedSession = handler_->Admit(logout, 0).session;
  ASSERT_TRUE(logout.admittedSession);
  EXPECT_NE(handler_->Handle(logout).body.find("<disconnect"), std::string::npos);
  EXPECT_EQ(Post("/ping.asp", "", second).body, "<not_connected/>");
}

// A header is admitted on the network thread only when that needs no wait
// on storage, and then exactly as Admit would: a session kept in memory
// (PostgreSQL keeps them), no session at all, or a page that needs none.
// Whatever needs storage (a token not kept, an expired session to delete,
// settings just changed) is left to Admit.
TEST_P(ServerPages, HeadersAreAdmittedAtOnceOnlyWhenNothingWaitsOnStorage) {
  now_ = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
             .count();  // kept sessions are recent ones
  AddAccount("alice");
  const std::string cookie = Login("alice");
  const std::string digest = TokenDigest(cookie.substr(cookie.find('=') + 1));
  // PostgreSQL keeps a session once its process listens for changes.
  auto kept = [&] {
    if (GetParam() != Backend::Postgres) return storage_->KeptSession(digest).has_value();
    for (int i = 0; i < 200 && !storage_->KeptSession(digest); ++i) {
      storage_->FindSession(digest);
      storage_->Setting(kMinClientSetting);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return storage_->KeptSession(digest).has_value();
  };
  EXPECT_EQ(kept(), GetParam() == Backend::Postgres);

  auto check = [&](const std::string& what, const std::string& path, const std::string& cookieText,
                   std::optional<uint64_t> length, bool atOnce) {
    SCOPED_TRACE(what);
    const PageRequest request{"POST", path, "kintrail.test", cookieText, ""};
    const auto early = handler_->AdmitAtOnce(request, length);
    EXPECT_EQ(early.has_value(), atOnce);
    if (!early) return;
    const Admission admission = handler_->Admit(request, length);
    EXPECT_EQ(early->answer.has_value(), admission.answer.has_value());
    if (early->answer && admission.answer) {
      EXPECT_EQ(early->answer->body, admission.answer->body);
    }
    EXPECT_EQ(early->bodyLimit, admission.bodyLimit);
    EXPECT_EQ(early->sessionless, admission.sessionless);
    EXPECT_EQ(early->session.has_value(), admission.session.has_value());
    if (early->session && admission.session) {
      EXPECT_EQ(early->session->accountId, admission.session->accountId);
    }
  };
  const bool keeps = GetParam() == Backend::Postgres;
  const std::string search = "/worldsearch/searchgenealogists.asp";
  check("kept session", search, cookie, 100, keeps);
  check("kept session, body over the limit", search, cookie, 1'000'000, keeps);
  check("no cookie", search, "", 100, true);
  check("login page", "/connect/connect.asp", "", 100, true);
  check("login page, body over the limit", "/connect/connect.asp", "", 1'000'000, true);
  check("a token nobody kept", search, "KTSESSION=" + std::string(64, 'a'), 100, false);

  // Raising the minimum version: the process forgets its settings, and the
  // next admission reads them again (superseded).
  storage_->SetSetting(kMinClientSetting, "0.3.0.0");
  check("settings changed", search, cookie, 100, false);
  EXPECT_EQ(handler_->Admit(PageRequest{"POST", search, "kintrail.test", cookie, ""}, 100).answer->body,
            "<superseded/>");
  if (keeps) {
    ASSERT_TRUE(kept());
    check("kept session, superseded", search, cookie, 100, true);
  }
  storage_->SetSetting(kMinClientSetting, "0.2.1.0");
  ASSERT_EQ(kept(), keeps);

  now_ += 301;  // expired: deleting it is a write
  check("expired session", search, cookie, 100, false);
  EXPECT_EQ(handler_->Admit(PageRequest{"POST", search, "kintrail.test", cookie, ""}, 100).answer->body,
            "<not_connected/>");
  EXPECT_FALSE(storage_->KeptSession(digest));
}

TEST_P(ServerPages, LoginChecksPasswordAndVersion) {
  AddAccount("alice");
  auto connect = [&](const std::string& login, const std::string& password, const std::string& version) {
    return Post("/connect/connect.asp",
                "<connect><version " + version + " /><account><login>" + login + "</login><password>" +
                    password + "</password></account></connect>",
                "");
  };
  const std::string current = "major='0' minor='2' release='1' build='0'";
  EXPECT_EQ(ErrorCode(connect("alice", "password-alice", current)), 0);
  EXPECT_EQ(ErrorCode(connect("alice", "wrong", current)), errors::kLoginRefused);
  EXPECT_EQ(ErrorCode(connect("nobody", "password-alice", current)), errors::kLoginRefused);
  EXPECT_EQ(ErrorCode(connect("alice", "password-alice", "major='0' minor='2' release='0' build='9'")),
            errors::kUpdateNeeded);
  // Even a wrong password hears about the update first: the client offers the download.
  EXPECT_EQ(ErrorCode(connect("alice", "wrong", "major='0' minor='1' release='0' build='0'")), errors::kUpdateNeeded);

  const PageResponse ok = connect("alice", "password-alice", current);
  pugi::xml_document doc;
  const pugi::xml_node news = Root(ok, doc).child("news");
  EXPECT_EQ(news.first_child().type(), pugi::node_cdata);
  EXPECT_STREQ(news.first_child().value(), "http://kintrail.test/web/news.asp");
  ASSERT_EQ(ok.headers.size(), 1u);
  EXPECT_NE(ok.headers[0].second.find("HttpOnly"), std::string::npos);
}

TEST_P(ServerPages, RaisingTheMinimumSupersedesRunningSessions) {
  AddAccount("alice");
  const std::string cookie = Login("alice");
  storage_->SetSetting(kMinClientSetting, "0.3.0.0");
  EXPECT_EQ(Post("/ping.asp", "<ping login=\"alice\"/>", cookie).body, "<superseded/>");
  EXPECT_EQ(Post("/worldsearch/searchgenealogists.asp", "", cookie).body, "<superseded/>");
  EXPECT_EQ(ErrorCode(Post("/connect/connect.asp",
                           "<connect><version major='0' minor='2' release='1' build='0' /><account><login>alice"
                           "</login><password>password-alice</password></account></connect>",
                           "")),
            errors::kUpdateNeeded);
}

TEST_P(ServerPages, TheNewestSessionCookieWinsAfterASecondLogin) {
  AddAccount("alice");
  const std::string first = Login("alice");
  EXPECT_EQ(Post("/disconnect.asp", "", first).body.find("not_connected"), std::string::npos);
  EXPECT_EQ(Post("/ping.asp", "", first).body, "<not_connected/>");
  const std::string second = Login("alice");
  // The client appends: the dead cookie first, then the live one.
  EXPECT_EQ(Post("/ping.asp", "", first + ";" + second).body.find("not_connected"), std::string::npos);
  EXPECT_EQ(Post("/ping.asp", "", "theme=dark; " + second + "; lang=fr").body.find("not_connected"), std::string::npos);
  // The same page reached through a base address ending in "/", in capitals, or in proxy form.
  for (const char* path : {"//ping.asp", "/PING.ASP", "http://kintrail.test/ping.asp", "/ping.asp?x=1"}) {
    EXPECT_NE(Post(path, "", second).body.find("<ping"), std::string::npos) << path;
  }
}

TEST_P(ServerPages, SearchesMatchNamesYearsAndHideLivingPeople) {
  AddAccount("alice");
  const std::string cookie = Login("alice");
  Upload(cookie, 0, "DUPONT",
         {{"I1", "JEAN", 1850, "PARIS"},
          {"I2", "MARIE", 1901, "SAINT-\xC9TIENNE", 1980},
          {"I3", "PIERRE", 1990, "PARIS"},          // living: born 35 years ago, no death
          {"I4", "LOUIS", 0, ""},                   // no year at all
          {"I5", "ANNE", 1930, "LYON", 2001}});
  auto individuals = [&](int minYear, int maxYear, const std::string& name = "Dupont") {
    const PageResponse r = Post("/worldsearch/searchindividuals.asp",
                                "<getrows page='1'><params lastname=\"" + name + "\" accountid='1' minyear='" +
                                    std::to_string(minYear) + "' maxyear='" + std::to_string(maxYear) + "'/></getrows>",
                                cookie);
    pugi::xml_document doc;
    pugi::xml_node rows = Root(r, doc).child("rows");
    std::string names;
    int pages = rows.attribute("pagecount").as_int();
    // Collect every page (two rows a page here).
    for (int page = 2; page <= pages; ++page) {
      for (pugi::xml_node row : rows.children("row")) names += std::string(row.attribute("firstname").value()) + " ";
      const PageResponse next = Post("/worldsearch/searchindividuals.asp",
                                     "<getrows page='" + std::to_string(page) + "'><params lastname=\"" + name +
                                         "\" accountid='1' minyear='" + std::to_string(minYear) + "' maxyear='" +
                                         std::to_string(maxYear) + "'/></getrows>",
                                     cookie);
      doc.load_buffer(next.body.data(), next.body.size());
      rows = doc.document_element().child("rows");
    }
    for (pugi::xml_node row : rows.children("row")) names += std::string(row.attribute("firstname").value()) + " ";
    return names;
  };
  EXPECT_EQ(individuals(0, 10000), "ANNE JEAN LOUIS MARIE ");          // no range: also without years
  EXPECT_EQ(individuals(1900, 1950), "ANNE MARIE ");                   // born or died inside
  EXPECT_EQ(individuals(1979, 1985), "MARIE ");                        // by the death year
  EXPECT_EQ(individuals(0, 10000, "dupônt"), "ANNE JEAN LOUIS MARIE ");  // normalised like the summaries
  EXPECT_EQ(individuals(0, 10000, "DUPON"), "");

  const PageResponse places = Post("/advancedsearch/searchlocations.asp",
                                   "<getrows page='1'><params lastname=\"Dupont\" firstname=\"\" minyear='0' "
                                   "maxyear='10000' location=\"etien\" nbindividuals='0'/></getrows>",
                                   cookie);
  pugi::xml_document doc;
  const pugi::xml_node row = Root(places, doc).child("rows").child("row");
  EXPECT_STREQ(row.attribute("location").value(), "SAINT-\xC3\x89TIENNE");  // found without the accent
  EXPECT_STREQ(row.attribute("minyear").value(), "1901");
  EXPECT_STREQ(row.attribute("maxyear").value(), "1980");
  EXPECT_STREQ(row.attribute("nbindividuals").value(), "1");
  EXPECT_FALSE(row.next_sibling("row"));
}

TEST_P(ServerPages, PagingCountsPagesAndAnswersThePageItSends) {
  AddAccount("alice");
  const std::string cookie = Login("alice");
  std::vector<Person> people;
  for (int i = 0; i < 5; ++i) people.push_back({"I" + std::to_string(i), "P" + std::to_string(i), 1800 + i, ""});
  Upload(cookie, 0, "MARTIN", people);
  auto page = [&](const std::string& asked) {
    const PageResponse r = Post("/worldsearch/searchindividuals.asp",
                                "<getrows page='" + asked + "'><params lastname=\"martin\" accountid='1' "
                                "minyear='0' maxyear='10000'/></getrows>", cookie);
    pugi::xml_document doc;
    const pugi::xml_node rows = Root(r, doc).child("rows");
    std::string text = std::string(rows.attribute("page").value()) + "/" + rows.attribute("pagecount").value() + ":";
    for (pugi::xml_node row : rows.children("row")) text += std::string(" ") + row.attribute("firstname").value();
    return text;
  };
  EXPECT_EQ(page("1"), "1/3: P0 P1");
  EXPECT_EQ(page("3"), "3/3: P4");
  EXPECT_EQ(page("9"), "3/3: P4");  // past the end: the last page, numbered so
  EXPECT_EQ(page("0"), "1/3: P0 P1");
  EXPECT_EQ(page("x"), "1/3: P0 P1");
  // Page numbers whose offset does not fit in 64 bits (UBSan would see the
  // overflow) are past the end too.
  EXPECT_EQ(page("9223372036854775807"), "3/3: P4");
  EXPECT_EQ(page("4611686018427387905"), "3/3: P4");
}

// A death recorded without a date (year 0 in the summary) shows the person
// as dead, but its 0 is no year: it neither pulls the smallest year to 0 nor
// matches a range.
TEST_P(ServerPages, ADeathWithoutADateIsNoYear) {
  AddAccount("alice");
  const std::string cookie = Login("alice");
  Upload(cookie, 0, "DUPONT",
         {{"I1", "JEAN", 1850, "PARIS", 1900}, {"I2", "LUC", 1990, "PARIS", 0}, {"I3", "ANNE", 1870, "PARIS", 0}});
  auto rows = [&](const std::string& page, const std::string& params, const char* a, const char* b, const char* c) {
    const PageResponse r = Post(page, "<getrows page='1'><params lastname=\"Dupont\" " + params + "/></getrows>", cookie);
    pugi::xml_document doc;
    std::string text;
    for (pugi::xml_node row : Root(r, doc).child("rows").children("row")) {
      text += std::string(row.attribute(a).value()) + " " + row.attribute(b).value() + "-" + row.attribute(c).value() + "; ";
    }
    return text;
  };
  const std::string all = "minyear='0' maxyear='10000'";
  EXPECT_EQ(rows("/worldsearch/searchgenealogists.asp", all, "lastnamecount", "minyear", "maxyear"), "3 1850-1990; ");
  EXPECT_EQ(rows("/worldsearch/searchgenealogists.asp", "minyear='-50' maxyear='1860'", "lastnamecount", "minyear", "maxyear"),
            "1 1850-1900; ");
  EXPECT_EQ(rows("/advancedsearch/searchlocations.asp", all + " firstname=\"\" location=\"\" nbindividuals='0'",
                 "nbindividuals", "minyear", "maxyear"),
            "3 1850-1990; ");
  EXPECT_EQ(rows("/advancedsearch/searchlocations.asp", all + " firstname=\"N\" location=\"\" nbindividuals='0'",
                 "nbindividuals", "minyear", "maxyear"),
            "2 1850-1900; ");  // JEAN, ANNE: counted afresh
  // LUC, born 35 years ago, is shown: his death is recorded.
  // The year 0 goes out as the summary gave it, the analysis library's "died,
  // year unknown".
  EXPECT_EQ(rows("/advancedsearch/searchindividuals.asp", all + " firstname=\"LUC\" location=\"\"", "firstname",
                 "birthyear", "deathyear"),
            "LUC 1990-0; ");
}

TEST_P(ServerPages, GenealogistCountsLeaveOutTheLivingUntilTheyAreOldEnough) {
  AddAccount("alice");
  AddAccount("bob", 51.5, -0.13);
  AddAccount("carol", 45.75, 4.85);
  std::string alice = Login("alice");
  const std::string bob = Login("bob"), carol = Login("carol");
  Upload(carol, 0, "MARTIN", {{"C1", "EVE", 1950, ""}});  // living today, shown in forty years
  Upload(alice, 0, "DUPONT", {{"I1", "JEAN", 1850, "PARIS"}, {"I2", "PAUL", 1950, "PARIS"}, {"I3", "LUC", 1990, ""}});
  Upload(bob, 0, "DUPONT", {{"B1", "ANNE", 1700, "", 1760}});
  Upload(bob, 0, "DUPONT", {{"B2", "ZOE", 2000, ""}});  // a file of living people only
  auto search = [&](int minYear, int maxYear, const std::string& name = "Dupont") {
    const PageResponse r = Post("/worldsearch/searchgenealogists.asp",
                                "<getrows page='1'><params lastname=\"" + name + "\" minyear='" + std::to_string(minYear) +
                                    "' maxyear='" + std::to_string(maxYear) + "'/></getrows>",
                                alice);
    pugi::xml_document doc;
    std::string text;
    for (pugi::xml_node row : Root(r, doc).child("rows").children("row")) {
      text += std::string(row.attribute("login").value()) + " " + row.attribute("minyear").value() + "-" +
              row.attribute("maxyear").value() + " " + row.attribute("lastnamecount").value() + " " +
              row.attribute("latitude").value() + "; ";
    }
    return text;
  };
  auto places = [&]() {
    const PageResponse r = Post("/advancedsearch/searchlocations.asp",
                                "<getrows page='1'><params lastname=\"Dupont\" firstname=\"\" minyear='0' "
                                "maxyear='10000' location=\"\" nbindividuals='0'/></getrows>",
                                alice);
    pugi::xml_document doc;
    std::string text;
    for (pugi::xml_node row : Root(r, doc).child("rows").children("row")) {
      text += std::string(row.attribute("location").value()) + " " + row.attribute("minyear").value() + "-" +
              row.attribute("maxyear").value() + " " + row.attribute("nbindividuals").value() + "; ";
    }
    return text;
  };
  EXPECT_EQ(search(0, 10000), "alice 1850-1850 1 485100; bob 1700-1760 1 513000; ");
  EXPECT_EQ(search(1700, 1800), "bob 1700-1760 1 513000; ");
  EXPECT_EQ(search(0, 10000, "Martin"), "");
  EXPECT_EQ(places(), "PARIS 1850-1850 1; ");
  now_ += 40LL * 365 * 86400;  // 2065: Paul (1950) is shown now, Luc (1990) not yet
  alice = Login("alice");
  EXPECT_EQ(search(0, 10000), "alice 1850-1950 2 485100; bob 1700-1760 1 513000; ");
  EXPECT_EQ(search(0, 10000, "Martin"), "carol 1950-1950 1 454500; ");
  EXPECT_EQ(places(), "PARIS 1850-1950 2; ");
  EXPECT_EQ(search(1940, 1960), "alice 1950-1950 1 485100; ");
}

TEST_P(ServerPages, RegistrationPlacesTheTownAndRefusesBadFields) {
  Town lyon{"Lyon", "LYON", "Lyon", "FR", 45.74846, 4.84671, 522969};
  Town paris{"Paris", "PARIS", "Paris", "FR", 48.85341, 2.3488, 2138551};
  storage_->AddTowns({lyon, paris});
  auto registerWith = [&](const std::string& form) {
    return handler_->Handle(PageRequest{"POST", "/web/register.asp", "kintrail.test", "", form});
  };
  struct Case {
    const char* form;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"login=grace&password=long+enough&town=lyon&country=fr", 200, "placed at Lyon"},
      {"login=Grace&password=long+enough&town=Lyon&country=FR", 400, "is taken"},
      {"login=bad%3Clogin&password=long+enough&town=Lyon&country=FR", 400, "only letters"},
      {"login=henri&password=short&town=Lyon&country=FR", 400, "8 to 128"},
      {"login=henri&password=long+enough&town=Atlantis&country=FR", 400, "was not found"},
      {"login=henri&password=long+enough&town=Lyon&country=France", 400, "two-letter"},
      {"login=henri&password=long+enough&town=Lyon&country=%FF%FE", 400, "two-letter"},
      {"login=henri&password=long+enough&town=Ly%00on&country=FR", 400, "cannot be used"},
      {"login=henri&password=long+enough&town=Ly%FFon&country=FR&lat=45&lon=4", 400, "cannot be used"},
      {"login=henri&password=long+enough&town=Ly%0Aon&country=FR&lat=45&lon=4", 400, "cannot be used"},
  };
  for (const Case& c : cases) {
    const PageResponse r = registerWith(c.form);
    EXPECT_EQ(r.status, c.status) << c.form;
    EXPECT_NE(r.body.find(c.says), std::string::npos) << c.form << "\n" << r.body;
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
  }
  // An error page keeps what was typed, escaped.
  EXPECT_NE(registerWith("login=x%22%3E&password=p&town=t&country=FR").body.find("x&quot;&gt;"), std::string::npos);
  const auto account = storage_->FindAccountByLogin("grace");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->town, "Lyon");
  EXPECT_DOUBLE_EQ(*account->latitude, 45.74846);
  // A login no account can have is simply not found, on either storage.
  EXPECT_FALSE(storage_->FindAccountByLogin(std::string("gra\0ce", 6)));
  EXPECT_FALSE(storage_->FindAccountByLogin("gr\xff\xfe"));
  EXPECT_FALSE(storage_->FindTown(std::string("LY\0ON", 5), "FR"));

  const PageResponse link = handler_->Handle(PageRequest{"GET", "/web/_client/softlinks.asp?folder=register", "", "", ""});
  EXPECT_EQ(link.status, 302);
  ASSERT_EQ(link.headers.size(), 1u);
  EXPECT_EQ(link.headers[0], (std::pair<std::string, std::string>{"Location", "/web/register.asp"}));
  EXPECT_EQ(handler_->Handle(PageRequest{"GET", "/web/_client/softlinks.asp?folder=ktviewer/help.asp", "", "", ""})
                .headers[0].second, "/web/ktviewer/help.asp");
  EXPECT_EQ(handler_->Handle(PageRequest{"GET", "/web/_client/softlinks.asp?folder=nowhere", "", "", ""}).status, 404);
  const PageResponse news = handler_->Handle(PageRequest{"GET", "/web/news.asp", "", "", ""});
  EXPECT_NE(news.body.find("grace"), std::string::npos);
  EXPECT_NE(news.body.find("GeoNames"), std::string::npos);
  EXPECT_NE(news.body.find("100 years"), std::string::npos);
}

// A database of every earlier schema version, populated the way that
// version kept its data, is brought forward and answers as a new one.
TEST(ServerMigrations, EveryEarlierVersionIsBroughtForwardWithItsData) {
  const fs::path base = fs::current_path() / "migrations";
  fs::remove_all(base);
  const PrivacyRule privacy{1926};
  for (int version = 1; version < SqliteStorage::SchemaVersion(); ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    const fs::path dir = base / std::to_string(version);
    fs::create_directories(dir);
    const std::string path = (dir / "kintrail.db").string();
    SqliteStorage::MigrateTo(path, 1);
    {
      SqliteConnection c(path);
      c.Execute(
          "INSERT INTO accounts VALUES (1, 'alice', 'x', 'Paris', 'FR', 48.85, 2.35, 1), "
          "(2, 'bob', 'x', 'Lyon', 'FR', 45.75, 4.85, 1);"
          "INSERT INTO sessions VALUES ('digest', 2, 8590000128, 1, 1);"
          "INSERT INTO gedcoms VALUES (7, 1, 1, 3);"
          "INSERT INTO places VALUES (1, 'PARIS', 'PARIS');"
          // A death without a date was kept as year 0 then.
          "INSERT INTO individuals VALUES (1, 7, 1, 'I1', 'DUPONT', 'DUPONT', 'JEAN', 'JEAN', 1850, 1, 0, NULL), "
          "(2, 7, 1, 'I2', 'DUPONT', 'DUPONT', 'LUC', 'LUC', 2000, 1, NULL, NULL), "
          "(3, 7, 1, 'I3', 'MARTIN', 'MARTIN', 'ANNE', 'ANNE', 1700, NULL, 1760, 1);"
          "INSERT INTO questions VALUES (1, 2, 1, 7, 'I1', 'JEAN DUPONT', 0, 0, 5, NULL, NULL, NULL);");
    }
    SqliteStorage::MigrateTo(path, version);
    SqliteStorage storage(path);
    {
      SqliteConnection c(path);
      auto v = c.Prepare("PRAGMA user_version");
      v.Step();
      EXPECT_EQ(v.Int(0), SqliteStorage::SchemaVersion());
    }
    const auto genealogists = storage.SearchGenealogists({"DUPONT", {}, privacy}, 0, 10);
    ASSERT_EQ(genealogists.rows.size(), 1u);
    EXPECT_EQ(genealogists.rows[0].login, "alice");
    EXPECT_EQ(genealogists.rows[0].count, 1);
    EXPECT_EQ(genealogists.rows[0].minYear, 1850);
    const auto places = storage.SearchLocations({"DUPONT", "", "", 0, {}, privacy}, 0, 10);
    ASSERT_EQ(places.rows.size(), 1u);
    EXPECT_EQ(places.rows[0].place, "PARIS");
    EXPECT_EQ(places.rows[0].count, 1);
    EXPECT_EQ(places.rows[0].minYear, 1850);
    EXPECT_EQ(storage.SearchIndividuals({"MARTIN", 1, "", std::nullopt, {1750, 1770}, privacy}, 0, 10).rows.size(), 1u);
    EXPECT_TRUE(storage.FindSession("digest"));
    const auto questions = storage.ListQuestions(2, 10);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].question.fullName, "JEAN DUPONT");
    // Identifiers of files and individuals go on from where they were.
    const StoreResult stored = storage.StoreSummary(1, 0, {{"I9", "DUPONT", "DUPONT", "PAUL", "PAUL", 1800}}, 10, privacy);
    EXPECT_GT(stored.gedcomId, 7);
    EXPECT_EQ(storage.SearchGenealogists({"DUPONT", {}, privacy}, 0, 10).rows[0].count, 2);
    // The sound codes of the surnames kept before are there too.
    EXPECT_EQ(storage.SurnameKeysWithCodes(kt::wire::SurnameCodes("Dupond")), std::vector<std::string>{"DUPONT"});
  }
}

// A year range keeps whoever was born or died in it, each once, and never
// someone hidden as living.
TEST_P(ServerPages, YearRangesCountEachIndividualOnce) {
  AddAccount("alice");
  const std::string cookie = Login("alice");
  Upload(cookie, 0, "DUPONT",
         {{"I1", "BOTH", 1700, "", 1750},       // born and died in 1690-1760
          {"I2", "DIED", 1650, "", 1700},       // died in it
          {"I3", "NOBIRTH", 0, "", 1720},       // died in it, no birth year
          {"I4", "BORN", 1755, ""},             // born in it, no death
          {"I5", "OUTSIDE", 1600, "", 1650},
          {"I6", "LIVING", 2000, ""},
          {"I7", "UNDATED", 1990, "", 0}});     // dead, year unknown
  // The same surname spelled otherwise: the row shows the first spelling of
  // those in the range.
  Upload(cookie, 0, "Dupont", {{"J1", "SPELLED", 1400, "", 1450}});
  const struct {
    int min, max;
    const char* expected;
  } cases[] = {
      {1690, 1760, "4 1650-1755 DUPONT"},
      {1701, 1719, ""},
      {1720, 1720, "1 1720-1720 DUPONT"},
      {1980, 2030, "1 1990-1990 DUPONT"},  // the living one left out, the undated death shown
      {0, 0, ""},
      {1440, 1460, "1 1400-1450 Dupont"},
      {1440, 1650, "3 1400-1700 DUPONT"},
  };
  for (const auto& c : cases) {
    const PageResponse r = Post("/worldsearch/searchgenealogists.asp",
                                "<getrows page='1'><params lastname=\"Dupont\" minyear='" + std::to_string(c.min) +
                                    "' maxyear='" + std::to_string(c.max) + "'/></getrows>",
                                cookie);
    pugi::xml_document doc;
    std::string text;
    for (pugi::xml_node row : Root(r, doc).child("rows").children("row")) {
      text += std::string(row.attribute("lastnamecount").value()) + " " + row.attribute("minyear").value() + "-" +
              row.attribute("maxyear").value() + " " + row.attribute("lastname").value();
    }
    EXPECT_EQ(text, c.expected) << c.min << "-" << c.max;
  }
}

// The counts and years kept per account and surname are rebuilt for the
// account whose files change, from all of its files, and only for it.
TEST_P(ServerPages, ChangingOneAccountsFilesRecountsThatAccountOnly) {
  AddAccount("alice");
  AddAccount("bob");
  const std::string alice = Login("alice"), bob = Login("bob");
  Upload(alice, 0, "DUPONT", {{"A1", "KEPT", 1650, "", 1700}});
  const Id replaced = Upload(alice, 0, "DUPONT", {{"A2", "OLD", 1700, "", 1750}, {"A3", "OLD", 1702, ""}});
  Upload(bob, 0, "DUPONT", {{"B1", "BOB", 1710, "", 1760}});
  auto search = [&](int min, int max) {
    const PageResponse r = Post("/worldsearch/searchgenealogists.asp",
                                "<getrows page='1'><params lastname=\"Dupont\" minyear='" + std::to_string(min) +
                                    "' maxyear='" + std::to_string(max) + "'/></getrows>",
                                alice);
    pugi::xml_document doc;
    std::string text;
    for (pugi::xml_node row : Root(r, doc).child("rows").children("row")) {
      text += std::string(row.attribute("login").value()) + " " + row.attribute("lastnamecount").value() + " " +
              row.attribute("minyear").value() + "-" + row.attribute("maxyear").value() + "; ";
    }
    return text;
  };
  const struct {
    int min, max;
    const char* before;
    const char* afterReplacing;
    const char* afterForgetting;
  } cases[] = {
      {0, 10000, "alice 3 1650-1750; bob 1 1710-1760; ", "alice 2 1650-1900; bob 1 1710-1760; ",
       "alice 1 1800-1900; bob 1 1710-1760; "},  // ties in account order
      {1690, 1760, "alice 3 1650-1750; bob 1 1710-1760; ", "alice 1 1650-1700; bob 1 1710-1760; ", "bob 1 1710-1760; "},
      {1800, 1900, "", "alice 1 1800-1900; ", "alice 1 1800-1900; "},
  };
  for (const auto& c : cases) EXPECT_EQ(search(c.min, c.max), c.before) << c.min << "-" << c.max;
  EXPECT_EQ(Upload(alice, static_cast<int>(replaced), "DUPONT", {{"A4", "NEW", 1800, "", 1900}}), replaced);
  for (const auto& c : cases) EXPECT_EQ(search(c.min, c.max), c.afterReplacing) << c.min << "-" << c.max;
  // The list exchange forgets the file the client no longer names.
  Post("/uploadgedcom/uploadlist.asp", "<gedcoms><gedcom id='" + std::to_string(replaced) + "'/></gedcoms>", alice);
  for (const auto& c : cases) EXPECT_EQ(search(c.min, c.max), c.afterForgetting) << c.min << "-" << c.max;
}

// A summary stored in many short transactions: whatever stops it half-way
// (here a row the database refuses) leaves the file as it was, and what
// could not be cleaned up at once stays out of sight until an upload after
// it deletes it.
TEST(ServerStorage, AnUploadStoppedHalfWayLeavesThePreviousSummary) {
  const PrivacyRule privacy{1926};
  auto people = [](int count, const std::string& firstNames, const std::string& lastName) {
    std::vector<SummaryIndividual> out;
    for (int i = 0; i < count; ++i) {
      out.push_back({"I" + std::to_string(i), lastName, lastName, firstNames, firstNames, 1700 + i % 200,
                     std::nullopt, "PARIS", ""});
    }
    return out;
  };
  // Refuses a row derived from the new summary, written after its individuals
  // and after the surname's rows of the other derived tables.
  const std::string refuseRow =
      "CREATE TRIGGER refuse_row BEFORE INSERT ON surname_places WHEN NEW.last_name_key = 'BOOM' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;";
  const std::string refuseDelete =
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON individuals BEGIN SELECT RAISE(ABORT, 'refused'); END;";
  // A writer that dies leaves its batch as it was being written.
  const std::string writerDies =
      "CREATE TRIGGER writer_dies BEFORE UPDATE OF state ON batches BEGIN SELECT RAISE(ABORT, 'gone'); END;";
  const struct {
    const char* name;
    bool replacing;
    std::string triggers;
    int64_t leftUntil;  // the time of the first upload after which nothing is left (0: at once)
  } cases[] = {
      {"replacing, cleaned up at once", true, refuseRow, 0},
      {"new file, cleaned up at once", false, refuseRow, 0},
      {"rows that could not be deleted go with the next upload", true, refuseRow + refuseDelete, 20},
      {"a new file's batch abandoned while written goes ten minutes later", false, refuseRow + writerDies, 20 + 601},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::current_path() / "stopped_upload";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "kintrail.db").string();
    SqliteStorage storage(path);
    ASSERT_TRUE(storage.CreateAccount({0, "alice", "x", "Paris", "FR", 48.85, 2.35, 1}));
    const Id kept = storage.StoreSummary(1, 0, people(3, "JEAN", "DUPONT"), 10, privacy).gedcomId;
    SqliteConnection raw(path);
    raw.Execute(c.triggers);
    std::vector<SummaryIndividual> big = people(50000, "LUC", "DUPONT");
    big.push_back({"X", "BOOM", "BOOM", "", "", 1800, std::nullopt, "PARIS", ""});
    EXPECT_THROW(storage.StoreSummary(1, c.replacing ? kept : 0, big, 20, privacy), SqliteError);

    auto count = [&](const std::string& sql) {
      auto s = raw.Prepare(sql);
      s.Step();
      return s.Int(0);
    };
    auto shows = [&](int64_t expected) {
      const auto found = storage.SearchGenealogists({"DUPONT", {}, privacy}, 0, 10);
      ASSERT_EQ(found.rows.size(), 1u);
      EXPECT_EQ(found.rows[0].count, expected);
      EXPECT_EQ(storage.SearchGenealogists({"DUPONT", {1700, 1750}, privacy}, 0, 10).rows[0].count,
                std::min<int64_t>(expected, 3));
      EXPECT_EQ(storage.SearchIndividuals({"DUPONT", 1, "", std::nullopt, {}, privacy}, 0, 10).total, expected);
      EXPECT_EQ(storage.SearchLocations({"DUPONT", "", "", 0, {}, privacy}, 0, 10).rows[0].count, expected);
      EXPECT_EQ(storage.SearchLocations({"DUPONT", "LUC", "", 0, {}, privacy}, 0, 10).rows.size(), 0u);
      EXPECT_EQ(storage.GedcomIds(1), std::vector<Id>{kept});
      EXPECT_EQ(storage.Stats().individuals, expected);
      EXPECT_EQ(storage.Stats().gedcoms, 1);
    };
    shows(3);
    if (count("SELECT COUNT(*) FROM individuals") > 3) {
      EXPECT_FALSE(storage.FindIndividual(count("SELECT MAX(id) FROM individuals")));
    }
    raw.Execute("DROP TRIGGER IF EXISTS refuse_row; DROP TRIGGER IF EXISTS refuse_delete; "
                "DROP TRIGGER IF EXISTS writer_dies;");
    if (c.leftUntil == 0) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM individuals"), 3);
      for (const char* table : {"surname_years", "surname_places", "surname_accounts"}) {
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 1) << table;
      }
    } else {
      EXPECT_GT(count("SELECT COUNT(*) FROM individuals"), 3);
      // An upload before that time leaves it; one at that time deletes it.
      // (The batch an upload replaces is deleted after it, in the background.)
      if (c.leftUntil > 20) {
        storage.StoreSummary(1, kept, people(3, "JEAN", "DUPONT"), c.leftUntil - 1, privacy);
        storage.FinishDeletions();
        EXPECT_GT(count("SELECT COUNT(*) FROM individuals"), 3);
      }
      storage.StoreSummary(1, kept, people(3, "JEAN", "DUPONT"), c.leftUntil, privacy);
      storage.FinishDeletions();
      EXPECT_EQ(count("SELECT COUNT(*) FROM individuals"), 3);
      EXPECT_EQ(count("SELECT COUNT(*) FROM gedcoms"), 1);
    }
    shows(3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM batches"), 1);
    // Once the database takes it, the same upload replaces the file.
    EXPECT_EQ(storage.StoreSummary(1, kept, big, 30 + c.leftUntil, privacy).outcome, StoreOutcome::Replaced);
    EXPECT_EQ(storage.SearchGenealogists({"DUPONT", {}, privacy}, 0, 10).rows[0].count, 50000);
    storage.FinishDeletions();
    EXPECT_EQ(count("SELECT COUNT(*) FROM individuals"), 50001);
    EXPECT_EQ(count("SELECT COUNT(*) FROM batches"), 1);
  }
}

// Individuals are written many to a statement, in the order of the name
// index with ids following it: whatever the count, each is stored whole,
// once, and the index order is the id order.
TEST(ServerStorage, IndividualsAreStoredWholeWithIdsInTheirNameIndexOrder) {
  const PrivacyRule privacy{1926};
  const fs::path dir = fs::current_path() / "individuals_order";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "kintrail.db").string();
  SqliteStorage storage(path);
  ASSERT_TRUE(storage.CreateAccount({0, "alice", "x", "Paris", "FR", 48.85, 2.35, 1}));
  // Spellings of one key, missing years, the same name and years with
  // other given names, in an order that is not the index's.
  auto people = [](int count) {
    const char* spellings[][2] = {{"Dupont", "DUPONT"}, {"DUPONT", "DUPONT"}, {"Martin", "MARTIN"}, {"", ""}};
    std::vector<SummaryIndividual> out;
    for (int k = 0; k < count; ++k) {
      const auto& name = spellings[(k * 7) % 4];
      const std::string given = k % 5 == 0 ? "ZOE" : "ANNE " + std::to_string(count - k);
      out.push_back({"I" + std::to_string(k), name[0], name[1], given, given,
                     k % 3 == 0 ? std::nullopt : std::optional<int>(1900 - k % 11),
                     k % 4 == 0 ? std::optional<int>(1990 - k % 3) : std::nullopt, k % 2 ? "PARIS" : "",
                     k % 3 ? "" : "LYON"});
    }
    return out;
  };
  SqliteConnection raw(path);
  for (int count : {0, 1, 63, 64, 65, 200, 1000}) {
    SCOPED_TRACE(count);
    const std::vector<SummaryIndividual> summary = people(count);
    const Id gedcom = storage.StoreSummary(1, 0, summary, 10, privacy).gedcomId;
    ASSERT_NE(gedcom, 0);
    auto rows = raw.Prepare(
        "SELECT i.id, i.xref, i.last_name, i.last_name_key, i.first_names, i.first_names_key, i.birth_year, "
        "i.death_year, COALESCE(bp.text, ''), COALESCE(dp.text, '') FROM individuals i "
        "LEFT JOIN places bp ON bp.id = i.birth_place_id LEFT JOIN places dp ON dp.id = i.death_place_id "
        "WHERE i.gedcom_id = ?1 ORDER BY i.last_name_key, i.account_id, i.birth_year, i.death_year, i.last_name, "
        "i.first_names_key, i.id");
    rows.Bind(1, gedcom);
    std::vector<bool> seen(summary.size());
    std::optional<int64_t> previousId;
    while (rows.Step()) {
      if (previousId) {
        EXPECT_EQ(rows.Int(0), *previousId + 1) << "ids out of the index order";
      }
      previousId = rows.Int(0);
      const std::string xref = rows.Text(1);
      const size_t k = std::stoul(xref.substr(1));
      ASSERT_LT(k, summary.size());
      EXPECT_FALSE(seen[k]) << xref;
      seen[k] = true;
      const SummaryIndividual& i = summary[k];
      EXPECT_EQ(rows.Text(2), i.lastName) << xref;
      EXPECT_EQ(rows.Text(3), i.lastNameKey) << xref;
      EXPECT_EQ(rows.Text(4), i.firstNames) << xref;
      EXPECT_EQ(rows.Text(5), i.firstNamesKey) << xref;
      EXPECT_EQ(rows.IsNull(6) ? std::nullopt : std::optional<int>(static_cast<int>(rows.Int(6))), i.birthYear) << xref;
      EXPECT_EQ(rows.IsNull(7) ? std::nullopt : std::optional<int>(static_cast<int>(rows.Int(7))), i.deathYear) << xref;
      EXPECT_EQ(rows.Text(8), i.birthPlace) << xref;
      EXPECT_EQ(rows.Text(9), i.deathPlace) << xref;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), count);
  }
}

// Commits leave their pages in the log; a thread of the storage moves them
// into the database file while it is open (not only when it closes), so the
// log does not grow for as long as the server runs.
TEST(ServerStorage, TheLogReachesTheDatabaseFileWhileTheStorageIsOpen) {
  const fs::path dir = fs::current_path() / "checkpoints";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path path = dir / "kintrail.db";
  SqliteStorage storage(path.string());
  ASSERT_TRUE(storage.CreateAccount({0, "alice", "x", "Paris", "FR", 48.85, 2.35, 1}));
  const uintmax_t empty = fs::file_size(path);
  std::vector<SummaryIndividual> people;
  for (int k = 0; k < 60000; ++k) {
    people.push_back({"I" + std::to_string(k), "DUPONT", "DUPONT", "JEAN " + std::to_string(k), "JEAN", 1800 + k % 100,
                      std::nullopt, "PARIS", ""});
  }
  storage.StoreSummary(1, 0, people, 10, PrivacyRule{1926});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::file_size(path) < empty + (4u << 20) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(fs::file_size(path), empty + (4u << 20));
}

// The counts kept per account follow each file shown, replaced and forgotten,
// and always give what counting the individuals gives.
TEST(ServerStorage, CountsPerAccountFollowUploadsReplacementsAndForgetting) {
  const PrivacyRule privacy{1926};
  const fs::path dir = fs::current_path() / "account_counts";
  fs::remove_all(dir);
  fs::create_directories(dir);
  SqliteStorage storage((dir / "kintrail.db").string());
  ASSERT_TRUE(storage.CreateAccount({0, "alice", "x", "Paris", "FR", 48.85, 2.35, 1}));
  ASSERT_TRUE(storage.CreateAccount({0, "bob", "x", "Lyon", "FR", 45.75, 4.85, 1}));
  auto people = [](std::vector<std::pair<std::string, int>> names) {
    std::vector<SummaryIndividual> out;
    for (const auto& [name, birth] : names) {
      // Those born from 1950 are living.
      out.push_back({"I" + std::to_string(out.size()), name, "DUPONT", "JEAN", "JEAN", birth,
                     birth < 1950 ? std::optional<int>(birth + 60) : std::nullopt, "PARIS", ""});
    }
    return out;
  };
  // "login count first-last; " per row, by the kept counts and by counting
  // the individuals of a range holding all their years, which must agree.
  auto rows = [&] {
    std::string kept, counted;
    for (const YearRange years : {YearRange{}, YearRange{1, 9999}}) {
      std::string& text = years.IsAll() ? kept : counted;
      for (const auto& r : storage.SearchGenealogists({"DUPONT", years, privacy}, 0, 10).rows) {
        text += r.login + " " + r.lastName + " " + std::to_string(r.count) + " " + std::to_string(r.minYear.value_or(0)) +
                "-" + std::to_string(r.maxYear.value_or(0)) + "; ";
      }
    }
    EXPECT_EQ(kept, counted);
    return kept;
  };
  const Id a = storage.StoreSummary(1, 0, people({{"Dupont", 1800}, {"DUPONT", 1700}, {"Dupont", 1750}}), 1, privacy).gedcomId;
  const Id b = storage.StoreSummary(1, 0, people({{"Dupond", 1600}, {"Dupond", 1610}}), 2, privacy).gedcomId;
  const Id c = storage.StoreSummary(2, 0, people({{"Dupont", 1900}, {"Dupont", 1901}, {"Dupont", 1902}, {"Dupont", 1903}}), 3,
                                    privacy).gedcomId;
  EXPECT_EQ(rows(), "alice DUPONT 5 1600-1860; bob Dupont 4 1900-1963; ");
  // The replacing file has fewer: the account's count goes down with it.
  storage.StoreSummary(1, a, people({{"Dupont", 1820}}), 4, privacy);
  EXPECT_EQ(rows(), "bob Dupont 4 1900-1963; alice Dupond 3 1600-1880; ");
  // A file of living people only is counted as no one, and the account
  // keeps the spelling of the files that count someone.
  storage.StoreSummary(1, a, people({{"A", 2000}}), 5, privacy);
  storage.StoreSummary(1, b, people({{"Dupond", 1600}, {"Dupond", 1610}, {"Dupond", 1620}, {"Dupond", 1630}}), 6, privacy);
  EXPECT_EQ(rows(), "alice Dupond 4 1600-1690; bob Dupont 4 1900-1963; ");
  storage.ForgetGedcomsExcept(1, {a});
  EXPECT_EQ(rows(), "bob Dupont 4 1900-1963; ");
  storage.ForgetGedcomsExcept(2, {});
  EXPECT_EQ(rows(), "");
  (void)c;
}
