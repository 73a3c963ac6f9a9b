// SqliteStorage: the schema, its migrations and the pool of connections.
#include <ctime>

#include "sqlite_storage_parts.h"

namespace kt::server {
namespace {

// The fills of the count tables as versions 3 to 7 kept them; version 8
// drops those tables, so these serve only databases brought through them.
void RefreshAccountCountsOfVersion7(SqliteConnection& c) {
  c.Execute("DELETE FROM account_name_counts");
  c.Execute(
      "INSERT INTO account_name_counts(last_name_key, account_id, last_name, n, min_birth, min_death, "
      "max_birth, max_death, hidden_min_birth) SELECT last_name_key, account_id, MIN(last_name), SUM(n), "
      "MIN(min_birth), MIN(min_death), MAX(max_birth), MAX(max_death), MIN(hidden_min_birth) FROM name_counts "
      "GROUP BY last_name_key, account_id");
}

const char* const kCutoffOfVersion7 = "CAST(strftime('%Y', 'now') AS INTEGER) - 100";

std::string PlaceCountsFillOfVersion7() {
  const std::string visible = std::string("(birth_year IS NULL OR birth_year <= ") + kCutoffOfVersion7 +
                              " OR death_year IS NOT NULL)";
  return "INSERT INTO place_counts(last_name_key, place_id, gedcom_id, n, min_birth, min_death, max_birth, "
         "max_death, hidden_min_birth) SELECT last_name_key, pid, gedcom_id, SUM(" + visible + "), "
         "MIN(CASE WHEN " + visible + " THEN birth_year END), MIN(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), "
         "MAX(CASE WHEN " + visible + " THEN birth_year END), MAX(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), "
         "MIN(CASE WHEN NOT " + visible + " THEN birth_year END) FROM (SELECT id, last_name_key, gedcom_id, "
         "birth_place_id AS pid, birth_year, death_year FROM individuals WHERE birth_place_id IS NOT NULL "
         "UNION SELECT id, last_name_key, gedcom_id, death_place_id, birth_year, death_year FROM individuals "
         "WHERE death_place_id IS NOT NULL) GROUP BY last_name_key, pid, gedcom_id";
}

std::string NameCountsFillOfVersion7() {
  const std::string visible = std::string("(birth_year IS NULL OR birth_year <= ") + kCutoffOfVersion7 +
                              " OR death_year IS NOT NULL)";
  return "INSERT INTO name_counts(gedcom_id, account_id, last_name_key, last_name, n, min_birth, min_death, "
         "max_birth, max_death, hidden_min_birth) SELECT gedcom_id, MIN(account_id), last_name_key, "
         "MIN(last_name), SUM(" + visible + "), MIN(CASE WHEN " + visible + " THEN birth_year END), "
         "MIN(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), MAX(CASE WHEN " + visible + " THEN birth_year END), "
         "MAX(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), MIN(CASE WHEN NOT " + visible +
         " THEN birth_year END) FROM individuals GROUP BY gedcom_id, last_name_key";
}

// Each entry brings the schema from the version before it to its own.
const char* const kMigrations[] = {
    // 1: accounts, sessions, shared files and their individuals, requests, towns.
    R"sql(
CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE accounts(
  id INTEGER PRIMARY KEY,
  login TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  town TEXT NOT NULL,
  country TEXT NOT NULL,
  latitude REAL,
  longitude REAL,
  created INTEGER NOT NULL);
CREATE TABLE sessions(
  token_digest TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  client_version INTEGER NOT NULL,
  created INTEGER NOT NULL,
  last_seen INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX sessions_last_seen ON sessions(last_seen);
CREATE TABLE gedcoms(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  uploaded INTEGER NOT NULL,
  individual_count INTEGER NOT NULL);
CREATE INDEX gedcoms_account ON gedcoms(account_id);
CREATE TABLE places(id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE, key TEXT NOT NULL);
CREATE TABLE individuals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  gedcom_id INTEGER NOT NULL REFERENCES gedcoms(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL,
  xref TEXT NOT NULL,
  last_name TEXT NOT NULL,
  last_name_key TEXT NOT NULL,
  first_names TEXT NOT NULL,
  first_names_key TEXT NOT NULL,
  birth_year INTEGER,
  birth_place_id INTEGER,
  death_year INTEGER,
  death_place_id INTEGER);
CREATE INDEX individuals_name ON individuals(last_name_key, account_id);
CREATE INDEX individuals_gedcom ON individuals(gedcom_id);
CREATE TABLE questions(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  asker_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  addressee_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  gedcom_id INTEGER,
  xref TEXT NOT NULL,
  full_name TEXT NOT NULL,
  type INTEGER NOT NULL,
  status INTEGER NOT NULL,
  posted INTEGER NOT NULL,
  read INTEGER,
  answered INTEGER,
  extract BLOB);
CREATE INDEX questions_asker ON questions(asker_id);
CREATE INDEX questions_addressee ON questions(addressee_id);
CREATE INDEX questions_gedcom ON questions(gedcom_id);
CREATE TABLE towns(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  ascii_key TEXT NOT NULL,
  country TEXT NOT NULL,
  latitude REAL NOT NULL,
  longitude REAL NOT NULL,
  population INTEGER NOT NULL);
CREATE INDEX towns_name ON towns(name_key, country);
CREATE INDEX towns_ascii ON towns(ascii_key, country);
)sql",
    // 2: the searches by name read only this index, in account order, so a
    // surname shared by a tenth of everyone is counted without the table.
    R"sql(
DROP INDEX individuals_name;
CREATE INDEX individuals_name_years ON individuals(
  last_name_key, account_id, birth_year, death_year, last_name, first_names_key);
)sql",
    // 3: counts of each surname in each file, for the world search without
    // years. Individuals hidden as living when the counts were made are left
    // out; hidden_min_birth tells when one of them may have become visible.
    R"sql(
CREATE TABLE name_counts(
  last_name_key TEXT NOT NULL,
  account_id INTEGER NOT NULL,
  gedcom_id INTEGER NOT NULL REFERENCES gedcoms(id) ON DELETE CASCADE,
  last_name TEXT NOT NULL,
  n INTEGER NOT NULL,
  min_birth INTEGER, min_death INTEGER, max_birth INTEGER, max_death INTEGER,
  hidden_min_birth INTEGER,
  PRIMARY KEY (last_name_key, account_id, gedcom_id)) WITHOUT ROWID;
CREATE INDEX name_counts_gedcom ON name_counts(gedcom_id);
)sql",
    // 4: the same counts summed per account, ordered by count, so that a
    // surname half the genealogists share is answered from one page of them.
    R"sql(
CREATE INDEX name_counts_account ON name_counts(account_id);
CREATE TABLE account_name_counts(
  last_name_key TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  last_name TEXT NOT NULL,
  n INTEGER NOT NULL,
  min_birth INTEGER, min_death INTEGER, max_birth INTEGER, max_death INTEGER,
  hidden_min_birth INTEGER,
  PRIMARY KEY (last_name_key, account_id)) WITHOUT ROWID;
CREATE INDEX account_name_counts_rank ON account_name_counts(last_name_key, n DESC, account_id);
)sql",
    // 5: counts of each surname at each place in each file, for the advanced
    // search's places without a given name or years.
    R"sql(
