// kintrail-server migrate: a populated SQLite database copied into
// PostgreSQL answers every search, session and request as before; a second
// run changes nothing twice and takes what changed since.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "backends.h"
#include "kintrail/wire/name_key.h"
#include "postgres_storage.h"
#include "server_process.h"
#include "sqlite_storage.h"
#include "storage_migration.h"

using namespace kt::server;
using kt::server::testing::Backend;
namespace fs = std::filesystem;

namespace {

// A fixed cut-off, so the stored summaries and most searches below give the same result whatever
// day the test runs.
const PrivacyRule kPrivacy{1925};

// Builds a summary individual whose name keys are the names themselves, so the names passed must
// already be in key form; the death place is left empty.
SummaryIndividual Person(const std::string& xref, const std::string& last, const std::string& first,
                         std::optional<int> birth, const std::string& place, std::optional<int> death = {}) {
  return {xref, last, last, first, first, birth, death, place, ""};
}

// Everything the pages would show of the database, as one text.
std::string Snapshot(Storage& s) {
  std::string out;
  const Statistics st = s.Stats();
  // Counts come first, so a table that lost or gained rows shows up even when no search reaches
  // them.
  out += "stats " + std::to_string(st.accounts) + " " + std::to_string(st.sessions) + " " + std::to_string(st.gedcoms) +
         " " + std::to_string(st.individuals) + " " + std::to_string(st.questions) + " " + std::to_string(st.towns) + "\n";
  for (const auto& a : s.ListAccounts()) {
    // A missing latitude prints as -999, so bob's absent position cannot match any real one.
    out += "account " + std::to_string(a.id) + " " + a.login + " " + a.passwordHash + " " +
           std::to_string(a.latitude.value_or(-999)) + "\n";
  }
  // Today's cut-off too: the one the counts kept per account are made with.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  // Searches counted from the counts kept per account use this cut-off: in 2025 it is 1925.
  const PrivacyRule current{static_cast<int>(std::chrono::year_month_day(today).year()) - 100};
  for (const char* name : {"DUPONT", "MARTIN"}) {
    // The empty range takes every year; 1790 to 1810 goes through the range matching instead.
    for (const YearRange years : {YearRange{}, YearRange{1790, 1810}}) {
      for (const PrivacyRule privacy : {kPrivacy, current}) {
        for (const auto& g : s.SearchGenealogists({name, years, privacy}, 0, 10).rows) {
          out += "genealogist " + g.login + " " + g.lastName + " " + std::to_string(g.count) + " " +
                 std::to_string(g.minYear.value_or(0)) + "-" + std::to_string(g.maxYear.value_or(0)) + "\n";
        }
      }
      for (const auto& i : s.SearchIndividuals({name, std::nullopt, "", std::nullopt, years, kPrivacy}, 0, 10).rows) {
        out += "individual " + std::to_string(i.individualId) + " " + i.firstNames + " " + i.birthPlace + "\n";
      }
      for (const auto& l : s.SearchLocations({name, "", "", 0, years, kPrivacy}, 0, 10).rows) {
        out += "location " + l.place + " " + std::to_string(l.count) + "\n";
      }
      // With variants: the spellings sharing a sound code, each as stored.
      GenealogistQuery variants{name, years, kPrivacy};
      // The name itself comes first; keys sharing its sound codes are appended, and the name is
      // skipped there so it is not listed twice.
      variants.variantKeys = {name};
      for (std::string& key : s.SurnameKeysWithCodes(kt::wire::SurnameCodes(name))) {
        if (key != name) variants.variantKeys.push_back(std::move(key));
      }
      for (const auto& g : s.SearchGenealogists(variants, 0, 10).rows) {
        out += "variant " + g.login + " " + g.lastName + " " + std::to_string(g.count) + "\n";
      }
    }
  }
  for (Id account : {1, 2}) {
    for (const auto& q : s.ListQuestions(account, 1000)) {
      // An unanswered question prints "-"; an answer goes in byte for byte, NULs included, so the
      // snapshots compare its exact bytes.
      out += "question " + std::to_string(q.question.id) + " " + q.question.fullName + " " + q.otherLogin + " " +
             std::to_string(static_cast<int>(q.question.status)) + " " + s.QuestionAnswer(q.question.id).value_or("-") +
             "\n";
    }
  }
  // Present only if the session row was copied with its digest and account id 2.
  if (auto session = s.FindSession("digest-bob")) out += "session " + std::to_string(session->accountId) + "\n";
  out += "setting " + s.Setting("min_client").value_or("-") + "\n";
  if (auto town = s.FindTown("LYON", "FR")) out += "town " + town->name + "\n";
  return out;
}

}  // namespace

