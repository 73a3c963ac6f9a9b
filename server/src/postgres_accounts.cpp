// PostgresStorage: accounts, sessions, settings, towns and statistics.
#include "kintrail/wire/name_key.h"
#include "postgres_storage.h"

namespace kt::server {
namespace {

// The column order fixes the indexes ReadAccount reads, id at 0 through created at 7. The trailing
// space lets a WHERE or ORDER BY clause follow directly.
constexpr const char* kAccountColumns =
    "SELECT id, login, password_hash, town, country, latitude, longitude, created FROM accounts ";

// Expects a row selected with kAccountColumns. A NULL latitude or longitude becomes an empty
// optional.
AccountRecord ReadAccount(const PgResult& r, int row) {
  AccountRecord a;
  a.id = r.Int(row, 0);
  a.login = r.Text(row, 1);
  a.passwordHash = r.Text(row, 2);
  a.town = r.Text(row, 3);
  a.country = r.Text(row, 4);
  a.latitude = r.OptionalDouble(row, 5);
  a.longitude = r.OptionalDouble(row, 6);
  a.created = r.Int(row, 7);
  return a;
}

// Rows keep the result's order, so the caller's ORDER BY decides the order of the vector.
std::vector<AccountRecord> ReadAccounts(const PgResult& r) {
  std::vector<AccountRecord> out;
  for (int row = 0; row < r.Rows(); ++row) out.push_back(ReadAccount(r, row));
  return out;
}

}  // namespace

// ---- accounts

std::optional<Id> PostgresStorage::CreateAccount(const AccountRecord& a) {
  PgBorrowed c(*this);
  PgParams p;
  // A login that differs from an existing one only in letter case conflicts on lower(login); DO
  // NOTHING then inserts nothing and RETURNING yields no row. The double precision casts give a
  // NULL coordinate parameter its type.
  const std::string sql =
      "INSERT INTO accounts(login, password_hash, town, country, latitude, longitude, created) VALUES (" +
      p.Add(a.login) + ", " + p.Add(a.passwordHash) + ", " + p.Add(a.town) + ", " + p.Add(a.country) + ", " +
      p.Add(a.latitude) + "::double precision, " + p.Add(a.longitude) + "::double precision, " + p.Add(a.created) +
      ") ON CONFLICT ((lower(login))) DO NOTHING RETURNING id";
  const auto r = c->Query(sql, p);
  // No returned row means the login is taken, which the caller gets as an empty result rather than
  // an exception.
  if (r.Rows() == 0) return std::nullopt;
  return r.Int(0, 0);
}

std::optional<AccountRecord> PostgresStorage::FindAccountByLogin(const std::string& login) {
  // Text that PostgreSQL cannot store can match no stored login, so the answer is given without a
  // query.
  if (!PgStorableText(login)) return std::nullopt;
  PgBorrowed c(*this);
  PgParams p;
  // Compared through lower() on both sides, the same form the uniqueness of CreateAccount uses, so
  // any casing of a login finds it.
  const auto r = c->Query(std::string(kAccountColumns) + "WHERE lower(login) = lower(" + p.Add(login) + "::text COLLATE \"C\")", p);
  if (r.Rows() == 0) return std::nullopt;
  return ReadAccount(r, 0);
}

std::optional<AccountRecord> PostgresStorage::FindAccount(Id id) {
  PgBorrowed c(*this);
  PgParams p;
  const auto r = c->Query(std::string(kAccountColumns) + "WHERE id = " + p.Add(id), p);
  if (r.Rows() == 0) return std::nullopt;
  return ReadAccount(r, 0);
}

std::vector<AccountRecord> PostgresStorage::ListAccounts() {
  PgBorrowed c(*this);
  return ReadAccounts(c->Query(std::string(kAccountColumns) + "ORDER BY id"));
}

std::vector<AccountRecord> PostgresStorage::RecentAccounts(int limit) {
  PgBorrowed c(*this);
  PgParams p;
  // Newest first; id breaks ties between accounts created at the same time, so pages do not shift
  // between calls.
  return ReadAccounts(c->Query(std::string(kAccountColumns) + "ORDER BY created DESC, id DESC LIMIT " + p.Add(limit), p));
}

// ---- sessions

void PostgresStorage::CreateSession(const SessionRecord& s) {
  PgBorrowed c(*this);
  PgParams p;
  // The client version is stored as its integer value, and FindSession casts it back.
  c->Query("INSERT INTO sessions(token_digest, account_id, client_version, created, last_seen) VALUES (" +
               p.Add(s.tokenDigest) + ", " + p.Add(s.accountId) + ", " +
               p.Add(static_cast<int64_t>(s.clientVersion)) + ", " + p.Add(s.created) + ", " + p.Add(s.lastSeen) + ")",
           p);
}

std::optional<SessionRecord> PostgresStorage::FindSession(const std::string& digest) {
  if (!PgStorableText(digest)) return std::nullopt;
  if (auto kept = sessionCache_->Find(digest)) return kept;
  // The ticket is taken before the query and handed back with what is kept.
  const uint64_t ticket = sessionCache_->Ticket();
  PgBorrowed c(*this);
  PgParams p;
  // The settings come in the same round trip: a session's check reads the
  // minimum client version right after (see Setting).
  const auto r = c->Query(
      "SELECT 0, account_id, client_version, created, last_seen, NULL, NULL FROM sessions WHERE token_digest = " +
          p.Add(digest) + " UNION ALL SELECT 1, NULL, NULL, NULL, NULL, name, value FROM settings",
      p);
  // Rows tagged 0 come from sessions and rows tagged 1 from settings; if several session rows came
  // back, the last one read wins.
  std::optional<SessionRecord> found;
  PgSessionCache::Settings settings;
  for (int row = 0; row < r.Rows(); ++row) {
    if (r.Int(row, 0) == 1) {
      // A settings row carries its name and value in columns 5 and 6, with its other columns NULL.
      settings.emplace_back(r.Text(row, 5), r.Text(row, 6));
      continue;
    }
    SessionRecord s;
    s.tokenDigest = digest;
    s.accountId = r.Int(row, 1);
    s.clientVersion = static_cast<ClientVersion>(r.Int(row, 2));
    s.created = r.Int(row, 3);
    s.lastSeen = r.Int(row, 4);
    found = s;
  }
  // The settings are kept even when no session matched, so a Setting call right after needs no
  // query.
  sessionCache_->KeepSettings(ticket, std::move(settings));
  // Only a found session is kept; an unknown digest is looked up in the database again on its next
  // use.
  if (found) sessionCache_->Keep(ticket, *found);
  return found;
}

void PostgresStorage::TouchSession(const std::string& digest, int64_t now) {
  PgBorrowed c(*this);
  PgParams p;
  // Never moves backwards when two processes touch it at once. The time of
  // use is committed without waiting for the disk (the setting is local to
  // this statement's transaction): a request does not wait on a flush for
  // it, and a crash loses at most a few seconds of it.
  const std::string at = p.Add(now);
  c->Query("WITH quiet AS (SELECT set_config('synchronous_commit', 'off', true)) UPDATE sessions SET last_seen = "
           "GREATEST(last_seen, " + at + ") FROM quiet WHERE token_digest = " + p.Add(digest),
           p);
  // The cache is told the new time as well, so a kept session's last use follows the stored one.
  sessionCache_->Touched(digest, now);
}

void PostgresStorage::DeleteSession(const std::string& digest) {
  PgBorrowed c(*this);
  PgParams p;
  // Every process that may keep it forgets it before the answer goes out;
  // one idle for longer is kept by none (an expired one, say).
  sessionCache_->Announced(digest, *c, [&] {
    const auto r = c->Query("DELETE FROM sessions WHERE token_digest = " + p.Add(digest) + " RETURNING last_seen", p);
    // Returns true only when a row was deleted and its last_seen is recent enough for MayBeKept.
    return r.Rows() > 0 && PgSessionCache::MayBeKept(r.Int(0, 0));
  });
}

void PostgresStorage::DeleteSessionsIdleSince(int64_t before) {
  PgBorrowed c(*this);
  PgParams p;
  // The comparison is strict, so a session last seen exactly at `before` stays.
  c->Query("DELETE FROM sessions WHERE last_seen < " + p.Add(before), p);
}

// ---- settings

std::optional<SessionRecord> PostgresStorage::KeptSession(const std::string& digest) {
  // Answers from the cache alone and never queries; empty when the session is not kept.
  return sessionCache_->Find(digest);
}

// The outer optional is empty when no settings are kept. An engaged outer holding an empty inner
// means the settings are kept and `name` is not among them.
std::optional<std::optional<std::string>> PostgresStorage::KeptSetting(const std::string& name) {
  const auto settings = sessionCache_->FindSettings();
  if (!settings) return std::nullopt;
  for (const auto& [n, value] : *settings) {
    if (n == name) return std::optional<std::string>(value);
  }
  return std::optional<std::string>();
}

std::optional<std::string> PostgresStorage::Setting(const std::string& name) {
  auto settings = sessionCache_->FindSettings();
  if (!settings) {
    const uint64_t ticket = sessionCache_->Ticket();
    PgBorrowed c(*this);
    const auto r = c->Query("SELECT name, value FROM settings");
    settings.emplace();
    for (int row = 0; row < r.Rows(); ++row) settings->emplace_back(r.Text(row, 0), r.Text(row, 1));
    // Kept under the ticket taken before the read, as in FindSession.
    sessionCache_->KeepSettings(ticket, *settings);
  }
  for (const auto& [n, value] : *settings) {
    if (n == name) return value;
  }
  return std::nullopt;
}

void PostgresStorage::SetSetting(const std::string& name, const std::string& value) {
  PgBorrowed c(*this);
  PgParams p;
  // Goes through the same announcement as DeleteSession, under the key "settings". The upsert
  // replaces an existing value.
  sessionCache_->Announced("settings", *c, [&] {
    c->Query("INSERT INTO settings(name, value) VALUES (" + p.Add(name) + ", " + p.Add(value) +
                 ") ON CONFLICT (name) DO UPDATE SET value = excluded.value",
             p);
    return true;
  });
}

// ---- towns

int64_t PostgresStorage::TownCount() {
  PgBorrowed c(*this);
  return c->Query("SELECT COUNT(*) FROM towns").Int(0, 0);
}

void PostgresStorage::AddTowns(const std::vector<Town>& towns) {
  PgBorrowed c(*this);
  CopyRows rows;
  for (const Town& t : towns) {
    // The fields follow the COPY column list below, and ascii_key is the ContainsKey of the ASCII
    // name. Rows are built before the transaction, so the lock is held only for the check and the
    // copy.
    rows.Text(t.name).Text(t.nameKey).Text(wire::ContainsKey(t.asciiName)).Text(t.country);
    rows.Real(t.latitude).Real(t.longitude).Int(t.population);
    rows.EndRow();
  }
  PgTransaction transaction(*c);
  // Processes starting together load the gazetteer once: the first to take
  // the lock does, the others find the towns there.
  c->Execute("SELECT pg_advisory_xact_lock(0, 1)");
  // Returning leaves the transaction uncommitted: PgTransaction rolls it back, which also releases
  // the transaction's advisory lock.
  if (c->Query("SELECT EXISTS (SELECT 1 FROM towns)").Bool(0, 0)) return;
  c->CopyIn("COPY towns(name, name_key, ascii_key, country, latitude, longitude, population) FROM STDIN",
            rows.Data());
  transaction.Commit();
}

std::optional<Town> PostgresStorage::FindTown(const std::string& nameKey, const std::string& country) {
  if (!PgStorableText(nameKey) || !PgStorableText(country)) return std::nullopt;
  PgBorrowed c(*this);
  PgParams p;
  const std::string key = p.Add(nameKey);
  // One key is matched against both the name key and the ASCII key; among several towns of the
  // country, the most populous wins.
  const auto r = c->Query(
      "SELECT name, name_key, country, latitude, longitude, population FROM towns WHERE (name_key = " + key +
          " OR ascii_key = " + key + ") AND country = " + p.Add(country) + " ORDER BY population DESC LIMIT 1",
      p);
  if (r.Rows() == 0) return std::nullopt;
  Town t;
  t.name = r.Text(0, 0);
  t.nameKey = r.Text(0, 1);
  t.country = r.Text(0, 2);
  t.latitude = r.Double(0, 3);
  t.longitude = r.Double(0, 4);
  t.population = r.Int(0, 5);
  return t;
}

Statistics PostgresStorage::Stats() {
  PgBorrowed c(*this);
  const auto r = c->Query(
      "SELECT (SELECT COUNT(*) FROM accounts), (SELECT COUNT(*) FROM sessions), (SELECT COUNT(*) FROM gedcoms), "
      "(SELECT COUNT(*) FROM individuals), (SELECT COUNT(*) FROM questions), (SELECT COUNT(*) FROM towns)");
  // Positional, so the values must stay in the order of the subqueries: accounts, sessions,
  // gedcoms, individuals, questions, towns.
  return {r.Int(0, 0), r.Int(0, 1), r.Int(0, 2), r.Int(0, 3), r.Int(0, 4), r.Int(0, 5)};
}

}  // namespace kt::server
