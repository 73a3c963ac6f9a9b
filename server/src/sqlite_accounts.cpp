// SqliteStorage: accounts, sessions, settings, towns and statistics.
#include <sqlite3.h>

#include "kintrail/wire/name_key.h"
#include "sqlite_storage_parts.h"

namespace kt::server {
namespace {

// Runs a write that only spares later work (a session's time of last use,
// the sweep of idle sessions): while another connection writes (a large
// upload being stored), it is skipped rather than waited for, so pings and
// logins never queue behind an upload for it.
void WriteUnlessBusy(SqliteConnection& c, SqliteStatement& s) {
  // A zero busy timeout makes a write that meets another connection's lock fail at once instead of
  // waiting. The timeout is restored on both paths, including before rethrowing any other error.
  // Masking with 0xFF folds extended codes into their primary code, so SQLITE_BUSY_SNAPSHOT (517)
  // becomes 5, which is SQLITE_BUSY, and is skipped too.
  c.SetBusyTimeout(0);
  try {
    s.Run();
  } catch (const SqliteError& error) {
    c.SetBusyTimeout(kBusyTimeoutMs);
    if ((error.code() & 0xFF) != SQLITE_BUSY) throw;
    return;
  }
  c.SetBusyTimeout(kBusyTimeoutMs);
}

// Column indexes 0 to 7 follow the order of kAccountColumns.
AccountRecord ReadAccount(SqliteStatement& s) {
  AccountRecord a;
  a.id = s.Int(0);
  a.login = s.Text(1);
  a.passwordHash = s.Text(2);
  a.town = s.Text(3);
  a.country = s.Text(4);
  a.latitude = s.OptionalDouble(5);
  a.longitude = s.OptionalDouble(6);
  a.created = s.Int(7);
  return a;
}

// Shared by every account query so that ReadAccount's column indexes stay valid.
constexpr const char* kAccountColumns =
    "id, login, password_hash, town, country, latitude, longitude, created";

}  // namespace

// ---- accounts

std::optional<Id> SqliteStorage::CreateAccount(const AccountRecord& a) {
  // A login that is already taken inserts nothing, so Changes() is 0 and the result is nullopt
  // rather than an exception.
  BorrowedConnection c(*this);
  auto s = c->Prepare(
      "INSERT INTO accounts(login, password_hash, town, country, latitude, longitude, created) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(login) DO NOTHING");
  s.Bind(1, a.login).Bind(2, a.passwordHash).Bind(3, a.town).Bind(4, a.country);
  s.Bind(5, a.latitude).Bind(6, a.longitude).Bind(7, a.created);
  s.Run();
  if (c->Changes() == 0) return std::nullopt;
  return c->LastInsertId();
}

std::optional<AccountRecord> SqliteStorage::FindAccountByLogin(const std::string& login) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE login = ?1");
  s.Bind(1, login);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

std::optional<AccountRecord> SqliteStorage::FindAccount(Id id) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?1");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

std::vector<AccountRecord> SqliteStorage::ListAccounts() {
  BorrowedConnection c(*this);
  auto s = c->Prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts ORDER BY id");
  std::vector<AccountRecord> out;
  while (s.Step()) out.push_back(ReadAccount(s));
  return out;
}

// Returns the newest accounts first; accounts created at the same moment are ordered by descending
// id.
std::vector<AccountRecord> SqliteStorage::RecentAccounts(int limit) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(std::string("SELECT ") + kAccountColumns +
                      " FROM accounts ORDER BY created DESC, id DESC LIMIT ?1");
  s.Bind(1, limit);
  std::vector<AccountRecord> out;
  while (s.Step()) out.push_back(ReadAccount(s));
  return out;
}

// ---- sessions

void SqliteStorage::CreateSession(const SessionRecord& r) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(
      "INSERT INTO sessions(token_digest, account_id, client_version, created, last_seen) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  // The client version is stored as an int64 and cast back to ClientVersion in FindSession.
  s.Bind(1, r.tokenDigest).Bind(2, r.accountId).Bind(3, static_cast<int64_t>(r.clientVersion));
  s.Bind(4, r.created).Bind(5, r.lastSeen);
  s.Run();
}

std::optional<SessionRecord> SqliteStorage::FindSession(const std::string& digest) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(
      "SELECT account_id, client_version, created, last_seen FROM sessions WHERE token_digest = ?1");
  s.Bind(1, digest);
  if (!s.Step()) return std::nullopt;
  SessionRecord r;
  r.tokenDigest = digest;
  r.accountId = s.Int(0);
  r.clientVersion = static_cast<ClientVersion>(s.Int(1));
  r.created = s.Int(2);
  r.lastSeen = s.Int(3);
  return r;
}

