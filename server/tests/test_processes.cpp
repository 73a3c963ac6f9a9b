// Several server processes on one database, on each storage: one port shared
// through SO_REUSEPORT, a session opened through one process and used
// through another, and uploads of one account racing through both.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>

#include "backends.h"
#include "server_process.h"

using namespace kt::server::testing;
namespace fs = std::filesystem;

namespace {

const std::string kPing = "<ping login=\"alice\"/>";

struct Xml {
  explicit Xml(const HttpReply& reply) { doc.load_buffer(reply.body.data(), reply.body.size()); }
  pugi::xml_node root() const { return doc.document_element(); }
  int error() const { return root().child("error").attribute("code").as_int(0); }
  pugi::xml_document doc;
};

// A summary of `count` people of one surname, each born in 1800.
std::string Summary(long long id, const std::string& lastName, int count) {
  std::string people;
  for (int i = 0; i < count; ++i) {
    people += "<i id=\"I" + std::to_string(i) + "\" lnid=\"0\" fn=\"P" + std::to_string(i) +
              "\"><birth pid='1' y='1800' /></i>";
  }
  return "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"" + std::to_string(id) +
         "\"><lnames><ln id=\"0\" txt=\"" + lastName + "\" /></lnames><places><p id=\"0\" txt=\"-\" />"
         "<p id=\"1\" txt=\"PARIS\" /></places><indivs>" + people + "</indivs></gedcom>";
}

// Individuals of `lastName` in the world search, summed over its rows.
long long Found(TestClient& client, const std::string& lastName) {
  Xml r(client.Post("/worldsearch/searchgenealogists.asp",
                    "<getrows page='1'><params lastname=\"" + lastName + "\" minyear='0' maxyear='10000'/></getrows>"));
  long long n = 0;
  for (pugi::xml_node row : r.root().child("rows").children("row")) n += row.attribute("lastnamecount").as_llong();
  return n;
}

// A loopback port free at the time of asking.
unsigned short FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

class ServerProcesses : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("processes_") + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::current_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    database_ = FreshDatabase(GetParam(), dir_, name);
    ASSERT_EQ(RunServerCommand({"--db", database_, "--gazetteer", TownsFixture(), "user", "add", "alice",
                                "--password-stdin", "--town", "Paris", "--country", "FR"},
                               "password-alice\n"),
              0);
  }

  std::unique_ptr<ServerProcess> Process(const std::string& name, std::vector<std::string> extra = {}) {
    return std::make_unique<ServerProcess>(database_, dir_, name, std::move(extra));
  }

  fs::path dir_;
  std::string database_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Storages, ServerProcesses, ::testing::ValuesIn(kBackends));

TEST_P(ServerProcesses, TwoProcessesShareOnePortAndEitherServes) {
  const std::string listen = "127.0.0.1:" + std::to_string(FreePort());
  auto first = Process("first", {"--listen", listen, "--reuse-port"});
  auto second = Process("second", {"--listen", listen, "--reuse-port"});
  ASSERT_EQ(first->Port(), second->Port());
  // Without the option the port is taken.
  EXPECT_THROW(Process("third", {"--listen", listen}), std::runtime_error);

  TestClient alice(first->Port());
  ASSERT_EQ(Xml(alice.Connect("alice", "password-alice")).error(), 0);
  // Whichever process the kernel picks knows the session; with one of them
  // gone the other serves every request.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(alice.Post("/ping.asp", kPing).body.find("not_connected"), std::string::npos);
  first->Stop();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(alice.Post("/ping.asp", kPing).body.find("not_connected"), std::string::npos);
}

TEST_P(ServerProcesses, ASessionOpenedThroughOneProcessIsUsedAndClosedThroughAnother) {
  auto first = Process("first");
  auto second = Process("second");
  TestClient throughFirst(first->Port());
  ASSERT_EQ(Xml(throughFirst.Connect("alice", "password-alice")).error(), 0);
  TestClient throughSecond(second->Port());
  throughSecond.Cookie() = throughFirst.Cookie();
  EXPECT_EQ(throughSecond.Post("/ping.asp", kPing).body.find("not_connected"), std::string::npos);
  // A file uploaded through one is found through the other.
  ASSERT_GT(Xml(throughSecond.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(0, "DUPONT", 3))))
                .root().attribute("gedcomid").as_llong(),
            0);
  EXPECT_EQ(Found(throughFirst, "Dupont"), 3);
  EXPECT_EQ(Xml(throughSecond.Post("/disconnect.asp", "")).error(), 0);
  EXPECT_EQ(throughFirst.Post("/ping.asp", kPing).body, "<not_connected/>");
}

