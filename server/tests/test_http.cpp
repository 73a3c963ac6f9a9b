// The shipped binary over real HTTP on loopback, with a temporary database:
// every page the client uses, bad input, limits and a crash in an upload.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <set>
#include <thread>

#include "kintrail/platform/text.h"
#include "backends.h"
#include "server_process.h"
#include "sqlite_connection.h"

using namespace kt::server::testing;
using kt::server::testing::Backend;
namespace fs = std::filesystem;

namespace {

// Integration tests that start the built server as a separate process on a loopback port, with a
// fresh database for each storage backend, and talk to it over HTTP with XML bodies and gzipped
// summaries. ServerHttp::SetUp prepares a per-test directory and database. A test then creates
// accounts with the administration command, calls Start, and logs in, so AddUser comes before
// Start and LoggedIn after it. Replies are parsed with pugixml through Xml, whose error() is 0
// when there is no error element.
const std::string kVersion = "major='0' minor='2' release='1' build='0'";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program, waits for it; true when it exited 0.
bool RunProgram(const std::vector<std::string>& args) {
  // The child execs argv[0] directly, with no PATH search, so callers pass full paths. Exit status
  // 127 marks a failed exec, which the parent reports as false.
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // Waits for this one child only. Death by a signal also counts as failure, because WIFEXITED is
  // then false.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A reply read as the client reads it; ISO-8859-1 text comes back as UTF-8.
struct Xml {
  // ok records whether the body parsed. When it did not, root() is an empty node and error()
  // returns 0, so a test that checks only error() cannot tell that case from success.
  explicit Xml(const HttpReply& reply) : body(reply.body) { ok = doc.load_buffer(reply.body.data(), reply.body.size()); }
  pugi::xml_node root() const { return doc.document_element(); }
  pugi::xml_node rows() const { return root().child("rows"); }
  int error() const { return root().child("error").attribute("code").as_int(0); }
  std::string body;
  pugi::xml_document doc;
  bool ok = false;
};

// Names come in document order, so comparisons against a list also fix the order in which the
// server writes the attributes.
std::vector<std::string> Attributes(pugi::xml_node node) {
  std::vector<std::string> names;
  for (pugi::xml_attribute a : node.attributes()) names.push_back(a.name());
  return names;
}

class ServerHttp : public ::testing::TestWithParam<Backend> {
protected:
  // The directory is named after the test, with the '/' of parameterised names replaced. It is
  // wiped first so that files from an earlier run cannot affect this one.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("http_") + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::current_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // database_ is whatever --db accepts for this backend. Start and Admin both use it.
    database_ = FreshDatabase(GetParam(), dir_, name);
  }

  // The default page size of 3 makes a handful of rows span several pages. A test passing its own
  // list replaces this one rather than adding to it, so a test that wants a page size must name
  // it.
  void Start(std::vector<std::string> extra = {"--page-size", "3"}) {
    server_ = std::make_unique<ServerProcess>(database_, dir_, "kintrail.db", extra);
  }

  // Runs the administration command against the same database with the towns gazetteer fixture. It
  // returns the exit status and puts the standard output in *out when asked.
  int Admin(const std::vector<std::string>& words, const std::string& input = "", std::string* out = nullptr) {
    std::vector<std::string> args = {"--db", database_, "--gazetteer", TownsFixture()};
    args.insert(args.end(), words.begin(), words.end());
    return RunServerCommand(args, input, out);
  }

  // The password goes in on stdin as "password-<login>", the form LoggedIn and the tests rely on.
  // A failing ASSERT inside this void helper returns from the helper only, not from the test.
  void AddUser(const std::string& login, const std::string& town = "Paris", const std::string& country = "FR") {
    ASSERT_EQ(Admin({"user", "add", login, "--password-stdin", "--town", town, "--country", country},
                    "password-" + login + "\n"),
              0);
  }

  // EXPECT rather than ASSERT, so a failed login is recorded and the client is still returned.
  TestClient LoggedIn(const std::string& login) {
    TestClient client(server_->Port());
    const HttpReply reply = client.Connect(login, "password-" + login);
    EXPECT_EQ(Xml(reply).error(), 0) << reply.body;
    return client;
  }

  fs::path dir_;
  std::string database_;  // as --db takes it
  std::unique_ptr<ServerProcess> server_;
};

// Each test runs once for every backend in kBackends.
INSTANTIATE_TEST_SUITE_P(Storages, ServerHttp, ::testing::ValuesIn(kBackends));

// A summary with one last name. Place 0 is the "-" placeholder and place 1 is PARIS, so every
// Person below is born in Paris.
std::string Summary(int id, const std::string& individuals, const std::string& lastName = "DUPONT") {
  return "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"" + std::to_string(id) +
         "\"><lnames><ln id=\"0\" txt=\"" + lastName + "\" /></lnames><places><p id=\"0\" txt=\"-\" />"
         "<p id=\"1\" txt=\"PARIS\" /></places><indivs>" + individuals + "</indivs></gedcom>";
}

std::string Person(const std::string& xref, const std::string& firstNames, int birth) {
  return "<i id=\"" + xref + "\" lnid=\"0\" fn=\"" + firstNames + "\"><birth pid='1' y='" + std::to_string(birth) +
         "' /></i>";
}

// Returns -1 when the reply carries no gedcomid, as on an error reply.
long long GedcomId(const HttpReply& reply) { return Xml(reply).root().attribute("gedcomid").as_llong(-1); }

// The defaults 0 and 10000 put no limit on birth years here.
std::string GenealogistSearch(const std::string& name, int minYear = 0, int maxYear = 10000, int page = 1) {
  return "<getrows page='" + std::to_string(page) + "'><params lastname=\"" + name + "\" minyear='" +
         std::to_string(minYear) + "' maxyear='" + std::to_string(maxYear) + "'/></getrows>";
}

}  // namespace

TEST_P(ServerHttp, SessionPagesInTheClientsWireForm) {
  AddUser("alice");
  Start();
  TestClient client(server_->Port());
  const HttpReply login = client.Connect("alice", "password-alice");
  EXPECT_EQ(login.status, 200);
  EXPECT_EQ(login.headers.substr(0, 15), "HTTP/1.0 200 OK");
  const std::string cookie = login.Header("Set-Cookie");
  EXPECT_EQ(cookie.substr(0, 10), "KTSESSION=");
  // "KTSESSION=" is 10 characters, so a ';' at index 74 leaves exactly 64 characters of token.
  EXPECT_EQ(cookie.find(';'), 74u);  // 64 hexadecimal digits: 256 bits
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  Xml reply(login);
  ASSERT_TRUE(reply.ok);
  EXPECT_FALSE(reply.root().child("error"));
  // The news address must arrive as a CDATA section, not as plain text.
  EXPECT_EQ(reply.root().child("news").first_child().type(), pugi::node_cdata);
  EXPECT_EQ(std::string(reply.root().child("news").first_child().value()), "http://127.0.0.1/web/news.asp");

  EXPECT_NE(client.Post("/ping.asp", "<ping login=\"alice\"/>").body.find("<ping"), std::string::npos);
  EXPECT_NE(client.Get("/disconnect.asp").body.find("<disconnect"), std::string::npos);
  // After the disconnect, the same cookie gets a bare <not_connected/> on every page rather than
  // an XML error reply.
  EXPECT_EQ(client.Post("/ping.asp", "<ping login=\"alice\"/>").body, "<not_connected/>");
  EXPECT_EQ(client.Post("/question/getquestions.asp", "").body, "<not_connected/>");

  // Code 2 for a wrong password. Code 1 for a client that sends 0.2.0.0.
  EXPECT_EQ(Xml(TestClient(server_->Port()).Connect("alice", "nope")).error(), 2);
  EXPECT_EQ(Xml(TestClient(server_->Port()).Connect("alice", "password-alice",
                                                    "major='0' minor='2' release='0' build='0'")).error(), 1);

  // The minimum raised by the administration command while the server runs.
  TestClient old = LoggedIn("alice");
  // Raising the minimum while the server runs has two effects. A session opened before it gets
  // <superseded/> on its next request. A new login sending the same version as before gets code 1.
  ASSERT_EQ(Admin({"min-client", "0.2.1.1"}), 0);
  EXPECT_EQ(old.Post("/ping.asp", "<ping login=\"alice\"/>").body, "<superseded/>");
  EXPECT_EQ(Xml(TestClient(server_->Port()).Connect("alice", "password-alice")).error(), 1);
  // The server's error output logs each request as method, path and status.
  const std::string log = server_->ErrorOutput();
  EXPECT_NE(log.find("POST /connect/connect.asp 200"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /disconnect.asp 200"), std::string::npos) << log;
  // A clean stop on SIGTERM (and, in the sanitizer build, no leak at exit).
  EXPECT_EQ(server_->Stop(SIGTERM), 0) << server_->ErrorOutput();
}

TEST_P(ServerHttp, UploadReplacesOwnFilesAndTheListExchangeForgetsBothWays) {
  AddUser("alice");
  AddUser("bob", "Lyon");
  Start();
  TestClient alice = LoggedIn("alice");
  TestClient bob = LoggedIn("bob");
  // An upload with id 0 always creates a file, so alice's two uploads get distinct ids.
  const long long first = GedcomId(alice.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(0, Person("I1", "JEAN", 1850)))));
  const long long second = GedcomId(alice.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(0, Person("I1", "LUC", 1860)))));
  ASSERT_GT(first, 0);
  EXPECT_NE(first, second);
  // Replacing: the same identifier, the old individuals gone.
  EXPECT_EQ(GedcomId(alice.Post("/uploadgedcom/uploadfile.asp",
                                Gzip(Summary(static_cast<int>(first), Person("I1", "PAUL", 1870))))), first);
  // An identifier that names nothing gets a new one; another account's file is refused.
  const long long fresh = GedcomId(bob.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(9999, Person("B1", "ZOE", 1800)))));
  EXPECT_GT(fresh, second);
  // Error 22 when bob names alice's first file to replace it.
  EXPECT_EQ(Xml(bob.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(static_cast<int>(first), Person("X", "EVE", 1))))).error(), 22);

  // Joins the first names of one account's dupont rows in the order the server lists them. Account
  // 1 is alice and account 2 is bob, as the later checks with ZOE show.
  auto firstNames = [&](TestClient& client, const std::string& accountId) {
    Xml r(client.Post("/worldsearch/searchindividuals.asp",
                      "<getrows page='1'><params lastname=\"dupont\" accountid='" + accountId +
                          "' minyear='0' maxyear='10000'/></getrows>"));
    std::string names;
    for (pugi::xml_node row : r.rows().children("row")) names += std::string(row.attribute("firstname").value()) + " ";
    return names;
  };
  // LUC stays and PAUL has replaced JEAN under the first file's id.
  EXPECT_EQ(firstNames(alice, "1"), "LUC PAUL ");
  EXPECT_EQ(firstNames(alice, "2"), "ZOE ");

  // Bob asks about Luc; then Alice's client no longer shares that file and
  // names one it does not own.
  Xml luc(bob.Post("/worldsearch/searchindividuals.asp",
                   "<getrows page='1'><params lastname=\"dupont\" accountid='1' minyear='1855' maxyear='1865'/></getrows>"));
  const std::string lucId = luc.rows().child("row").attribute("individualid").value();
  ASSERT_FALSE(lucId.empty());
  // A type 2 request from bob, addressed to account 1 (alice), about LUC in her second file.
  EXPECT_EQ(Xml(bob.Post("/question/askgedcomquestion.asp", "<params dstid='1' type='2' individualid='" + lucId + "'/>")).error(), 0);

  // The list names the files the client still shares: alice's first file, bob's file, and an id
  // that exists nowhere. Her second file is left out.
  Xml list(alice.Post("/uploadgedcom/uploadlist.asp",
                      "<gedcoms><gedcom id='" + std::to_string(first) + "'/><gedcom id='" + std::to_string(fresh) +
                          "'/><gedcom id='424242'/></gedcoms>"));
  std::vector<std::string> forget;
  for (pugi::xml_node row : list.rows().children()) forget.push_back(row.attribute("gedcomid").value());
  // The reply lists the ids the client should forget: the ones not hers, in the order sent. Her
  // second file, left out of the list, is deleted on the server instead.
  EXPECT_EQ(forget, (std::vector<std::string>{std::to_string(fresh), "424242"}));
  EXPECT_EQ(firstNames(alice, "1"), "PAUL ");  // the file no longer named is gone
  EXPECT_EQ(firstNames(alice, "2"), "ZOE ");   // and bob's is untouched

  // The request about LUC outlives its file. Its status becomes 3, and gedcom_gedcomid is still
  // present but empty.
  Xml requests(bob.Post("/question/getquestions.asp", ""));
  const pugi::xml_node row = requests.rows().child("row");
  EXPECT_STREQ(row.attribute("status").value(), "3");
  EXPECT_STREQ(row.attribute("gedcom_gedcomid").value(), "");
  EXPECT_TRUE(row.attribute("gedcom_gedcomid"));

  // Paging over the wire: five of Bob's, three a page.
  for (int i = 0; i < 4; ++i) {
    bob.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(0, Person("P" + std::to_string(i), "P" + std::to_string(i), 1800))));
  }
  auto page = [&](int number) {
    Xml r(alice.Post("/worldsearch/searchindividuals.asp",
                     "<getrows page='" + std::to_string(number) +
                         "'><params lastname=\"dupont\" accountid='2' minyear='0' maxyear='10000'/></getrows>"));
    std::string text = std::string(r.rows().attribute("page").value()) + "/" + r.rows().attribute("pagecount").value();
    for (pugi::xml_node row : r.rows().children("row")) text += std::string(" ") + row.attribute("firstname").value();
    return text;
  };
  // Five rows at three a page make two pages. A page number past the end returns the last page
  // rather than an empty one.
  EXPECT_EQ(page(1), "1/2 P0 P1 P2");
  EXPECT_EQ(page(2), "2/2 P3 ZOE");
  EXPECT_EQ(page(7), "2/2 P3 ZOE");

  // An empty list forgets everything.
  Xml none(alice.Post("/uploadgedcom/uploadlist.asp", "<gedcoms></gedcoms>"));
  EXPECT_TRUE(none.rows());
  EXPECT_FALSE(none.rows().first_child());
  EXPECT_EQ(firstNames(alice, "1"), "");
}