// The SQLite file is filled first, then copied twice: once directly and once through the server
// command after changes.
TEST(ServerMigrationToPostgres, CopiesEverythingKeepsIdentifiersAndRerunsSafely) {
  const fs::path dir = fs::current_path() / "migrate";
  // A leftover database from an earlier run would add rows and break the counts checked below.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string sqlitePath = (dir / "kintrail.db").string();
  const std::string uri = kt::server::testing::FreshDatabase(Backend::Postgres, dir, "migration_copy");

  Id dupontFile = 0;
  {
    // The scope ends this storage before the same file is opened again as the source below.
    SqliteStorage s(sqlitePath);
    // Id 0 lets the storage assign one; alice becomes 1 and bob 2, which the questions and the
    // session below rely on.
    s.CreateAccount({0, "alice", "hash-a", "Paris", "FR", 48.85, 2.35, 1});
    s.CreateAccount({0, "bob", "hash-b", "Lyon", "FR", std::nullopt, std::nullopt, 2});
    s.CreateSession({"digest-bob", 2, 42, 3, 4});
    s.SetSetting("min_client", "0.2.1.0");
    s.AddTowns({{"Lyon", "LYON", "Lyon", "FR", 45.75, 4.85, 500000}});
    // I3, born 2000, is hidden from searches by the cut-off but still stored and counted.
    dupontFile = s.StoreSummary(1, 0,
                                {Person("I1", "DUPONT", "JEAN", 1800, "PARIS"), Person("I2", "DUPONT", "ANNE", 1805, "LYON"),
                                 Person("I3", "DUPONT", "LUC", 2000, "PARIS")},
                                10, kPrivacy).gedcomId;
    // A file made and forgotten: its identifier is never given again.
    const Id gone = s.StoreSummary(2, 0, {Person("B1", "MARTIN", "ZOE", 1700, "")}, 11, kPrivacy).gedcomId;
    // An empty list forgets every file of account 2, so ZOE's file is gone before the copy.
    s.ForgetGedcomsExcept(2, {});
    s.StoreSummary(2, 0, {Person("B2", "MARTIN", "EVE", 1795, "NANTES", 1850), Person("B3", "DUPOND", "IVO", 1802, "")},
                   12, kPrivacy);
    EXPECT_GT(gone, dupontFile);
    const auto ref = s.FindIndividual(1);
    ASSERT_TRUE(ref);
    const AskResult asked = s.CreateQuestion({0, 2, 1, ref->gedcomId, ref->xref, ref->fullName, 0, QuestionStatus::Waiting, 20});
    // Answers are bytes: kept exactly, NUL and all.
    ASSERT_TRUE(s.AnswerQuestion(asked.id, std::string("0 HEAD\n\0\x01\xff tail", 15), 30));
  }
  SqliteStorage source(sqlitePath);
  const std::string before = Snapshot(source);

  std::ostringstream log;
  MigrateSqliteToPostgres(sqlitePath, uri, log);
  // Five individuals: I1, I2, I3, B2 and B3. B1 left with the forgotten file.
  EXPECT_NE(log.str().find("individuals: 5 copied, 5 in PostgreSQL"), std::string::npos) << log.str();
  PostgresStorage target(uri);
  // Ids appear in the snapshot, so equality also shows that identifiers were kept.
  EXPECT_EQ(Snapshot(target), before);

  // Again, after the source changed: a file replaced, one more account.
  source.StoreSummary(1, dupontFile, {Person("I9", "DUPONT", "PAUL", 1801, "ROUEN")}, 40, kPrivacy);
  source.CreateAccount({0, "carol", "hash-c", "Nice", "FR", 43.7, 7.27, 5});
  const std::string changed = Snapshot(source);
  // Without a difference, the second run would prove nothing about taking changes.
  ASSERT_NE(changed, before);
  std::string output;
  ASSERT_EQ(kt::server::testing::RunServerCommand({"migrate", "--from", "sqlite:" + sqlitePath, "--to", uri}, "", &output),
            0)
      << output;
  // The report counts all three accounts, not only carol, the one added since.
  EXPECT_NE(output.find("accounts: 3 copied, 3 in PostgreSQL"), std::string::npos) << output;
  EXPECT_EQ(Snapshot(target), changed);

  // New identifiers go on after every one SQLite gave.
  const StoreResult next = target.StoreSummary(1, 0, {Person("I5", "DUPONT", "MAX", 1810, "")}, 50, kPrivacy);
  // SQLite numbered at least three files from dupontFile on (dupontFile, the forgotten one, bob's
  // last), so a new id must pass dupontFile + 2.
  EXPECT_GT(next.gedcomId, dupontFile + 2);
  // The next account number follows the three copied ones.
  EXPECT_EQ(target.CreateAccount({0, "dave", "h", "Paris", "FR", 1.0, 1.0, 6}), 4);
  // A login differing only in case is refused.
  EXPECT_FALSE(target.CreateAccount({0, "ALICE", "h", "Paris", "FR", 1.0, 1.0, 6}));
}

TEST(ServerMigrationToPostgres, RefusesWhatItCannotReadAndChangesNothing) {
  const fs::path dir = fs::current_path() / "migrate_refused";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string uri = kt::server::testing::FreshDatabase(Backend::Postgres, dir, "migration_refused");
  std::string output;
  // A SQLite file that does not exist is refused.
  EXPECT_NE(kt::server::testing::RunServerCommand({"migrate", "--from", "sqlite:" + (dir / "none.db").string(), "--to", uri},
                                                  "", &output),
            0);
  // A source without the sqlite: prefix and a target that is not a database URI are refused.
  EXPECT_NE(kt::server::testing::RunServerCommand({"migrate", "--from", (dir / "none.db").string(), "--to", "elsewhere"},
                                                  "", &output),
            0);
  // A refused run does not create the missing source file.
  EXPECT_FALSE(fs::exists(dir / "none.db"));
  PostgresStorage target(uri);
  // Nothing reached PostgreSQL.
  EXPECT_EQ(target.Stats().accounts, 0);
}
