// A server killed in the middle of storing an upload: at the next start the
// database opens, the earlier summary is whole and nothing of the new one
// shows, though a part of its rows was written.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "server_process.h"
#include "sqlite_connection.h"

using namespace kt::server::testing;
namespace fs = std::filesystem;

TEST(ServerCrash, KilledDuringAnUploadKeepsThePreviousSummary) {
  const fs::path dir = fs::current_path() / "crash";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path db = dir / "kintrail.db";
  ASSERT_EQ(RunServerCommand({"--db", db.string(), "--gazetteer", "none", "user", "add", "alice", "--password-stdin",
                              "--town", "Paris", "--country", "FR", "--lat", "48.85", "--lon", "2.35"},
                             "password-alice\n"),
            0);
  long long gedcomId = 0;
  {
    ServerProcess server(db, {"--gazetteer", "none"});
    TestClient alice(server.Port());
    alice.Connect("alice", "password-alice");
    pugi::xml_document doc;
    const HttpReply first = alice.Post("/uploadgedcom/uploadfile.asp", Gzip(DupontSummary(0, 2, "JEAN")));
    doc.load_buffer(first.body.data(), first.body.size());
    gedcomId = doc.document_element().attribute("gedcomid").as_llong();
    ASSERT_GT(gedcomId, 0) << first.body;

    // A million individuals take seconds to store; the kill comes when a
    // part of them is written, before they are shown.
    const std::string big = Gzip(DupontSummary(gedcomId, 1'000'000, "LUC"), 1);
    BackgroundPost upload(alice, "/uploadgedcom/uploadfile.asp", big);
    kt::server::SqliteConnection watch(db.string());
    auto written = watch.Prepare(
        "SELECT COUNT(*) FROM batches b JOIN individuals i ON i.id BETWEEN b.first_id AND b.last_id WHERE b.state = 0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      written.Reset();
      written.Step();
      if (written.Int(0) > 200000 || !upload.Running() || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    written.Reset();
    EXPECT_EQ(server.Stop(SIGKILL), -SIGKILL);
    const HttpReply reply = upload.Wait();
    ASSERT_EQ(reply.status, 0) << "the upload finished before the kill: " << reply.body.substr(0, 200);
  }
  {
    kt::server::SqliteConnection check(db.string());
    auto integrity = check.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(integrity.Step());
    EXPECT_EQ(integrity.Text(0), "ok");
  }
  ServerProcess restarted(db, {"--gazetteer", "none"});
  TestClient alice(restarted.Port());
  alice.Connect("alice", "password-alice");
  EXPECT_EQ(DupontFirstNames(alice), (std::vector<std::string>{"JEAN", "JEAN"}));
  std::string stats;
  RunServerCommand({"--db", db.string(), "--gazetteer", "none", "stats"}, "", &stats);
  EXPECT_NE(stats.find("individuals\t2\n"), std::string::npos) << stats;
}