TEST_P(ServerHttp, RequestsFollowTheirOwnersRules) {
  AddUser("alice");
  AddUser("bob", "London", "GB");
  AddUser("carol", "Lyon");
  Start();
  TestClient alice = LoggedIn("alice"), bob = LoggedIn("bob"), carol = LoggedIn("carol");
  // alice's one file holds I12 JEAN and I13 ANNE, both born in PARIS.
  const long long gedcom = GedcomId(alice.Post("/uploadgedcom/uploadfile.asp",
                                               Gzip(Summary(0, Person("I12", "JEAN", 1850) + Person("I13", "ANNE", 1852)))));
  // The first name "je" matches JEAN only. In the advanced search, each row also names its owner
  // by accountid and login.
  Xml found(bob.Post("/advancedsearch/searchindividuals.asp",
                     "<getrows page='1'><params lastname=\"Dupont\" firstname=\"je\" minyear='0' maxyear='10000' "
                     "location=\"PARIS\"/></getrows>"));
  const pugi::xml_node jean = found.rows().child("row");
  EXPECT_EQ(Attributes(jean), (std::vector<std::string>{"individualid", "lastname", "firstname", "birthyear",
                                                        "birthlocation", "deathyear", "deathlocation", "accountid", "login"}));
  EXPECT_STREQ(jean.attribute("login").value(), "alice");
  // With no death in the summary, deathyear is an empty string, not 0.
  EXPECT_STREQ(jean.attribute("deathyear").value(), "");
  const std::string individual = jean.attribute("individualid").value();

  // 1001 when alice asks herself about her own individual. 1002 when the addressee, account 3,
  // does not own the individual. 1005 for the request type 7.
  EXPECT_EQ(Xml(alice.Post("/question/askgedcomquestion.asp", "<params dstid='1' type='0' individualid='" + individual + "'/>")).error(), 1001);
  EXPECT_EQ(Xml(bob.Post("/question/askgedcomquestion.asp", "<params dstid='3' type='0' individualid='" + individual + "'/>")).error(), 1002);
  EXPECT_EQ(Xml(bob.Post("/question/askgedcomquestion.asp", "<params dstid='1' type='7' individualid='" + individual + "'/>")).error(), 1005);
  Xml asked(bob.Post("/question/askgedcomquestion.asp", "<params dstid='1' type='2' individualid='" + individual + "'/>"));
  ASSERT_EQ(asked.error(), 0) << asked.body;
  const std::string question = asked.root().attribute("questionid").value();
  const std::string params = "<params questionid='" + question + "'/>";

  // In the asker's list, mine is 1, while accountid and login name the addressee, not the asker.
  Xml mine(bob.Post("/question/getquestions.asp", ""));
  const pugi::xml_node made = mine.rows().child("row");
  EXPECT_EQ(Attributes(made), (std::vector<std::string>{"mine", "questionid", "accountid", "login", "posteddate", "readdate",
                                                        "answereddate", "status", "gedcom_type", "gedcom_gedcomid",
                                                        "gedcom_gedcomindividualid", "gedcom_individualfullname"}));
  EXPECT_STREQ(made.attribute("mine").value(), "1");
  EXPECT_STREQ(made.attribute("accountid").value(), "1");
  EXPECT_STREQ(made.attribute("login").value(), "alice");
  EXPECT_STREQ(made.attribute("readdate").value(), "");
  EXPECT_STREQ(made.attribute("status").value(), "0");
  EXPECT_STREQ(made.attribute("gedcom_type").value(), "2");
  EXPECT_EQ(made.attribute("gedcom_gedcomid").value(), std::to_string(gedcom));
  EXPECT_STREQ(made.attribute("gedcom_gedcomindividualid").value(), "I12");
  EXPECT_STREQ(made.attribute("gedcom_individualfullname").value(), "JEAN DUPONT");
  // posteddate is 19 characters with a 'T' at index 10: a date and a time joined by T.
  EXPECT_EQ(std::string(made.attribute("posteddate").value()).size(), 19u);
  EXPECT_EQ(made.attribute("posteddate").value()[10], 'T');

  // Only the addressee refuses or answers; only the asker deletes or reads.
  EXPECT_EQ(Xml(carol.Post("/question/refusequestion.asp", params)).error(), 1003);
  EXPECT_EQ(Xml(bob.Post("/question/refusequestion.asp", params)).error(), 1003);
  EXPECT_EQ(Xml(carol.Post("/question/deletequestion.asp", params)).error(), 1003);
  EXPECT_EQ(Xml(alice.Post("/question/deletequestion.asp", params)).error(), 1003);
  EXPECT_EQ(Xml(carol.Post("/question/getgedcomanswer.asp", params)).error(), 1003);
  EXPECT_EQ(Xml(bob.Post("/question/getgedcomanswer.asp", params)).error(), 1004);  // not answered yet

  // The addressee's listing marks the request read. After it, readdate is set in both parties'
  // lists.
  Xml received(alice.Post("/question/getquestions.asp", ""));
  const pugi::xml_node other = received.rows().child("row");
  EXPECT_STREQ(other.attribute("mine").value(), "0");
  EXPECT_STREQ(other.attribute("login").value(), "bob");
  EXPECT_EQ(std::string(other.attribute("readdate").value()).size(), 19u);  // read now
  EXPECT_EQ(std::string(Xml(bob.Post("/question/getquestions.asp", "")).rows().child("row").attribute("readdate").value()).size(), 19u);

  // The extract's bytes, Windows-1252 and CR LF, come back unchanged.
  const std::string gedcomBytes =
      "0 HEAD\r\n1 SOUR Kintrail\r\n2 VERS 1.0\r\n1 CHAR ANSI\r\n0 @I12@ INDI\r\n1 NAME Jean /Dupont/\r\n"
      "1 NOTE Fran\xE7ois \x80 \x93quoted\x94 a]]b\r\n0 TRLR\r\n";
  // The extract is posted as the client writes it, with CR LF around the root. The "a]]b" in the
  // NOTE checks that a "]]" without ">" passes through unchanged.
  const std::string extract = "\r\n<result questionid='" + question + "'><data><![CDATA[" + gedcomBytes +
                              "]]></data><Stats  nbindi='1' nbfam='0' minYear='1850' maxYear='1850' /></result>\r\n";
  // Only the addressee may answer (carol gets 1003). Once the request is answered, refusing it
  // gets 1004.
  EXPECT_EQ(Xml(carol.Post("/question/answergedcomquestion.asp", extract)).error(), 1003);
  EXPECT_EQ(Xml(alice.Post("/question/answergedcomquestion.asp", extract)).error(), 0);
  EXPECT_EQ(Xml(alice.Post("/question/refusequestion.asp", params)).error(), 1004);  // answered already

  const HttpReply answer = bob.Post("/question/getgedcomanswer.asp", params);
  Xml answerXml(answer);
  const pugi::xml_node section = answerXml.root().child("gedcomextract").first_child();
  ASSERT_EQ(section.type(), pugi::node_cdata) << answer.body;
  // On the wire: the stored bytes themselves, in an ISO-8859-1 document.
  EXPECT_NE(answer.body.find("<![CDATA[" + gedcomBytes + "]]>"), std::string::npos);
  EXPECT_EQ(answer.body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
  // Decoded as Latin-1 (each byte one character) they read back the same.
  std::string latin1;
  const std::string decoded = section.value();
  // DecodeUtf8 moves pos past one code point. Each code point here is below 256, so narrowing it
  // to a char gives back the original byte.
  for (size_t pos = 0; pos < decoded.size();) latin1 += static_cast<char>(kt::DecodeUtf8(decoded, pos));
  std::string withoutCr = gedcomBytes;
  std::erase(withoutCr, '\r');  // the reader's line-end normalisation, which the client undoes
  EXPECT_EQ(latin1, withoutCr);
  // Status 1 once the request has been answered.
  EXPECT_EQ(Xml(bob.Post("/question/getquestions.asp", "")).rows().child("row").attribute("status").as_int(), 1);

  // A delete by the asker removes the request from both parties' lists.
  EXPECT_EQ(Xml(bob.Post("/question/deletequestion.asp", params)).error(), 0);
  EXPECT_FALSE(Xml(bob.Post("/question/getquestions.asp", "")).rows().child("row"));
  EXPECT_FALSE(Xml(alice.Post("/question/getquestions.asp", "")).rows().child("row"));
}

TEST_P(ServerHttp, SummariesOfTheAnalysisLibraryAreFoundByNameYearsAndPlace) {
  const std::string winnow = std::string(KINTRAIL_BINARY_DIR) + "/bin/winnow";
  // The test is skipped rather than failed when the winnow tool is absent.
  if (!fs::exists(winnow)) GTEST_SKIP() << "the winnow tool is not built";
  AddUser("alice");
  AddUser("bob", "London", "GB");
  Start({"--page-size", "50"});
  TestClient alice = LoggedIn("alice"), bob = LoggedIn("bob");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(KINTRAIL_TESTDATA_DIR) / "gedcom")) {
    if (entry.path().extension() != ".ged") continue;
    const fs::path xml = dir_ / (entry.path().filename().string() + ".xml");
    // winnow writes each .ged file's summary. --begin supplies the ISO-8859-1 declaration, so the
    // summary reads the same on the server and in the check below.
    ASSERT_TRUE(RunProgram({winnow, "summary", entry.path().string(), "-o", xml.string(), "--begin",
                     "<?xml version='1.0' encoding='iso-8859-1'?>"}))
        << entry.path();
    const std::string summary = ReadFile(xml);
    const HttpReply uploaded = alice.Post("/uploadgedcom/uploadfile.asp", Gzip(summary));
    ASSERT_GT(GedcomId(uploaded), 0) << entry.path() << ": " << uploaded.body;
    ++files;

    // Pick someone of the file with a last name, a birth year and a place, dead or old.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(summary.data(), summary.size()));  // honours its ISO-8859-1
    const pugi::xml_node root = doc.document_element();
    // Takes the first individual born in or before 1900, with a real birth place (pid not 0) and a
    // last name. The birth-year bound keeps the people whom the living-people test shows hidden
    // out of the check.
    for (pugi::xml_node i : root.child("indivs").children("i")) {
      const pugi::xml_node birth = i.child("birth");
      const int year = birth.attribute("y").as_int();
      if (!birth || year <= 0 || year > 1900 || birth.attribute("pid").as_int() == 0) continue;
      const std::string lastName =
          root.child("lnames").find_child_by_attribute("ln", "id", i.attribute("lnid").value()).attribute("txt").value();
      const std::string place =
          root.child("places").find_child_by_attribute("p", "id", birth.attribute("pid").value()).attribute("txt").value();
      if (lastName.empty()) continue;
      // Minimum and maximum both equal the birth year, so this one person alone must put alice in
      // the results.
      Xml genealogists(bob.Post("/worldsearch/searchgenealogists.asp", GenealogistSearch(lastName, year, year)));
      const pugi::xml_node g = genealogists.rows().child("row");
      ASSERT_TRUE(g) << entry.path() << " " << lastName << " " << genealogists.body;
      EXPECT_STREQ(g.attribute("login").value(), "alice");
      // alice's town, Paris, comes from the gazetteer in the same packed form that
      // PackedCoordinate gives for 48.85341 and 2.3488.
      EXPECT_STREQ(g.attribute("latitude").value(), "485120");  // Paris from the gazetteer
      EXPECT_STREQ(g.attribute("longitude").value(), "22093");
      EXPECT_EQ(Attributes(g), (std::vector<std::string>{"latitude", "longitude", "accountid", "login", "town",
                                                         "lastname", "minyear", "maxyear", "lastnamecount"}));
      // Rows of the world search's individuals page carry no accountid or login, unlike the
      // advanced search's rows.
      Xml people(bob.Post("/worldsearch/searchindividuals.asp",
                          "<getrows page='1'><params lastname=\"" + lastName + "\" accountid='1' minyear='" +
                              std::to_string(year) + "' maxyear='" + std::to_string(year) + "'/></getrows>"));
      bool seen = false;
      for (pugi::xml_node row : people.rows().children("row")) {
        EXPECT_EQ(Attributes(row), (std::vector<std::string>{"lastname", "firstname", "birthyear", "birthlocation",
                                                             "deathyear", "deathlocation", "individualid"}));
        seen = seen || std::string(row.attribute("firstname").value()) == i.attribute("fn").value();
      }
      EXPECT_TRUE(seen) << entry.path() << " " << i.attribute("fn").value();
      Xml places(bob.Post("/advancedsearch/searchlocations.asp",
                          "<getrows page='1'><params lastname=\"" + lastName + "\" firstname=\"\" minyear='0' "
                          "maxyear='10000' location=\"\" nbindividuals='0'/></getrows>"));
      bool placeSeen = false;
      // Places are paged, so the pages are read in turn until the birth place turns up or the
      // pages run out.
      int pages = places.rows().attribute("pagecount").as_int();
      for (int page = 1; page <= pages && !placeSeen; ++page) {
        Xml p(bob.Post("/advancedsearch/searchlocations.asp",
                       "<getrows page='" + std::to_string(page) + "'><params lastname=\"" + lastName +
                           "\" firstname=\"\" minyear='0' maxyear='10000' location=\"\" nbindividuals='0'/></getrows>"));
        for (pugi::xml_node row : p.rows().children("row")) placeSeen = placeSeen || place == row.attribute("location").value();
      }
      EXPECT_TRUE(placeSeen) << entry.path() << " " << place;
      // One individual per file is enough.
      break;
    }
  }
  // At least five .ged files must have been uploaded, so an empty test-data directory fails the
  // test rather than passing it.
  EXPECT_GE(files, 5);

  // A request about someone of kennedy.ged, answered with the extract the
  // analysis library writes, read back byte for byte.
  const fs::path kennedy = fs::path(KINTRAIL_TESTDATA_DIR) / "gedcom" / "kennedy.ged";
  Xml found(bob.Post("/advancedsearch/searchindividuals.asp",
                     "<getrows page='1'><params lastname=\"Kennedy\" firstname=\"\" minyear='0' maxyear='10000' "
                     "location=\"\"/></getrows>"));
  const pugi::xml_node someone = found.rows().child("row");
  ASSERT_TRUE(someone) << found.body;
  Xml asked(bob.Post("/question/askgedcomquestion.asp",
                     std::string("<params dstid='1' type='2' individualid='") + someone.attribute("individualid").value() + "'/>"));
  ASSERT_EQ(asked.error(), 0) << asked.body;
  const std::string question = asked.root().attribute("questionid").value();
  Xml received(alice.Post("/question/getquestions.asp", ""));
  // The GEDCOM xref is taken from alice's view of the request, as gedcom_gedcomindividualid.
  const std::string xref = received.rows().child("row").attribute("gedcom_gedcomindividualid").value();
  ASSERT_FALSE(xref.empty());
  const fs::path extractFile = dir_ / "extract_kennedy.ged.xml";
  // winnow writes the answer document for this question and person, which is posted unchanged.
  ASSERT_TRUE(RunProgram({winnow, "extract", "family", kennedy.string(), xref, "--question", question, "-o",
                          extractFile.string()}));
  const std::string extract = ReadFile(extractFile);
  const size_t open = extract.find("<![CDATA["), close = extract.find("]]>");
  ASSERT_NE(open, std::string::npos);
  // 9 is the length of "<![CDATA[", so gedcomBytes is the GEDCOM text between the section's
  // markers.
  const std::string gedcomBytes = extract.substr(open + 9, close - open - 9);
  EXPECT_NE(gedcomBytes.find("0 @" + xref + "@ INDI"), std::string::npos);
  EXPECT_EQ(Xml(alice.Post("/question/answergedcomquestion.asp", extract)).error(), 0);
  const HttpReply answer = bob.Post("/question/getgedcomanswer.asp", "<params questionid='" + question + "'/>");
  // The answer must carry exactly those bytes in a single CDATA section.
  EXPECT_NE(answer.body.find("<gedcomextract><![CDATA[" + gedcomBytes + "]]></gedcomextract>"), std::string::npos)
      << answer.body.substr(0, 300);
}