CREATE TABLE place_counts(
  last_name_key TEXT NOT NULL,
  place_id INTEGER NOT NULL,
  gedcom_id INTEGER NOT NULL REFERENCES gedcoms(id) ON DELETE CASCADE,
  n INTEGER NOT NULL,
  min_birth INTEGER, min_death INTEGER, max_birth INTEGER, max_death INTEGER,
  hidden_min_birth INTEGER,
  PRIMARY KEY (last_name_key, place_id, gedcom_id)) WITHOUT ROWID;
CREATE INDEX place_counts_gedcom ON place_counts(gedcom_id);
)sql",
    // 6: a death without a date (year 0) no longer counts as a year in the
    // kept counts: they are made again below.
    R"sql(
DELETE FROM name_counts;
DELETE FROM account_name_counts;
DELETE FROM place_counts;
)sql",
    // 7: a surname's individuals by birth year and by death year, so that a
    // year range reads only the entries inside it.
    R"sql(
CREATE INDEX individuals_birth ON individuals(last_name_key, birth_year, death_year, account_id, last_name);
CREATE INDEX individuals_death ON individuals(last_name_key, death_year, birth_year, account_id, last_name);
)sql",
    // 8: an upload is written as a batch the searches do not see, a short
    // transaction at a time, and shown in one short transaction that hides
    // the file's previous batch (deleted after, again in short ones). A
    // batch is a range of individual ids reserved for it; the rows derived
    // from it carry its first id. The searches by surname alone read the
    // years and places of its individuals packed per batch, instead of
    // per-row year indexes; the count and years of those shown when it was
    // written answer without years until one left out as living may show.
    R"sql(
