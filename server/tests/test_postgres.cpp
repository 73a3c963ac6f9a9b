// What only the PostgreSQL storage has: its bounded pool of connections, and
// how it recovers when the database server drops them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "backends.h"
#include "postgres_storage.h"

using namespace kt::server;
using kt::server::testing::Backend;
namespace fs = std::filesystem;

namespace {

std::string Database(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::create_directories(dir);
  return kt::server::testing::FreshDatabase(Backend::Postgres, dir, name);
}

// The connections open on database `name`, seen from the cluster.
int64_t OpenConnections(const std::string& name) {
  PgConnection admin(kt::server::testing::PostgresUri("postgres"));
  PgParams p;
  return admin.Query("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = " + p.Add(name), p).Int(0, 0);
}

std::string DatabaseName(const std::string& uri) {
  const size_t start = uri.find(":///") + 4;
  return uri.substr(start, uri.find('?') - start);
}

}  // namespace

TEST(ServerPostgres, ThePoolNeverOpensMoreThanItsBound) {
  const std::string uri = Database("pool_bound");
  PostgresStorage storage(uri, 3);
  ASSERT_TRUE(storage.CreateAccount({0, "alice", "h", "Paris", "FR", 1.0, 2.0, 1}));
  std::atomic<int> done{0};
  std::atomic<int64_t> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 30; ++i) {
        // A slow statement keeps each connection busy a while.
        storage.SearchGenealogists({"DUPONT", {}, PrivacyRule{1925}}, 0, 10);
        storage.FindAccountByLogin("alice");
      }
      ++done;
    });
  }
  threads.emplace_back([&] {
    while (done < 12) {
      most = std::max<int64_t>(most, OpenConnections(DatabaseName(uri)));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  for (auto& t : threads) t.join();
  EXPECT_GE(most, 1);
  EXPECT_LE(most, 3);
}

TEST(ServerPostgres, ConnectionsDroppedByTheServerAreReplaced) {
  const std::string uri = Database("pool_recovers");
  PostgresStorage storage(uri, 2);
  ASSERT_TRUE(storage.CreateAccount({0, "alice", "h", "Paris", "FR", 1.0, 2.0, 1}));
  {
    PgConnection admin(kt::server::testing::PostgresUri("postgres"));
    PgParams p;
    admin.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = " +
                    p.Add(DatabaseName(uri)),
                p);
  }
  // The first use of a dropped connection fails; it is not given out again.
  int failures = 0;
  for (int i = 0; i < 4; ++i) {
    try {
      EXPECT_TRUE(storage.FindAccountByLogin("alice"));
    } catch (const PgError&) {
      ++failures;
    }
  }
  EXPECT_LE(failures, 2);
  EXPECT_TRUE(storage.FindAccountByLogin("ALICE"));
  EXPECT_EQ(storage.Stats().accounts, 1);
}

TEST(ServerPostgres, AnUnreachableDatabaseIsAClearError) {
  try {
    PostgresStorage storage("postgresql:///nowhere?host=/nonexistent-folder&connect_timeout=2");
    FAIL() << "opened";
  } catch (const PgError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot connect to PostgreSQL"), std::string::npos) << error.what();
  }
}

TEST(ServerPostgres, TheSchemaIsMadeOnceAndANewerOneIsRefused) {
  const std::string uri = Database("schema_versions");
  {
    PostgresStorage first(uri);
    ASSERT_TRUE(first.CreateAccount({0, "alice", "h", "Paris", "FR", 1.0, 2.0, 1}));
  }
  PostgresStorage again(uri);  // finds the schema there, data kept
  EXPECT_EQ(again.Stats().accounts, 1);
  {
    PgConnection c(uri);
    c.Execute("UPDATE kintrail_schema SET version = 99");
  }
  try {
    PostgresStorage newer(uri);
    FAIL() << "opened a database of a newer schema";
  } catch (const PgError& error) {
    EXPECT_NE(std::string(error.what()).find("newer server (schema 99)"), std::string::npos) << error.what();
  }
}

// A database of the schema before the year indexes were dropped (and before
// files knew their individuals' identifiers) is brought forward with its
// data, and its uploads still work: a replaced or forgotten file's
// individuals go with it.
TEST(ServerPostgres, AnEarlierSchemaLosesTheYearIndexesAndKeepsItsData) {
  const std::string uri = Database("schema_forward");
  Id account = 0;
  {
    PostgresStorage first(uri);
    account = *first.CreateAccount({0, "alice", "h", "Paris", "FR", 1.0, 2.0, 1});
    ASSERT_EQ(first.StoreSummary(account, 0, {{"I1", "DUPONT", "DUPONT", "JEAN", "JEAN", 1700, 1750, "PARIS", ""}}, 1,
                                 PrivacyRule{1925}, 10)
                  .outcome,
              StoreOutcome::Created);
  }
  auto indexes = [&] {
    PgConnection c(uri);
    const auto r = c.Query("SELECT string_agg(indexname, ' ' ORDER BY indexname) FROM pg_indexes WHERE tablename = "
                           "'individuals'");
    return r.Text(0, 0);
  };
  {
    PgConnection c(uri);
    c.Execute(
        "CREATE INDEX individuals_birth ON individuals(last_name_key, birth_year) INCLUDE (death_year, account_id, "
        "last_name); CREATE INDEX individuals_death ON individuals(last_name_key, death_year) INCLUDE (birth_year, "
        "account_id, last_name); CREATE INDEX individuals_gedcom ON individuals(gedcom_id); "
        "UPDATE gedcoms SET first_individual = 1, last_individual = 0; UPDATE kintrail_schema SET version = 4");
  }
  PostgresStorage again(uri);
  EXPECT_EQ(indexes(), "individuals_name individuals_pkey");
  EXPECT_EQ(again.Stats().individuals, 1);
  const auto found = again.SearchGenealogists({"DUPONT", {1690, 1710}, PrivacyRule{1925}}, 0, 10);
  ASSERT_EQ(found.rows.size(), 1u);
  EXPECT_EQ(found.rows[0].count, 1);

  const Id file = again.GedcomIds(account).at(0);
  ASSERT_EQ(again.StoreSummary(account, file, {{"I1", "MARTIN", "MARTIN", "PAUL", "PAUL", 1800, 1850, "", ""}}, 2,
                               PrivacyRule{1925}, 10)
                .outcome,
            StoreOutcome::Replaced);
  EXPECT_EQ(again.Stats().individuals, 1);
  EXPECT_TRUE(again.SearchGenealogists({"DUPONT", {}, PrivacyRule{1925}}, 0, 10).rows.empty());
  again.ForgetGedcomsExcept(account, {});
  EXPECT_EQ(again.Stats().individuals, 0);

  // The ranges need identifiers handed out one at a time: a cache set by
  // hand is put back when a server opens the database.
  auto cache = [&] {
    return PgConnection(uri).Query("SELECT seqcache FROM pg_sequence WHERE seqrelid = 'individuals_id_seq'::regclass")
        .Int(0, 0);
  };
  PgConnection(uri).Execute("ALTER SEQUENCE individuals_id_seq CACHE 20");
  ASSERT_EQ(cache(), 20);
  PostgresStorage reopened(uri);
  EXPECT_EQ(cache(), 1);
}

// Each storage keeps the sessions and settings it read; whatever changes
// them elsewhere reaches it: through another storage at once, by hand in
// SQL within moments, and also after its listening connection was dropped.
TEST(ServerPostgres, KeptSessionsFollowChangesMadeAnywhere) {
  const std::string uri = Database("kept_sessions");
  PostgresStorage a(uri), b(uri);
  const auto account = a.CreateAccount({0, "alice", "h", "Paris", "FR", 1.0, 2.0, 1});
  ASSERT_TRUE(account);
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  // Read a few times, a moment apart, so both keep it once they listen.
  auto keep = [&](const std::string& digest) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(a.FindSession(digest));
      EXPECT_TRUE(b.FindSession(digest));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };
  auto session = [&](const std::string& digest) {
    a.CreateSession({digest, *account, 1, now, now});
    keep(digest);
  };
  auto goneWithin = [](PostgresStorage& s, const std::string& digest, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (s.FindSession(digest) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !s.FindSession(digest);
  };

  session("ended-through-b");
  b.DeleteSession("ended-through-b");
  EXPECT_FALSE(a.FindSession("ended-through-b"));

  EXPECT_EQ(a.Setting("min_client"), std::nullopt);
  b.SetSetting("min_client", "0.2.2.0");
  EXPECT_EQ(a.Setting("min_client"), "0.2.2.0");

  PgConnection byHand(uri);
  session("deleted-by-hand");
  byHand.Execute("DELETE FROM sessions WHERE token_digest = 'deleted-by-hand'");
  EXPECT_TRUE(goneWithin(a, "deleted-by-hand", std::chrono::seconds(2)));
  session("client-changed");
  byHand.Execute("UPDATE sessions SET client_version = 7 WHERE token_digest = 'client-changed'");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (a.FindSession("client-changed")->clientVersion != 7 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(a.FindSession("client-changed")->clientVersion, 7u);

  // The listening connections dropped: nothing kept is trusted until they
  // are back, and then changes arrive as before.
  session("after-the-drop");
  {
    PgConnection admin(kt::server::testing::PostgresUri("postgres"));
    PgParams p;
    admin.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'kintrail-listener' "
                "AND datname = " + p.Add(DatabaseName(uri)),
                p);
  }
  byHand.Execute("DELETE FROM sessions WHERE token_digest = 'after-the-drop'");
  EXPECT_TRUE(goneWithin(a, "after-the-drop", std::chrono::seconds(2)));
  session("after-the-return");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // both listen again
  keep("after-the-return");
  a.DeleteSession("after-the-return");
  EXPECT_FALSE(b.FindSession("after-the-return"));
}

// An account's counts and packed years per surname are made from the
// summary when the file is the account's only one, and recomputed from the
// table otherwise: both ways give the same rows.
TEST(ServerPostgres, AnAccountsOnlyFileGivesTheSameSurnameRowsAsRecounting) {
  const std::string uri = Database("surname_rows");
  PostgresStorage storage(uri);
  const Id alone = *storage.CreateAccount({0, "alone", "h", "Paris", "FR", 1.0, 2.0, 1});
  const Id other = *storage.CreateAccount({0, "other", "h", "Lyon", "FR", 1.0, 2.0, 1});
  const PrivacyRule privacy{1926};
  // Spellings of one key, no years, a death without a year, people hidden
  // as living (born after 1926, no death), a year before 0, no surname.
  const std::vector<SummaryIndividual> summary = {
      {"I1", "Dupont", "DUPONT", "JEAN", "JEAN", 1700, 1750, "PARIS", ""},
      {"I2", "DUPONT", "DUPONT", "LUC", "LUC", std::nullopt, 0, "", ""},
      {"I3", "Dupont", "DUPONT", "ANNE", "ANNE", 1990, std::nullopt, "", "LYON"},
      {"I4", "DUPONT", "DUPONT", "ZOE", "ZOE", 1950, 2001, "", ""},
      {"I5", "Dupond", "DUPOND", "MARC", "MARC", -44, std::nullopt, "ROMA", ""},
      {"I6", "", "", "SANS NOM", "SANS NOM", std::nullopt, std::nullopt, "", ""},
      {"I7", "Martin", "MARTIN", "EVE", "EVE", 1980, std::nullopt, "", ""},
  };
  ASSERT_EQ(storage.StoreSummary(alone, 0, summary, 10, privacy).outcome, StoreOutcome::Created);
  // A first file makes the same summary the account's second: recounted.
  ASSERT_EQ(storage.StoreSummary(other, 0, {{"X1", "Autre", "AUTRE", "", "", 1800, 1850, "", ""}}, 10, privacy).outcome,
            StoreOutcome::Created);
  ASSERT_EQ(storage.StoreSummary(other, 0, summary, 10, privacy).outcome, StoreOutcome::Created);

  PgConnection c(uri);
  auto rows = [&](Id account) {
    PgParams p;
    const std::string a = p.Add(account);
    const auto counts = c.Query(
        "SELECT last_name_key || '|' || last_name || '|' || n || '|' || COALESCE(min_birth::text, '-') || '|' || "
        "COALESCE(min_death::text, '-') || '|' || COALESCE(max_birth::text, '-') || '|' || "
        "COALESCE(max_death::text, '-') || '|' || COALESCE(hidden_min_birth::text, '-') || '|' || cutoff "
        "FROM account_name_counts WHERE account_id = " + a + " AND last_name_key <> 'AUTRE' ORDER BY last_name_key",
        p);
    // The packed years as a sorted list of four-byte pieces: their order is not kept.
    const auto years = c.Query(
        "SELECT y.last_name_key || '|' || y.last_name || '|' || (SELECT string_agg(encode(substr(y.years, k, 4), "
        "'hex'), ',' ORDER BY encode(substr(y.years, k, 4), 'hex')) FROM generate_series(1, length(y.years), 4) k) "
        "FROM account_name_years y WHERE account_id = " + a + " AND last_name_key <> 'AUTRE' "
        "ORDER BY y.last_name_key, y.last_name",
        p);
    std::string out;
    for (int r = 0; r < counts.Rows(); ++r) out += counts.Text(r, 0) + "\n";
    for (int r = 0; r < years.Rows(); ++r) out += years.Text(r, 0) + "\n";
    return out;
  };
  const std::string made = rows(alone);
  EXPECT_EQ(made, rows(other));
  // Spot checks of what both say: DUPONT counts three shown (ANNE is hidden).
  EXPECT_NE(made.find("DUPONT|DUPONT|3|1700|1750|1950|2001|1990|1926\n"), std::string::npos) << made;
  EXPECT_NE(made.find("DUPOND|Dupond|1|-44|-|-44|-|-|1926\n"), std::string::npos) << made;
}