// The advanced search's places are grouped by their key (letter case,
// spaces and empty parts ignored), across files and accounts; a row's years
// are those of the people matched that the range asked for; the wizard's
// search for one text of a group finds the people of all of them.
TEST_P(ServerHttp, AdvancedSearchGroupsPlacesByKeyAndShowsTheYearsMatched) {
  AddUser("alice");
  AddUser("bob", "Lyon");
  Start({"--page-size", "20"});
  TestClient alice = LoggedIn("alice");
  TestClient bob = LoggedIn("bob");
  // Helpers for a DUPONT summary with the given extra places and people. event writes a birth or
  // death element with its place id and year.
  auto summary = [](const std::string& places, const std::string& individuals) {
    return "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"0\"><lnames><ln id=\"0\" "
           "txt=\"DUPONT\" /></lnames><places><p id=\"0\" txt=\"-\" />" + places + "</places><indivs>" +
           individuals + "</indivs></gedcom>";
  };
  auto event = [](const char* what, int place, int year) {
    return std::string("<") + what + " pid='" + std::to_string(place) + "' y='" + std::to_string(year) + "' />";
  };
  auto person = [](const char* xref, const char* names, const std::string& events) {
    return std::string("<i id=\"") + xref + "\" lnid=\"0\" fn=\"" + names + "\">" + events + "</i>";
  };
  ASSERT_GT(GedcomId(alice.Post(
                "/uploadgedcom/uploadfile.asp",
                Gzip(summary("<p id=\"1\" txt=\"EDINBURGH CASTLE,,SCOTLAND\" />"
                             "<p id=\"2\" txt=\"Edinburgh Castle, , Scotland\" />"
                             "<p id=\"3\" txt=\"EDINBURGH CASTLE\" /><p id=\"4\" txt=\"LEITH,,SCOTLAND\" />",
                             // Jean is born and dies at two spellings of the castle: counted once there.
                             person("I1", "JEAN", event("birth", 1, 1700) + event("death", 2, 1760)) +
                                 person("I2", "MARIE", event("birth", 2, 1720)) +
                                 person("I3", "LUC", event("birth", 3, 1650)) +
                                 person("I4", "ANNE", event("birth", 4, 1690) + event("death", 1, 1745)))))),
            0);
  ASSERT_GT(GedcomId(bob.Post("/uploadgedcom/uploadfile.asp",
                              Gzip(summary("<p id=\"1\" txt=\"edinburgh castle ,scotland\" />",
                                           person("B1", "PAUL", event("birth", 1, 1800)))))),
            0);
  // Each row is reduced to "location min-max count" for comparison.
  auto places = [&](const std::string& firstName, int minYear, int maxYear) {
    Xml r(bob.Post("/advancedsearch/searchlocations.asp",
                   "<getrows page='1'><params lastname=\"Dupont\" firstname=\"" + firstName + "\" minyear='" +
                       std::to_string(minYear) + "' maxyear='" + std::to_string(maxYear) +
                       "' location=\"\" nbindividuals='0'/></getrows>"));
    std::vector<std::string> rows;
    for (pugi::xml_node row : r.rows().children("row"))
      rows.push_back(std::string(row.attribute("location").value()) + " " + row.attribute("minyear").value() + "-" +
                     row.attribute("maxyear").value() + " " + row.attribute("nbindividuals").value());
    return rows;
  };
  // For example, with no first name and no year limits, the castle group counts people, not
  // events: JEAN, MARIE and ANNE from alice and PAUL from bob make 4. JEAN, with both events at
  // the castle, counts once. Its years 1690-1800 are ANNE's Leith birth and PAUL's birth, so a
  // row's years come from all the matched people's events. EDINBURGH CASTLE alone is another
  // place.
  const struct {
    const char* firstName;  // a given name goes another way through the storage
    int minYear, maxYear;
    std::vector<std::string> rows;
  } cases[] = {
      {"", 0, 10000,
       {"EDINBURGH CASTLE,,SCOTLAND 1690-1800 4", "EDINBURGH CASTLE 1650-1650 1", "LEITH,,SCOTLAND 1690-1745 1"}},
      // Jean's death (1760) and Anne's birth (1690) lie outside the range asked.
      {"", 1700, 1750, {"EDINBURGH CASTLE,,SCOTLAND 1700-1745 3", "LEITH,,SCOTLAND 1745-1745 1"}},
      {"an", 0, 10000, {"EDINBURGH CASTLE,,SCOTLAND 1690-1760 2", "LEITH,,SCOTLAND 1690-1745 1"}},
      {"an", 1700, 1750, {"EDINBURGH CASTLE,,SCOTLAND 1700-1745 2", "LEITH,,SCOTLAND 1745-1745 1"}},
  };
  // With 1700-1750, JEAN's 1700, MARIE's 1720 and ANNE's 1745 remain, so the castle count is 3.
  // Leith keeps ANNE through her 1745 death although her 1690 birth there is excluded. The first
  // name "an" matches JEAN and ANNE.
  for (const auto& c : cases)
    EXPECT_EQ(places(c.firstName, c.minYear, c.maxYear), c.rows)
        << "'" << c.firstName << "' " << c.minYear << "-" << c.maxYear;

  // Any text of the group finds the people of all its spellings, and only them.
  for (const char* location : {"EDINBURGH CASTLE,,SCOTLAND", "edinburgh castle ,scotland"}) {
    Xml people(bob.Post("/advancedsearch/searchindividuals.asp",
                        std::string("<getrows page='1'><params lastname=\"Dupont\" firstname=\"\" minyear='0' "
                                    "maxyear='10000' location=\"") + location + "\"/></getrows>"));
    std::vector<std::string> names;
    for (pugi::xml_node row : people.rows().children("row"))
      names.push_back(std::string(row.attribute("firstname").value()) + "@" + row.attribute("login").value());
    // Rows are listed by first name across both accounts. LUC, born at EDINBURGH CASTLE alone, is
    // not among them.
    EXPECT_EQ(names, (std::vector<std::string>{"ANNE@alice", "JEAN@alice", "MARIE@alice", "PAUL@bob"})) << location;
  }
}