CREATE TABLE batches(
  first_id INTEGER PRIMARY KEY,
  last_id INTEGER NOT NULL,
  gedcom_id INTEGER NOT NULL REFERENCES gedcoms(id) ON DELETE CASCADE,
  state INTEGER NOT NULL,
  started INTEGER NOT NULL);
CREATE INDEX batches_gedcom ON batches(gedcom_id);
CREATE INDEX batches_hidden ON batches(state) WHERE state <> 1;
ALTER TABLE gedcoms ADD COLUMN pending INTEGER NOT NULL DEFAULT 0;
INSERT INTO batches(first_id, last_id, gedcom_id, state, started)
  SELECT COALESCE(MIN(i.id), -g.id), COALESCE(MAX(i.id), -g.id - 1), g.id, 1, g.uploaded
  FROM gedcoms g LEFT JOIN individuals i ON i.gedcom_id = g.id GROUP BY g.id;
DROP INDEX individuals_birth;
DROP INDEX individuals_death;
DROP TABLE account_name_counts;
DROP TABLE name_counts;
DROP TABLE place_counts;
CREATE TABLE surname_people(
  last_name_key TEXT NOT NULL,
  batch INTEGER NOT NULL REFERENCES batches(first_id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL,
  last_name TEXT NOT NULL,
  n INTEGER NOT NULL,
  min_year INTEGER,
  max_year INTEGER,
  hidden_min_birth INTEGER,
  people BLOB NOT NULL,
  PRIMARY KEY (last_name_key, batch)) WITHOUT ROWID;
CREATE INDEX surname_people_batch ON surname_people(batch);
)sql",
    // 9: what the searches by surname read, in rows of a few dozen or
    // hundred bytes: per surname and batch, the count and years of those
    // shown when it was written and the years of each individual packed
    // (surname_years), their places packed apart (surname_places); per
    // surname and account, the counts summed over the shown batches
    // (surname_accounts), kept when a batch is shown or hidden. All are
    // filled again from the individuals after this.
    R"sql(
DROP TABLE surname_people;
CREATE TABLE surname_years(
  last_name_key TEXT NOT NULL,
  account_id INTEGER NOT NULL,
  batch INTEGER NOT NULL REFERENCES batches(first_id) ON DELETE CASCADE,
  last_name TEXT NOT NULL,
  n INTEGER NOT NULL,
  min_year INTEGER,
  max_year INTEGER,
  hidden_min_birth INTEGER,
  years BLOB NOT NULL,
  PRIMARY KEY (last_name_key, account_id, batch)) WITHOUT ROWID;
CREATE INDEX surname_years_batch ON surname_years(batch);
CREATE TABLE surname_places(
  last_name_key TEXT NOT NULL,
  batch INTEGER NOT NULL REFERENCES batches(first_id) ON DELETE CASCADE,
  places BLOB NOT NULL,
  PRIMARY KEY (last_name_key, batch)) WITHOUT ROWID;
CREATE INDEX surname_places_batch ON surname_places(batch);
CREATE TABLE surname_accounts(
  last_name_key TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  last_name TEXT NOT NULL,
  n INTEGER NOT NULL,
  min_year INTEGER,
  max_year INTEGER,
  hidden_min_birth INTEGER,
  PRIMARY KEY (last_name_key, account_id)) WITHOUT ROWID;
)sql",
    // 10: the sound codes of every surname key (one row per code and key),
    // from which a search with variants finds the spellings sharing a code
    // with the one searched. Filled from the keys kept after this.
    R"sql(