// Each process keeps the sessions it has checked: one ended or superseded
// through the other process, or by the administration command, is refused
// by both at the very next request.
TEST_P(ServerProcesses, ASessionEndedThroughOneProcessIsRefusedByTheOtherAtOnce) {
  auto first = Process("first");
  auto second = Process("second");
  for (int round = 0; round < 10; ++round) {
    TestClient a(first->Port());
    ASSERT_EQ(Xml(a.Connect("alice", "password-alice")).error(), 0);
    TestClient b(second->Port());
    b.Cookie() = a.Cookie();
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(a.Post("/ping.asp", kPing).body.find("not_connected"), std::string::npos);
      ASSERT_EQ(b.Post("/ping.asp", kPing).body.find("not_connected"), std::string::npos);
    }
    TestClient& ending = round % 2 ? b : a;
    TestClient& other = round % 2 ? a : b;
    EXPECT_EQ(Xml(ending.Post("/disconnect.asp", "")).error(), 0);
    EXPECT_EQ(other.Post("/ping.asp", kPing).body, "<not_connected/>") << "round " << round;
    EXPECT_EQ(ending.Post("/ping.asp", kPing).body, "<not_connected/>") << "round " << round;
  }

  TestClient a(first->Port());
  ASSERT_EQ(Xml(a.Connect("alice", "password-alice")).error(), 0);
  TestClient b(second->Port());
  b.Cookie() = a.Cookie();
  ASSERT_EQ(a.Post("/ping.asp", kPing).body.find("not_connected"), std::string::npos);
  ASSERT_EQ(b.Post("/ping.asp", kPing).body.find("not_connected"), std::string::npos);
  ASSERT_EQ(RunServerCommand({"--db", database_, "--gazetteer", "none", "min-client", "0.2.2.0"}, ""), 0);
  EXPECT_EQ(a.Post("/ping.asp", kPing).body, "<superseded/>");
  EXPECT_EQ(b.Post("/ping.asp", kPing).body, "<superseded/>");
}

// Both processes replace the account's one file at once, many times: each
// time one summary wins whole, and a second new file never passes the quota.
TEST_P(ServerProcesses, RacingUploadsOfOneAccountLeaveOneConsistentState) {
  auto first = Process("first", {"--max-files", "1"});
  auto second = Process("second", {"--max-files", "1"});
  TestClient a(first->Port());
  ASSERT_EQ(Xml(a.Connect("alice", "password-alice")).error(), 0);
  TestClient b(second->Port());
  b.Cookie() = a.Cookie();

  const std::string bigA = Gzip(Summary(0, "ALPHA", 4000)), bigB = Gzip(Summary(0, "BETA", 3000));
  auto upload = [](TestClient& client, const std::string& body) {
    return std::async(std::launch::async, [&client, body] {
      Xml r(client.Post("/uploadgedcom/uploadfile.asp", body));
      return r.error() ? -r.error() : r.root().attribute("gedcomid").as_llong();
    });
  };
  // Two new files at once with room for one.
  auto fromA = upload(a, bigA), fromB = upload(b, bigB);
  const long long idA = fromA.get(), idB = fromB.get();
  EXPECT_TRUE((idA > 0 && idB == -25) || (idB > 0 && idA == -25)) << idA << " " << idB;
  const long long id = std::max(idA, idB);
  const bool alphaWon = idA > 0;
  EXPECT_EQ(Found(a, "Alpha"), alphaWon ? 4000 : 0);
  EXPECT_EQ(Found(b, "Beta"), alphaWon ? 0 : 3000);

  const std::string replaceA = Gzip(Summary(id, "ALPHA", 4000)), replaceB = Gzip(Summary(id, "BETA", 3000));
  for (int round = 0; round < 3; ++round) {
    auto ra = upload(a, replaceA), rb = upload(b, replaceB);
    EXPECT_EQ(ra.get(), id);
    EXPECT_EQ(rb.get(), id);
    const long long alpha = Found(a, "Alpha"), beta = Found(b, "Beta");
    EXPECT_TRUE((alpha == 4000 && beta == 0) || (alpha == 0 && beta == 3000)) << alpha << " " << beta;
  }
}

// Two accounts storing files at the same moment get identifiers from one
// sequence, interleaved: replacing each file removes its own individuals,
// every one of them, and none of the other's.
TEST_P(ServerProcesses, UploadsOfTwoAccountsAtOnceReplaceOnlyTheirOwnIndividuals) {
  ASSERT_EQ(RunServerCommand({"--db", database_, "--gazetteer", TownsFixture(), "user", "add", "bob",
                              "--password-stdin", "--town", "Paris", "--country", "FR"},
                             "password-bob\n"),
            0);
  auto first = Process("first");
  auto second = Process("second");
  TestClient alice(first->Port()), bob(second->Port());
  ASSERT_EQ(Xml(alice.Connect("alice", "password-alice")).error(), 0);
  ASSERT_EQ(Xml(bob.Connect("bob", "password-bob")).error(), 0);
  auto upload = [](TestClient& client, long long id, const std::string& lastName, int count) {
    return std::async(std::launch::async, [&client, id, lastName, count] {
      Xml r(client.Post("/uploadgedcom/uploadfile.asp", Gzip(Summary(id, lastName, count))));
      return r.root().attribute("gedcomid").as_llong();
    });
  };
  long long alphaId = 0, betaId = 0;
  for (int round = 0; round < 4; ++round) {
    auto a = upload(alice, alphaId, "ALPHA", 6000), b = upload(bob, betaId, "BETA", 5000);
    const long long gotA = a.get(), gotB = b.get();
    ASSERT_GT(gotA, 0);
    ASSERT_GT(gotB, 0);
    if (round > 0) {
      EXPECT_EQ(gotA, alphaId);
      EXPECT_EQ(gotB, betaId);
    }
    alphaId = gotA, betaId = gotB;
  }
  EXPECT_EQ(Found(alice, "Alpha"), 6000);
  EXPECT_EQ(Found(bob, "Beta"), 5000);
  // Replaced individuals may be removed just after the reply.
  std::string stats;
  for (int wait = 0; wait < 100; ++wait) {
    stats.clear();
    RunServerCommand({"--db", database_, "--gazetteer", "none", "stats"}, "", &stats);
    if (stats.find("individuals\t11000\n") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(stats.find("individuals\t11000\n"), std::string::npos) << stats;
}