TEST_P(ServerHttp, BadInputIsAnsweredAndChangesNothing) {
  AddUser("alice");
  AddUser("bob", "Lyon");
  // A 2-second read timeout, so the slow sender below is cut off quickly.
  Start({"--read-timeout", "2"});
  TestClient alice = LoggedIn("alice");
  const long long kept = GedcomId(alice.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(0, Person("I1", "JEAN", 1850)))));
  ASSERT_GT(kept, 0);

  std::string bomb;
  {
    const std::string zeros(64 << 20, '\0');
    const std::string member = Gzip(zeros);
    for (int i = 0; i < 9; ++i) bomb += member;  // 576 MiB once inflated, under 1 MiB sent
  }
  // A valid replacement of the kept file. Truncated, or sent by bob, it must leave JEAN in place.
  const std::string good = Gzip(Summary(static_cast<int>(kept), Person("I1", "MARC", 1850)));
  struct Case {
    const char* name;
    const char* page;
    std::string body;
    int code;
  };
  // Codes as checked: 10 for request XML that does not parse or lacks a value, 11 for a body over
  // its limit (70000 bytes exceed 64 KiB), 20 when an upload does not inflate, and 21 when it
  // inflates to an unreadable summary.
  const Case cases[] = {
      {"not XML", "/uploadgedcom/uploadlist.asp", "this is not xml", 10},
      {"DOCTYPE", "/uploadgedcom/uploadlist.asp", "<!DOCTYPE g [<!ENTITY a \"b\">]><gedcoms>&a;</gedcoms>", 10},
      {"entity bomb", "/worldsearch/searchgenealogists.asp",
       "<!DOCTYPE l [<!ENTITY l \"l\"><!ENTITY l2 \"&l;&l;&l;&l;\">]><getrows page='1'><params lastname=\"&l2;\"/></getrows>", 10},
      {"gzip bomb", "/uploadgedcom/uploadfile.asp", bomb, 20},
      {"truncated gzip", "/uploadgedcom/uploadfile.asp", good.substr(0, good.size() - 10), 20},
      {"not gzip", "/uploadgedcom/uploadfile.asp", "<gedcom id=\"0\"/>", 20},
      {"summary with missing attributes", "/uploadgedcom/uploadfile.asp",
       Gzip(Summary(static_cast<int>(kept), "<i id=\"I1\" fn=\"MARC\"></i>")), 21},
      {"summary with a DOCTYPE", "/uploadgedcom/uploadfile.asp", Gzip("<!DOCTYPE gedcom []>" + Summary(static_cast<int>(kept), "")), 21},
      {"XML request over 64 KiB", "/uploadgedcom/uploadlist.asp", "<gedcoms>" + std::string(70000, ' ') + "</gedcoms>", 11},
      {"list without ids", "/uploadgedcom/uploadlist.asp", "<gedcoms><gedcom/></gedcoms>", 10},
      {"request without its parameter", "/question/refusequestion.asp", "<params/>", 10},
      {"search without a name", "/worldsearch/searchgenealogists.asp", "<getrows page='1'><params/></getrows>", 10},
  };
  for (const Case& c : cases) {
    Xml reply(alice.Post(c.page, c.body));
    // Every refusal must still be a well-formed XML reply.
    EXPECT_TRUE(reply.ok) << c.name << ": " << reply.body.substr(0, 200);
    EXPECT_EQ(reply.error(), c.code) << c.name << ": " << reply.body.substr(0, 200);
  }
  // An upload for another account's file.
  TestClient bob = LoggedIn("bob");
  EXPECT_EQ(Xml(bob.Post("/uploadgedcom/uploadfile.asp", good)).error(), 22);

  // A body announced over the upload limit is refused before it is sent.
  const HttpReply huge = SendRaw(server_->Port(), "POST /uploadgedcom/uploadfile.asp HTTP/1.0\r\nHost: x\r\nCookie: " +
                                                      alice.Cookie() + "\r\nContent-Length: 70000000\r\n\r\n");
  EXPECT_EQ(Xml(huge).error(), 11) << huge.body;

  // 10 MB of headers: refused with 431, the connection closed.
  std::string headers = "POST /ping.asp HTTP/1.1\r\nHost: x\r\n";
  while (headers.size() < 10'000'000) headers += "X-Filler: " + std::string(990, 'a') + "\r\n";
  EXPECT_EQ(SendRaw(server_->Port(), headers + "\r\n").status, 431);

  // A client sending one byte a second is cut off at the read timeout,
  // while others are served.
  {
    // Sends one byte per pass. After each byte, alice's ordinary ping must still be served, and
    // the held socket is polled for up to a second. closed ends the loop when a send fails or recv
    // reports end or an error.
    const int fd = ConnectLoopback(server_->Port());
    ASSERT_GE(fd, 0);
    const std::string request = ClientRequest("POST", "/ping.asp", "<ping/>", alice.Cookie());
    const auto started = std::chrono::steady_clock::now();
    bool closed = false;
    std::string answer;
    for (size_t sent = 0; sent < request.size() && !closed; ++sent) {
      if (send(fd, request.data() + sent, 1, MSG_NOSIGNAL) != 1) closed = true;
      EXPECT_NE(alice.Post("/ping.asp", "<ping/>").body.find("<ping"), std::string::npos);
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1000) > 0) {
        char buffer[512];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) closed = true;
        else answer.append(buffer, static_cast<size_t>(n));
      }
      // 15 seconds is only a backstop. The 8-second bound below already leaves room over the
      // 2-second timeout.
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(15)) break;
    }
    close(fd);
    EXPECT_TRUE(closed);
    // The server closes this connection without writing anything to it.
    EXPECT_EQ(answer, "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  }

  // Nothing of the above was stored: the kept summary is as uploaded.
  Xml people(alice.Post("/worldsearch/searchindividuals.asp",
                        "<getrows page='1'><params lastname=\"dupont\" accountid='1' minyear='0' maxyear='10000'/></getrows>"));
  ASSERT_TRUE(people.rows().child("row"));
  EXPECT_STREQ(people.rows().child("row").attribute("firstname").value(), "JEAN");
  // Exactly one row, so none of the bad uploads added or swapped individuals.
  EXPECT_FALSE(people.rows().child("row").next_sibling());
  std::string stats;
  // stats prints one name and value per line, separated by a tab.
  Admin({"stats"}, "", &stats);
  EXPECT_NE(stats.find("shared files\t1\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("individuals\t1\n"), std::string::npos) << stats;
}

TEST_P(ServerHttp, ConnectionsOverTheCapAreRefused) {
  // Two connections fill the cap. The 5-second timeout keeps them open while a third is tried.
  Start({"--max-connections", "2", "--read-timeout", "5"});
  const int first = ConnectLoopback(server_->Port()), second = ConnectLoopback(server_->Port());
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both accepted
  // The third connection gets a 503 rather than waiting in line.
  EXPECT_EQ(SendRaw(server_->Port(), ClientRequest("POST", "/ping.asp", "", "")).status, 503);
  close(first);
  close(second);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Once both close, a slot frees up and the request is handled. With no session, it gets
  // <not_connected/>.
  EXPECT_EQ(SendRaw(server_->Port(), ClientRequest("POST", "/ping.asp", "", "")).body, "<not_connected/>");
}

namespace {

// A connection that has sent `raw` and stays open, sending nothing more.
int SendAndHold(unsigned short port, const std::string& raw) {
  // Returns the open socket, or a negative value when connecting failed. The caller closes it. The
  // result of send is not checked.
  const int fd = ConnectLoopback(port);
  if (fd >= 0) send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  return fd;
}

// An empty cookie leaves out the Cookie header altogether.
std::string UploadHeader(const std::string& cookie, size_t length) {
  return "POST /uploadgedcom/uploadfile.asp HTTP/1.0\r\nHost: x\r\n" +
         (cookie.empty() ? std::string() : "Cookie: " + cookie + "\r\n") +
         "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// The server's peak resident memory, in KiB.
long PeakMemoryKiB(pid_t pid) {
  // VmHWM is the resident-memory high-water mark in kB. stol skips the spaces after the colon and
  // stops at " kB". Returns -1 when the file or the line is missing.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

TEST_P(ServerHttp, NoBodyIsReadBeforeTheSessionIsKnown) {
  AddUser("alice");
  // Eight connection slots and a 2-second read timeout.
  Start({"--max-connections", "8", "--read-timeout", "2"});
  TestClient alice = LoggedIn("alice");

  // Forty upload headers without a session, then silence: each is answered
  // at once and closed, so eight slots are enough for all of them.
  for (int i = 0; i < 40; ++i) {
    // 64 MiB announced without a cookie. The reply is expected as soon as the header arrives,
    // followed by the close.
    const int fd = SendAndHold(server_->Port(), UploadHeader("", 64u << 20));
    ASSERT_GE(fd, 0);
    bool closed = false;
    const HttpReply reply = ParseReply(ReadUntilClosed(fd, std::chrono::seconds(5), &closed));
    close(fd);
    EXPECT_EQ(reply.body, "<not_connected/>") << i;
    EXPECT_TRUE(closed) << i;
  }
  // The logged-in session is still served after the forty refused connections.
  EXPECT_NE(alice.Post("/ping.asp", "<ping/>").body.find("<ping"), std::string::npos);

  // Sixteen senders of 60 MiB bodies without a session: the server answers
  // them from the header and never holds their bytes.
  const long before = PeakMemoryKiB(server_->Pid());
  {
    std::vector<std::thread> senders;
    for (int i = 0; i < 16; ++i) {
      // Each thread sends up to 60 chunks of 1 MiB after the header and stops at the first send
      // that fails, as happens once the server has closed.
      senders.emplace_back([&] {
        const std::string chunk(1 << 20, 'x');
        const int fd = SendAndHold(server_->Port(), UploadHeader("", 60u << 20));
        for (int sent = 0; sent < 60 && fd >= 0; ++sent) {
          if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
        }
        if (fd >= 0) close(fd);
      });
    }
    for (std::thread& t : senders) t.join();
  }
  const long after = PeakMemoryKiB(server_->Pid());
  // Peak resident memory may grow by less than 32 MiB, under a single 60 MiB body, let alone
  // sixteen of them.
  EXPECT_LT(after - before, 32 * 1024) << "peak grew from " << before << " to " << after << " KiB";

  // A session's upload announced but not sent: cut off after the grace
  // time (the read timeout, 2 s), whatever length it announced.
  {
    const auto started = std::chrono::steady_clock::now();
    // The announced 64 MiB body never comes. The close must arrive within 6 seconds, long before
    // the 20-second wait ends.
    const int fd = SendAndHold(server_->Port(), UploadHeader(alice.Cookie(), 64u << 20));
    bool closed = false;
    ReadUntilClosed(fd, std::chrono::seconds(20), &closed);
    close(fd);
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
  }
  // The login page's body is small and short-lived.
  Xml large(SendRaw(server_->Port(), "POST /connect/connect.asp HTTP/1.0\r\nContent-Length: 1000000\r\n\r\n"));
  EXPECT_EQ(large.error(), 11) << large.body;
  {
    const auto started = std::chrono::steady_clock::now();
    // Five of the 100 announced bytes are sent, then nothing. This too is cut off within 6
    // seconds.
    const int fd = SendAndHold(server_->Port(), "POST /connect/connect.asp HTTP/1.0\r\nContent-Length: 100\r\n\r\n<conn");
    bool closed = false;
    ReadUntilClosed(fd, std::chrono::seconds(20), &closed);
    close(fd);
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
  }
  // Bodies from a stale or superseded session are not read either.
  EXPECT_EQ(SendRaw(server_->Port(), UploadHeader("KTSESSION=" + std::string(64, 'a'), 1000) + std::string(1000, 'x')).body,
            "<not_connected/>");
  // The real session is unaffected by the unknown cookie.
  EXPECT_NE(alice.Post("/ping.asp", "<ping/>").body.find("<ping"), std::string::npos);
}

TEST_P(ServerHttp, BufferedBodiesHaveAServerWideCap) {
  AddUser("alice");
  // With --max-buffered 1, one partly sent 900000-byte body leaves no room for a second body of
  // the same size.
  Start({"--max-buffered", "1", "--read-timeout", "5"});
  TestClient alice = LoggedIn("alice");
  const int held = SendAndHold(server_->Port(), UploadHeader(alice.Cookie(), 900000) + "partial");
  ASSERT_GE(held, 0);
  // Gives the server time to read the held request's header before the second request arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const HttpReply refused = SendRaw(server_->Port(), UploadHeader(alice.Cookie(), 900000) + std::string(900000, 'x'));
  EXPECT_EQ(refused.status, 503);
  // Small bodies still fit beside it.
  EXPECT_NE(alice.Post("/ping.asp", "<ping/>").body.find("<ping"), std::string::npos);
  close(held);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Once the held connection closes, the same upload is read in full and fails only as gzip (code
  // 20), so the room has come back.
  EXPECT_EQ(Xml(SendRaw(server_->Port(), UploadHeader(alice.Cookie(), 900000) + std::string(900000, 'x'))).error(), 20);
}

TEST_P(ServerHttp, MalformedHttpIsAnsweredWith400) {
  Start();
  // Each of these is refused with 400: a request line that is not HTTP, an unknown version, a
  // non-numeric Content-Length, a gzip transfer coding alone or before chunked, and a chunk size
  // that is not hexadecimal.
  const struct {
    const char* name;
    std::string raw;
  } cases[] = {
      {"not HTTP", "HELLO THERE\r\n\r\n"},
      {"bad version", "POST /ping.asp HTTP/9\r\n\r\n"},
      {"bad content length", "POST /ping.asp HTTP/1.1\r\nHost: x\r\nContent-Length: ten\r\n\r\n"},
      {"unknown transfer coding", "POST /ping.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\nabc"},
      {"coding list", "POST /ping.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"},
      {"bad chunk", "POST /connect/connect.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SendRaw(server_->Port(), c.raw).status, 400) << c.name;
  // A chunked body is understood.
  Xml chunked(SendRaw(server_->Port(), "POST /connect/connect.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                                       "Connection: close\r\n\r\n3\r\nabc\r\n0\r\n\r\n"));
  // "abc" is decoded from its chunks and reaches the login page, which answers code 10 because the
  // body is not XML.
  EXPECT_EQ(chunked.error(), 10) << chunked.body;
}

// Every page that names or counts individuals, asked about a file holding
// living people: none of them shows through, and asking about one is
// answered exactly as asking about someone who does not exist.
TEST_P(ServerHttp, LivingPeopleShowThroughNoPage) {
  AddUser("alice");
  AddUser("bob", "Lyon");
  Start({"--page-size", "50"});
  TestClient alice = LoggedIn("alice"), bob = LoggedIn("bob");
  // I2 (born 2000) and I3 (born 2010) have no death and are the living people here. I4, born 2001
  // but dead in 2020, is shown. ZOE is the only VIVANTNAME, so that name must appear nowhere, not
  // even as a count.
  const std::string summary =
      "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"0\"><lnames><ln id=\"0\" txt=\"DUPONT\" />"
      "<ln id=\"1\" txt=\"VIVANTNAME\" /></lnames><places><p id=\"0\" txt=\"-\" /><p id=\"1\" txt=\"PARIS\" />"
      "<p id=\"2\" txt=\"LIVINGTOWN\" /></places><indivs>"
      "<i id=\"I1\" lnid=\"0\" fn=\"JEAN\"><birth pid='1' y='1850' /></i>"
      "<i id=\"I2\" lnid=\"0\" fn=\"LIVINGFIRST\"><birth pid='2' y='2000' /></i>"
      "<i id=\"I3\" lnid=\"1\" fn=\"ZOE\"><birth pid='1' y='2010' /></i>"
      "<i id=\"I4\" lnid=\"0\" fn=\"OLDDEAD\"><birth pid='1' y='2001' /><death pid='0' y='2020' /></i>"
      "</indivs></gedcom>";
  ASSERT_GT(GedcomId(alice.Post("/uploadgedcom/uploadfile.asp", Gzip(summary))), 0);

  const struct {
    const char* page;
    std::string body;
    const char* count;  // of the row counting DUPONT, when it has one
  } searches[] = {
      {"/worldsearch/searchgenealogists.asp", GenealogistSearch("Dupont"), "2"},
      {"/worldsearch/searchgenealogists.asp", GenealogistSearch("Dupont", 1990, 2030), "1"},
      {"/worldsearch/searchgenealogists.asp", GenealogistSearch("Vivantname"), ""},
      {"/worldsearch/searchindividuals.asp",
       "<getrows page='1'><params lastname=\"Dupont\" accountid='1' minyear='0' maxyear='10000'/></getrows>", ""},
      {"/worldsearch/searchindividuals.asp",
       "<getrows page='1'><params lastname=\"Vivantname\" accountid='1' minyear='0' maxyear='10000'/></getrows>", ""},
      {"/advancedsearch/searchlocations.asp",
       "<getrows page='1'><params lastname=\"Dupont\" firstname=\"\" minyear='0' maxyear='10000' location=\"\" "
       "nbindividuals='0'/></getrows>", "2"},
      {"/advancedsearch/searchlocations.asp",
       "<getrows page='1'><params lastname=\"Dupont\" firstname=\"LIV\" minyear='1990' maxyear='2030' location=\"\" "
       "nbindividuals='0'/></getrows>", ""},
      {"/advancedsearch/searchindividuals.asp",
       "<getrows page='1'><params lastname=\"Dupont\" firstname=\"\" minyear='0' maxyear='10000' location=\"\"/></getrows>", ""},
      {"/advancedsearch/searchindividuals.asp",
       "<getrows page='1'><params lastname=\"Dupont\" firstname=\"\" minyear='0' maxyear='10000' "
       "location=\"LIVINGTOWN\"/></getrows>", ""},
  };
  std::set<std::string> shownIds;
  for (const auto& search : searches) {
    Xml reply(bob.Post(search.page, search.body));
    ASSERT_TRUE(reply.ok) << search.page;
    // No living person's name, town or birth year may appear anywhere in a reply body.
    for (const char* secret : {"LIVING", "VIVANT", "ZOE", "2000", "2010"}) {
      EXPECT_EQ(reply.body.find(secret), std::string::npos) << search.page << " " << search.body << ": " << reply.body;
    }
    for (pugi::xml_node row : reply.rows().children("row")) {
      if (row.attribute("individualid")) shownIds.insert(row.attribute("individualid").value());
      for (const char* count : {"lastnamecount", "nbindividuals"}) {
        if (row.attribute(count)) {
          EXPECT_STREQ(row.attribute(count).value(), search.count) << search.body;
        }
      }
    }
  }
  EXPECT_EQ(shownIds.size(), 2u);  // JEAN and OLDDEAD
  // The news page names DUPONT but never a name held only by living people.
  const std::string news = bob.Get("/web/news.asp").body;
  EXPECT_EQ(news.find("VIVANTNAME"), std::string::npos);
  EXPECT_NE(news.find("DUPONT"), std::string::npos);

  // Identifiers are handed out in sequence: guessing every one of them, for
  // every addressee, reaches only the individuals the searches show; the
  // others (hidden, another's, none at all) get one and the same answer.
  const std::string nobody = Xml(bob.Post("/question/askgedcomquestion.asp",
                                          "<params dstid='1' type='0' individualid='999999'/>")).body;
  EXPECT_NE(nobody.find("code=\"1002\""), std::string::npos) << nobody;
  std::set<std::string> reached;
  // Ids 0 to 19 are tried against addressee 1 (alice, the owner) and against 3 and 4, which are
  // not accounts in this test.
  for (int id = 0; id < 20; ++id) {
    for (int addressee : {1, 3, 4}) {
      const HttpReply asked = bob.Post("/question/askgedcomquestion.asp",
                                       "<params dstid='" + std::to_string(addressee) + "' type='0' individualid='" +
                                           std::to_string(id) + "'/>");
      if (Xml(asked).error() == 0) {
        reached.insert(std::to_string(id));
      } else {
        EXPECT_EQ(asked.body, nobody) << id << " to " << addressee;
      }
    }
  }
  // The ids reached must be exactly the two the searches showed.
  EXPECT_EQ(reached, shownIds);
  // The requests that went through name only those two.
  for (TestClient* client : {&alice, &bob}) {
    const std::string list = client->Post("/question/getquestions.asp", "").body;
    EXPECT_EQ(list.find("LIVING"), std::string::npos) << list;
    EXPECT_EQ(list.find("ZOE"), std::string::npos) << list;
    EXPECT_NE(list.find("JEAN DUPONT"), std::string::npos) << list;
  }
}

// Spellings of one surname that share a sound code are found together with
// variants='1', each row with the spelling it was found through; without it
// only the spelling searched. Living people stay hidden and uncounted under
// every spelling, and pages run across the spellings.
TEST_P(ServerHttp, SpellingVariantsAreFoundTogetherAndHideTheLiving) {
  struct Person {
    const char* lastName;
    const char* firstNames;
    int birth;
  };
  const struct {
    const char* login;
    std::vector<Person> people;
  } owners[] = {
      {"alice", {{"SCHMIDT", "ANNA", 1850}, {"SCHMIDT", "BERTA", 1860}, {"SCHMIDT", "CARL", 1870},
                 {"SCHMITT", "LIVINGCHILD", 2010}, {"SCHNEIDER", "OTTO", 1850}}},
      {"bob", {{"SCHMITT", "DORA", 1800}, {"SCHMITT", "EMIL", 1900}}},
      {"carol", {{"SCHMID", "FRANZ", 1880}}},
      {"dave", {{"SMITH", "GRACE", 1700}, {"SMITH", "HENRY", 1710}, {"SMITH", "IRIS", 1720}, {"SMITH", "JACK", 1730}}},
      {"erin", {{"SCHMITT", "LIVINGBABY", 2005}}},
  };
  for (const auto& owner : owners) AddUser(owner.login);
  Start();  // pages of 3 rows
  for (const auto& owner : owners) {
    std::string names, individuals;
    std::vector<std::string> seen;
    // Each new last name gets the next lnid, in the order first seen, and every birth is in PARIS.
    for (size_t k = 0; k < owner.people.size(); ++k) {
      const Person& p = owner.people[k];
      auto at = std::find(seen.begin(), seen.end(), p.lastName);
      if (at == seen.end()) {
        names += "<ln id=\"" + std::to_string(seen.size()) + "\" txt=\"" + p.lastName + "\" />";
        at = seen.insert(seen.end(), p.lastName);
      }
      individuals += "<i id=\"I" + std::to_string(k) + "\" lnid=\"" + std::to_string(at - seen.begin()) + "\" fn=\"" +
                     p.firstNames + "\"><birth pid='1' y='" + std::to_string(p.birth) + "' /></i>";
    }
    TestClient client = LoggedIn(owner.login);
    ASSERT_GT(GedcomId(client.Post("/uploadgedcom/uploadfile.asp",
                                   Gzip("<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"0\"><lnames>" +
                                        names + "</lnames><places><p id=\"0\" txt=\"-\" /><p id=\"1\" txt=\"PARIS\" />"
                                        "</places><indivs>" + individuals + "</indivs></gedcom>"))),
              0);
  }
  TestClient reader = LoggedIn("carol");

  // Every page of a search: its rows as "LOGIN SPELLING COUNT" (genealogists)
  // or "SPELLING FIRSTNAMES" (individuals) or "PLACE COUNT" (places).
  auto allRows = [&](const char* page, const std::string& params, int* pageCount = nullptr) {
    std::vector<std::string> rows;
    for (int n = 1;; ++n) {
      Xml reply(reader.Post(page, "<getrows page='" + std::to_string(n) + "'><params " + params + "/></getrows>"));
      EXPECT_TRUE(reply.ok) << reply.body;
      // erin's only person is living, so her login must never appear. SCHNEIDER must never join
      // the variants found.
      for (const char* secret : {"LIVING", "2005", "2010", "erin", "SCHNEIDER"}) {
        EXPECT_EQ(reply.body.find(secret), std::string::npos) << params << ": " << reply.body;
      }
      for (pugi::xml_node row : reply.rows().children("row")) {
        if (row.attribute("lastnamecount")) {
          rows.push_back(std::string(row.attribute("login").value()) + " " + row.attribute("lastname").value() + " " +
                         row.attribute("lastnamecount").value());
        } else if (row.attribute("nbindividuals")) {
          rows.push_back(std::string(row.attribute("location").value()) + " " +
                         row.attribute("nbindividuals").value());
        } else {
          rows.push_back(std::string(row.attribute("lastname").value()) + " " + row.attribute("firstname").value());
        }
      }
      const int count = reply.rows().attribute("pagecount").as_int();
      if (pageCount) *pageCount = count;
      if (n >= count) break;
    }
    return rows;
  };
  using Rows = std::vector<std::string>;
  const char* genealogists = "/worldsearch/searchgenealogists.asp";
  int pages = 0;
  // Without variants, or with variants set to 0, only the SCHMIDT spelling is counted.
  EXPECT_EQ(allRows(genealogists, "lastname=\"Schmidt\" minyear='0' maxyear='10000'"), Rows{"alice SCHMIDT 3"});
  EXPECT_EQ(allRows(genealogists, "lastname=\"Schmidt\" minyear='0' maxyear='10000' variants='0'"),
            Rows{"alice SCHMIDT 3"});
  // With variants, four rows appear, each under its owner's spelling and here in falling count.
  // alice's living SCHMITT is neither shown nor counted.
  EXPECT_EQ(allRows(genealogists, "lastname=\"Schmidt\" minyear='0' maxyear='10000' variants='1'", &pages),
            (Rows{"dave SMITH 4", "alice SCHMIDT 3", "bob SCHMITT 2", "carol SCHMID 1"}));
  // Four rows at three a page make two pages.
  EXPECT_EQ(pages, 2);
  // Any spelling finds the others; years apply to every spelling.
  EXPECT_EQ(allRows(genealogists, "lastname=\"smith\" minyear='1840' maxyear='1890' variants='1'"),
            (Rows{"alice SCHMIDT 3", "carol SCHMID 1"}));
  // 1790-1890 keeps bob's DORA (1800) but not EMIL (1900), so bob counts 1. Likewise, the smith
  // search above with 1840-1890 keeps alice's three births and carol's 1880 only.
  EXPECT_EQ(allRows(genealogists, "lastname=\"Schmitt\" minyear='1790' maxyear='1890' variants='1'"),
            (Rows{"alice SCHMIDT 3", "bob SCHMITT 1", "carol SCHMID 1"}));
  // A name with no letter codes to nothing and finds nothing.
  EXPECT_EQ(allRows(genealogists, "lastname=\"'-\" minyear='0' maxyear='10000' variants='1'"), Rows{});

  // The individuals of one genealogist, found through any spelling.
  Xml found(reader.Post(genealogists, "<getrows page='1'><params lastname=\"Schmitt\" minyear='0' maxyear='10000' "
                                      "variants='1'/></getrows>"));
  // Maps each login to its account id, as returned by a SCHMITT search with variants.
  std::map<std::string, std::string> accountOf;
  for (pugi::xml_node row : found.rows().children("row")) {
    accountOf[row.attribute("login").value()] = row.attribute("accountid").value();
  }
  ASSERT_EQ(accountOf.count("bob"), 1u) << found.body;
  const char* individuals = "/worldsearch/searchindividuals.asp";
  // Searching "Schmid" with variants finds each owner's own spelling. Without variants, it finds
  // nothing in either account, since neither holds a SCHMID.
  for (const auto& [login, expected] : std::vector<std::pair<std::string, Rows>>{
           {"bob", {"SCHMITT DORA", "SCHMITT EMIL"}},
           {"alice", {"SCHMIDT ANNA", "SCHMIDT BERTA", "SCHMIDT CARL"}},
       }) {
    const std::string params = "lastname=\"Schmid\" accountid='" + accountOf[login] + "' minyear='0' maxyear='10000'";
    EXPECT_EQ(allRows(individuals, params + " variants='1'"), expected) << login;
    EXPECT_EQ(allRows(individuals, params), Rows{}) << login;
  }

  // The advanced search: individuals across every genealogist and spelling,
  // paged, and their places counted.
  const std::string advanced = "lastname=\"Schmidt\" firstname=\"\" minyear='0' maxyear='10000' location=\"\"";
  // Ten people are shown, with no living person and no SCHNEIDER. At three a page that makes four
  // pages.
  const Rows everyone = allRows("/advancedsearch/searchindividuals.asp", advanced + " variants='1'", &pages);
  EXPECT_EQ(everyone, (Rows{"SCHMIDT ANNA", "SCHMIDT BERTA", "SCHMIDT CARL", "SCHMITT DORA", "SCHMITT EMIL",
                            "SCHMID FRANZ", "SMITH GRACE", "SMITH HENRY", "SMITH IRIS", "SMITH JACK"}));
  EXPECT_EQ(pages, 4);
  // Without variants, only alice's three SCHMIDTs remain.
  EXPECT_EQ(allRows("/advancedsearch/searchindividuals.asp", advanced).size(), 3u);
  EXPECT_EQ(allRows("/advancedsearch/searchindividuals.asp",
                    "lastname=\"Schmidt\" firstname=\"EMI\" minyear='0' maxyear='10000' location=\"\" variants='1'"),
            Rows{"SCHMITT EMIL"});
  const std::string places = "lastname=\"Schmidt\" firstname=\"\" minyear='0' maxyear='10000' location=\"\" "
                             "nbindividuals='0'";
  // All ten are born in PARIS, which makes one place row of 10, or 3 without variants.
  EXPECT_EQ(allRows("/advancedsearch/searchlocations.asp", places + " variants='1'"), Rows{"PARIS 10"});
  EXPECT_EQ(allRows("/advancedsearch/searchlocations.asp", places), Rows{"PARIS 3"});
  EXPECT_EQ(allRows("/advancedsearch/searchlocations.asp",
                    "lastname=\"Schmidt\" firstname=\"A\" minyear='1700' maxyear='1860' location=\"PAR\" "
                    "nbindividuals='0' variants='1'"),
            Rows{"PARIS 5"});  // ANNA, BERTA, DORA, GRACE, JACK
}

TEST_P(ServerHttp, AnswersWithControlBytesStayDocumentsAndStopsAreClean) {
  AddUser("alice");
  AddUser("bob", "Lyon");
  Start();
  TestClient alice = LoggedIn("alice"), bob = LoggedIn("bob");
  ASSERT_GT(GedcomId(alice.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(0, Person("I1", "JEAN", 1850))))), 0);
  Xml found(bob.Post("/worldsearch/searchindividuals.asp",
                     "<getrows page='1'><params lastname=\"dupont\" accountid='1' minyear='0' maxyear='10000'/></getrows>"));
  const std::string individual = found.rows().child("row").attribute("individualid").value();
  Xml asked(bob.Post("/question/askgedcomquestion.asp", "<params dstid='1' type='0' individualid='" + individual + "'/>"));
  const std::string question = asked.root().attribute("questionid").value();
  ASSERT_FALSE(question.empty()) << asked.body;
  // The client's extract carries what the GEDCOM file held, control bytes too.
  const std::string extract = "<result questionid='" + question + "'><data><![CDATA[0 HEAD\r\n1 NOTE a\x01" "b\tc\x1F" "d\r\n"
                              "0 TRLR\r\n]]></data></result>";
  // The extract holds 0x01 and 0x1F beside a tab. The answer read back has lost both control
  // bytes, kept the tab, and has LF for CR LF through the reader's normalisation.
  EXPECT_EQ(Xml(alice.Post("/question/answergedcomquestion.asp", extract)).error(), 0);
  Xml answer(bob.Post("/question/getgedcomanswer.asp", "<params questionid='" + question + "'/>"));
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(std::string(answer.root().child("gedcomextract").first_child().value()), "0 HEAD\n1 NOTE ab\tcd\n0 TRLR\n");

  // Connections caught mid-header and mid-body by SIGTERM: the server stops
  // cleanly (what they hold outlives the loop that ends them).
  const int header = SendAndHold(server_->Port(), "POST /ping.asp HTTP/1.1\r\nHost: x\r\n");
  const int body = SendAndHold(server_->Port(), UploadHeader(alice.Cookie(), 100000) + "abc");
  // Gives the server time to take in both partial requests before the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // A zero result from Stop is the clean stop the test requires.
  EXPECT_EQ(server_->Stop(SIGTERM), 0) << server_->ErrorOutput();
  close(header);
  close(body);
}

namespace {

// CPU seconds the process has used.
double CpuSeconds(pid_t pid) {
  // The fields are read from after the last ')', so a command name containing spaces or
  // parentheses cannot shift them. The first token there is field 3.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
  }
  // utime and stime are in clock ticks, which sysconf(_SC_CLK_TCK) turns into seconds.
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

TEST_P(ServerHttp, SlowWorkWaitsApartAndAFullQueueIsRefused) {
  AddUser("alice");
  Start({"--slow-queue", "1"});
  TestClient alice = LoggedIn("alice");
  // Sixteen wrong passwords at once: two hash, one waits (more when the
  // first ones are done before the last arrive), the rest are told at once
  // that the server is busy. Pings go on meanwhile.
  std::vector<int> statuses(16);
  std::vector<std::thread> logins;
  for (size_t i = 0; i < statuses.size(); ++i) {
    logins.emplace_back([&, i] {
      const HttpReply reply = TestClient(server_->Port()).Connect("alice", "wrong");
      // Holds the reply's error code when the status is 200 and the HTTP status otherwise, so 2
      // and 503 can be counted side by side. Each thread writes only its own index.
      statuses[i] = reply.status == 200 ? Xml(reply).error() : reply.status;
    });
  }
  std::vector<double> pings;
  // The pings run while the logins are being handled. Their times are recorded under
  // slowest_ping_ms but not checked.
  for (int i = 0; i < 20; ++i) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NE(alice.Post("/ping.asp", "<ping/>").body.find("<ping"), std::string::npos);
    pings.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  for (std::thread& t : logins) t.join();
  EXPECT_GE(std::count(statuses.begin(), statuses.end(), 2), 1);    // wrong password
  EXPECT_GE(std::count(statuses.begin(), statuses.end(), 503), 1);  // busy
  // Every login ends one of those two ways, never with a timeout or another answer.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 2) + std::count(statuses.begin(), statuses.end(), 503), 16);
  std::sort(pings.begin(), pings.end());
  RecordProperty("slowest_ping_ms", std::to_string(pings.back()));
  // Once the storm has passed, logins work again.
  EXPECT_EQ(Xml(TestClient(server_->Port()).Connect("alice", "password-alice")).error(), 0);
}

TEST_P(ServerHttp, OutOfFileDescriptorsTheServerPausesInsteadOfSpinning) {
  AddUser("alice");
  Start({"--read-timeout", "30"});
  TestClient alice = LoggedIn("alice");
  // prlimit lowers the running server's open-file limit to 48, so most of the 80 connections below
  // stay unaccepted in the listen backlog.
  ASSERT_TRUE(RunProgram({"/usr/bin/prlimit", "--pid", std::to_string(server_->Pid()), "--nofile=48:48"}));
  std::vector<int> held;
  for (int i = 0; i < 80; ++i) {
    const int fd = ConnectLoopback(server_->Port());  // the backlog takes them
    if (fd >= 0) held.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // CPU time over one idle second while connections wait that cannot be accepted. Under 0.3
  // seconds shows the server waits rather than spinning.
  const double before = CpuSeconds(server_->Pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double used = CpuSeconds(server_->Pid()) - before;
  EXPECT_LT(used, 0.3) << "CPU seconds used in one second while out of descriptors";
  for (int fd : held) close(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // After the connections close the server accepts again, and it has logged "cannot accept" in the
  // meantime.
  EXPECT_NE(alice.Post("/ping.asp", "<ping/>").body.find("<ping"), std::string::npos);
  EXPECT_NE(server_->ErrorOutput().find("cannot accept"), std::string::npos);
}

TEST_P(ServerHttp, QuotasAreAnsweredWithTheirCodes) {
  AddUser("alice");
  AddUser("bob", "Lyon");
  AddUser("carol", "Lyon");
  AddUser("dave", "Lyon");
  // Limits: 3 individuals per file, 32 bytes per field, 2 files per account, 4 requests received
  // per addressee, and 2 asks per minute.
  const std::vector<std::string> quotas = {"--max-individuals", "3", "--max-field-bytes", "32", "--max-files", "2",
                                           "--max-requests-received", "4", "--asks-per-minute", "2"};
  Start(quotas);
  TestClient alice = LoggedIn("alice");
  auto upload = [&](int id, const std::string& people, const std::string& lastName = "DUPONT") {
    const HttpReply reply = alice.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(id, people, lastName)));
    Xml xml(reply);
    // Error codes come back negated, so one value tells a new id (positive) from an error.
    return xml.error() ? -xml.error() : GedcomId(reply);
  };
  const std::string three = Person("I1", "JEAN", 1850) + Person("I2", "LUC", 1851) + Person("I3", "ANNE", 1852);
  // 23 for a fourth individual. 24 for a 33-byte last name, 40-byte first names or a 40-byte xref,
  // all over 32 bytes. 25 further down for a third file.
  EXPECT_EQ(upload(0, three + Person("I4", "EVE", 1853)), -23);
  EXPECT_EQ(upload(0, three, std::string(33, 'X')), -24);
  EXPECT_EQ(upload(0, Person("I1", std::string(40, 'J'), 1850)), -24);
  EXPECT_EQ(upload(0, Person(std::string(40, 'I'), "JEAN", 1850)), -24);
  const long long first = upload(0, three);
  ASSERT_GT(first, 0);
  ASSERT_GT(upload(0, Person("I9", "PAUL", 1800)), 0);
  EXPECT_EQ(upload(0, Person("I1", "MARC", 1800)), -25);
  EXPECT_EQ(upload(static_cast<int>(first), three), first);  // replacing is not one more file
  std::string stats;
  Admin({"stats"}, "", &stats);
  // Two files holding 3 + 1 individuals: the refused uploads stored nothing.
  EXPECT_NE(stats.find("shared files\t2\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("individuals\t4\n"), std::string::npos) << stats;

  Xml found(alice.Post("/worldsearch/searchindividuals.asp",
                       "<getrows page='1'><params lastname=\"dupont\" accountid='1' minyear='1850' maxyear='1850'/></getrows>"));
  const std::string ask = "<params dstid='1' type='0' individualid='" +
                          std::string(found.rows().child("row").attribute("individualid").value()) + "'/>";
  TestClient bob = LoggedIn("bob"), carol = LoggedIn("carol"), dave = LoggedIn("dave");
  // bob asks twice, and a third ask within the minute gets 1009 with its message. carol's two asks
  // then bring alice to four received, so dave gets 1008.
  EXPECT_EQ(Xml(bob.Post("/question/askgedcomquestion.asp", ask)).error(), 0);
  EXPECT_EQ(Xml(bob.Post("/question/askgedcomquestion.asp", ask)).error(), 0);
  Xml tooFast(bob.Post("/question/askgedcomquestion.asp", ask));
  EXPECT_EQ(tooFast.error(), 1009);
  EXPECT_NE(tooFast.body.find("2 requests in a minute"), std::string::npos) << tooFast.body;
  EXPECT_EQ(Xml(carol.Post("/question/askgedcomquestion.asp", ask)).error(), 0);
  EXPECT_EQ(Xml(carol.Post("/question/askgedcomquestion.asp", ask)).error(), 0);
  EXPECT_EQ(Xml(dave.Post("/question/askgedcomquestion.asp", ask)).error(), 1008);  // Alice holds four
  EXPECT_EQ(Xml(alice.Post("/question/getquestions.asp", "")).rows().select_nodes("row").size(), 4u);

  // Bob's two requests against a quota of two made.
  server_->Stop();
  // Restarts on the same database with a new option list. The quotas above are not repeated, so
  // they no longer apply.
  Start({"--max-requests-made", "2"});
  bob = LoggedIn("bob");
  Xml tooMany(bob.Post("/question/askgedcomquestion.asp", ask));
  // bob already holds two requests, the new limit, so another is refused with 1007 until he
  // deletes one.
  EXPECT_EQ(tooMany.error(), 1007);
  EXPECT_NE(tooMany.body.find("delete some"), std::string::npos) << tooMany.body;
  const std::string question = Xml(bob.Post("/question/getquestions.asp", "")).rows().child("row").attribute("questionid").value();
  EXPECT_EQ(Xml(bob.Post("/question/deletequestion.asp", "<params questionid='" + question + "'/>")).error(), 0);
  EXPECT_EQ(Xml(bob.Post("/question/askgedcomquestion.asp", ask)).error(), 0);
}

// The embedded database has one writer at a time; this case watches its
// upload batches to time the logins and searches against the writing.
class ServerHttpSqlite : public ServerHttp {};
// Runs on the SQLite backend only, since it reads the batches table straight from the database
// file.
INSTANTIATE_TEST_SUITE_P(Storages, ServerHttpSqlite, ::testing::Values(Backend::Sqlite));

// A large summary is stored a short transaction at a time: other accounts
// log in (a write) and search while it is stored, and a search sees the
// earlier summary or the new one whole, never a part of it.
TEST_P(ServerHttpSqlite, LoginsAndSearchesGoOnWhileALargeSummaryIsStored) {
  AddUser("alice");
  AddUser("bob", "Lyon");
  AddUser("carol", "Lyon");
  Start();
  TestClient alice = LoggedIn("alice");
  const long long id = GedcomId(alice.Post(
      "/uploadgedcom/uploadfile.asp",
      Gzip(Summary(0, Person("I1", "JEAN", 1801) + Person("I2", "JEAN", 1802) + Person("I3", "JEAN", 1803)))));
  ASSERT_GT(id, 0);
  // 200000 individuals will replace the three-person file under the same id. About 64 bytes each,
  // so the reserve avoids regrowing the string.
  constexpr int kPeople = 200000;
  std::string people;
  people.reserve(kPeople * 64u);
  for (int i = 0; i < kPeople; ++i) people += Person("I" + std::to_string(i), "LUC", 1700 + i % 200);
  const std::string big = Gzip(Summary(static_cast<int>(id), people), 1);

  std::atomic<bool> storing{true};
  HttpReply stored;
  // The upload runs on its own thread. storing turns false once its reply has arrived.
  std::thread upload([&] {
    stored = alice.Post("/uploadgedcom/uploadfile.asp", big);
    storing = false;
  });
  // From when its rows are being written.
  {
    // Polls every 2 ms for a batch in state 0, so the other clients start only once the rows are
    // being written. It also stops waiting if the upload has already finished.
    kt::server::SqliteConnection watch((dir_ / "kintrail.db").string());
    auto writing = watch.Prepare("SELECT COUNT(*) FROM batches WHERE state = 0");
    for (;;) {
      writing.Reset();
      writing.Step();
      if (writing.Int(0) > 0 || !storing) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::mutex mutex;
  std::vector<std::string> failures;
  std::set<std::string> counts;
  std::atomic<int> loginsWhileStoring{0};
  // Each pass logs in afresh, then searches DUPONT. during records whether the upload was still
  // running when the login returned. Shared results are updated under the mutex.
  auto others = [&](const std::string& login) {
    while (storing) {
      TestClient client(server_->Port());
      const HttpReply reply = client.Connect(login, "password-" + login);
      const bool during = storing;
      Xml found(client.Post("/worldsearch/searchgenealogists.asp", GenealogistSearch("DUPONT")));
      std::lock_guard lock(mutex);
      // A login counts as failed when it gets an error or no session cookie.
      if (Xml(reply).error() != 0 || client.Cookie().empty()) {
        failures.push_back(login + ": " + reply.body.substr(0, 200));
      } else if (during) {
        ++loginsWhileStoring;
      }
      // The DUPONT count each search saw. Only 3 or 200000 may appear, never a count in between.
      counts.insert(found.rows().child("row").attribute("lastnamecount").value());
    }
  };
  std::thread bob(others, "bob"), carol(others, "carol");
  upload.join();
  bob.join();
  carol.join();

  EXPECT_EQ(GedcomId(stored), id) << stored.body;
  EXPECT_TRUE(failures.empty()) << failures.front();
  // A login waiting for one long transaction ends with it, one a thread at
  // most; more mean logins were written between the upload's transactions.
  EXPECT_GE(loginsWhileStoring.load(), 3);
  for (const std::string& count : counts) EXPECT_TRUE(count == "3" || count == "200000") << count;
  // After the upload, the whole new summary is visible.
  EXPECT_EQ(Xml(alice.Post("/worldsearch/searchgenealogists.asp", GenealogistSearch("DUPONT")))
                .rows().child("row").attribute("lastnamecount").value(), std::string("200000"));
}