CREATE TABLE surname_codes(
  code INTEGER NOT NULL,
  last_name_key TEXT NOT NULL,
  PRIMARY KEY (code, last_name_key)) WITHOUT ROWID;
)sql",
};

constexpr int kPoolLimit = 16;

}  // namespace

int SqliteStorage::SchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

SqliteStorage::SqliteStorage(const std::string& path) : path_(path), checkpointer_(path) {
  auto connection = Open();
  Migrate(*connection, SchemaVersion());
  Release(std::move(connection));
}

void SqliteStorage::MigrateTo(const std::string& path, int version) {
  SqliteConnection connection(path);
  connection.Execute("PRAGMA foreign_keys=ON");
  Migrate(connection, version);
}

SqliteStorage::~SqliteStorage() {
  {
    std::lock_guard lock(deletionsMutex_);
    stopping_ = true;
  }
  deletionsChanged_.notify_all();
  if (deleter_.joinable()) deleter_.join();
}

std::unique_ptr<SqliteConnection> SqliteStorage::Open() {
  auto connection = std::make_unique<SqliteConnection>(path_);
  // WAL keeps readers going while one writer commits; synchronous=FULL makes
  // every committed upload survive a power cut, not only a crash.
  connection->Execute("PRAGMA journal_mode=WAL");
  connection->Execute("PRAGMA synchronous=FULL");
  connection->Execute("PRAGMA foreign_keys=ON");
  // Searches read far more than a default page cache holds; the file is
  // mapped so that reads do not copy through system calls.
  connection->Execute("PRAGMA cache_size=-32768");
  connection->Execute("PRAGMA mmap_size=2147483648");
  // The log's pages are moved into the file by a thread of their own: an
  // upload's log then grows to the upload's size, and is cut back to this
  // when it starts over.
  checkpointer_.Attach(*connection);
  connection->Execute("PRAGMA journal_size_limit=67108864");
  return connection;
}

std::unique_ptr<SqliteConnection> SqliteStorage::Acquire() {
  {
    std::lock_guard lock(poolMutex_);
    if (!pool_.empty()) {
      auto connection = std::move(pool_.back());
      pool_.pop_back();
      return connection;
    }
  }
  return Open();
}

void SqliteStorage::Release(std::unique_ptr<SqliteConnection> connection) {
  if (!connection) return;
  std::lock_guard lock(poolMutex_);
  if (pool_.size() < kPoolLimit) pool_.push_back(std::move(connection));
}

void SqliteStorage::Migrate(SqliteConnection& connection, int target) {
  SqliteTransaction transaction(connection);
  auto versionQuery = connection.Prepare("PRAGMA user_version");
  versionQuery.Step();
  const int64_t version = versionQuery.Int(0);
  versionQuery.Reset();
  if (version > SchemaVersion()) {
    throw SqliteError("The database was made by a newer server (schema " + std::to_string(version) +
                          ")",
                      0);
  }
  bool refill = false;
  for (int64_t v = version; v < target; ++v) {
    connection.Execute(kMigrations[v]);
    if (v == 2) connection.Execute(NameCountsFillOfVersion7());
    if (v == 3) RefreshAccountCountsOfVersion7(connection);
    if (v == 4) connection.Execute(PlaceCountsFillOfVersion7());
    if (v == 5) {
      connection.Execute(NameCountsFillOfVersion7());
      RefreshAccountCountsOfVersion7(connection);
      connection.Execute(PlaceCountsFillOfVersion7());
    }
    // The tables derived from the individuals are filled once, in the
    // layout of version 9, when the migration reaches it.
    if (v == 7 || v == 8) refill = true;
    if (refill && v == 8) {
      const std::time_t now = std::time(nullptr);
      std::tm utc{};
      gmtime_r(&now, &utc);
      FillDerivedTables(connection, PrivacyRule{utc.tm_year + 1900 - 100});
    }
    if (v == 9) FillSurnameCodes(connection);
  }
  if (version < target) connection.Execute("PRAGMA user_version=" + std::to_string(target));
  transaction.Commit();
}

}  // namespace kt::server