void SqliteStorage::TouchSession(const std::string& digest, int64_t now) {
  BorrowedConnection c(*this);
  auto s = c->Prepare("UPDATE sessions SET last_seen = ?2 WHERE token_digest = ?1");
  s.Bind(1, digest).Bind(2, now);
  // Refreshing the last-use time is skipped while another connection writes.
  WriteUnlessBusy(*c, s);
}

void SqliteStorage::DeleteSession(const std::string& digest) {
  BorrowedConnection c(*this);
  auto s = c->Prepare("DELETE FROM sessions WHERE token_digest = ?1");
  s.Bind(1, digest);
  s.Run();
}

void SqliteStorage::DeleteSessionsIdleSince(int64_t before) {
  BorrowedConnection c(*this);
  // The comparison is strict, so a session last seen exactly at the cutoff is kept.
  auto s = c->Prepare("DELETE FROM sessions WHERE last_seen < ?1");
  s.Bind(1, before);
  WriteUnlessBusy(*c, s);
}

// ---- settings

std::optional<std::string> SqliteStorage::Setting(const std::string& name) {
  BorrowedConnection c(*this);
  auto s = c->Prepare("SELECT value FROM settings WHERE name = ?1");
  s.Bind(1, name);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

void SqliteStorage::SetSetting(const std::string& name, const std::string& value) {
  BorrowedConnection c(*this);
  // Inserts the setting, or overwrites its value when the name already exists.
  auto s = c->Prepare(
      "INSERT INTO settings(name, value) VALUES (?1, ?2) "
      "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  s.Bind(1, name).Bind(2, value);
  s.Run();
}

// ---- towns

int64_t SqliteStorage::TownCount() {
  BorrowedConnection c(*this);
  auto s = c->Prepare("SELECT COUNT(*) FROM towns");
  // COUNT(*) always yields one row, so the step result is not checked.
  s.Step();
  return s.Int(0);
}

void SqliteStorage::AddTowns(const std::vector<Town>& towns) {
  BorrowedConnection c(*this);
  // All towns are inserted in one transaction and committed together only after the last one. A
  // single prepared statement is reset and rebound for each town.
  SqliteTransaction transaction(*c);
  auto s = c->Prepare(
      "INSERT INTO towns(name, name_key, ascii_key, country, latitude, longitude, population) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  for (const Town& t : towns) {
    s.Reset();
    // ascii_key is derived here from the ASCII name, while name_key comes ready-made on each Town.
    s.Bind(1, t.name).Bind(2, t.nameKey).Bind(3, wire::ContainsKey(t.asciiName)).Bind(4, t.country);
    s.Bind(5, t.latitude).Bind(6, t.longitude).Bind(7, t.population);
    s.Run();
  }
  transaction.Commit();
}

std::optional<Town> SqliteStorage::FindTown(const std::string& nameKey, const std::string& country) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(
      "SELECT name, name_key, country, latitude, longitude, population FROM towns "
      "WHERE (name_key = ?1 OR ascii_key = ?1) AND country = ?2 ORDER BY population DESC LIMIT 1");
  s.Bind(1, nameKey).Bind(2, country);
  if (!s.Step()) return std::nullopt;
  Town t;
  t.name = s.Text(0);
  t.nameKey = s.Text(1);
  t.country = s.Text(2);
  t.latitude = s.Double(3);
  t.longitude = s.Double(4);
  t.population = s.Int(5);
  return t;
}

// Reads six counts in one row, in the order the Statistics fields take them. Only gedcoms that are
// not pending are counted, and COALESCE turns the sum into 0 when there are none.
Statistics SqliteStorage::Stats() {
  BorrowedConnection c(*this);
  auto s = c->Prepare(
      "SELECT (SELECT COUNT(*) FROM accounts), (SELECT COUNT(*) FROM sessions), "
      "(SELECT COUNT(*) FROM gedcoms WHERE pending = 0), "
      "(SELECT COALESCE(SUM(individual_count), 0) FROM gedcoms WHERE pending = 0), "
      "(SELECT COUNT(*) FROM questions), (SELECT COUNT(*) FROM towns)");
  s.Step();
  return {s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5)};
}

}  // namespace kt::server
