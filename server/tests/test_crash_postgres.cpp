// A server on PostgreSQL killed in the middle of storing an upload: the
// database server rolls the upload back, the earlier summary stays whole,
// the account's lock is let go soon, and the restarted server stores the
// next upload of that account.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "backends.h"
#include "postgres_connection.h"
#include "server_process.h"

using namespace kt::server::testing;
namespace fs = std::filesystem;

namespace {

long long GedcomId(const HttpReply& reply) {
  pugi::xml_document doc;
  doc.load_buffer(reply.body.data(), reply.body.size());
  return doc.document_element().attribute("gedcomid").as_llong();
}

// Statements of the database still running, seen from the cluster.
int64_t Running(kt::server::PgConnection& admin, const std::string& database, const std::string& statementStart) {
  kt::server::PgParams p;
  return admin
      .Query("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = " + p.Add(database) +
                 " AND state = 'active' AND query LIKE " + p.Add(statementStart + "%"),
             p)
      .Int(0, 0);
}

// The statement that writes an upload's individuals.
const std::string kCopying = "COPY individuals";

}  // namespace

TEST(ServerCrashPostgres, KilledDuringAnUploadKeepsThePreviousSummaryAndTheAccount) {
  const fs::path dir = fs::current_path() / "crash_postgres";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string db = FreshDatabase(Backend::Postgres, dir, "crash_postgres");
  const std::string database = db.substr(db.find(":///") + 4, db.find('?') - db.find(":///") - 4);
  ASSERT_EQ(RunServerCommand({"--db", db, "--gazetteer", "none", "user", "add", "alice", "--password-stdin",
                              "--town", "Paris", "--country", "FR", "--lat", "48.85", "--lon", "2.35"},
                             "password-alice\n"),
            0);
  kt::server::PgConnection admin(PostgresUri("postgres"));
  long long gedcomId = 0;
  {
    ServerProcess server(db, dir, "first", {"--gazetteer", "none"});
    TestClient alice(server.Port());
    alice.Connect("alice", "password-alice");
    gedcomId = GedcomId(alice.Post("/uploadgedcom/uploadfile.asp", Gzip(DupontSummary(0, 2, "JEAN"))));
    ASSERT_GT(gedcomId, 0);

    // The kill comes while the individuals are being copied into place,
    // inside the transaction that holds the account's lock.
    const std::string big = Gzip(DupontSummary(gedcomId, 1'000'000, "LUC"), 1);
    BackgroundPost upload(alice, "/uploadgedcom/uploadfile.asp", big);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (upload.Running() && std::chrono::steady_clock::now() < deadline &&
           Running(admin, database, kCopying) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.Stop(SIGKILL), -SIGKILL);
    const HttpReply reply = upload.Wait();
    ASSERT_EQ(reply.status, 0) << "the upload finished before the kill: " << reply.body.substr(0, 200);
  }
  // The statement of the killed server stops soon after: its connection is
  // seen gone, and with it the account's lock.
  const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Running(admin, database, kCopying) > 0 && std::chrono::steady_clock::now() < stopBy) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Running(admin, database, kCopying), 0);

  ServerProcess restarted(db, dir, "restarted", {"--gazetteer", "none"});
  TestClient alice(restarted.Port());
  alice.Connect("alice", "password-alice");
  EXPECT_EQ(DupontFirstNames(alice), (std::vector<std::string>{"JEAN", "JEAN"}));
  std::string stats;
  RunServerCommand({"--db", db, "--gazetteer", "none", "stats"}, "", &stats);
  EXPECT_NE(stats.find("individuals\t2\n"), std::string::npos) << stats;

  // The next upload replaces the file.
  EXPECT_EQ(GedcomId(alice.Post("/uploadgedcom/uploadfile.asp", Gzip(DupontSummary(gedcomId, 3, "PAUL")))), gedcomId);
  EXPECT_EQ(DupontFirstNames(alice), (std::vector<std::string>{"PAUL", "PAUL", "PAUL"}));
}
