#include "storage_migration.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "postgres_storage.h"
#include "sqlite_connection.h"
#include "sqlite_storage.h"

namespace kt::server {
namespace {

// How a column is read from SQLite and written to COPY.
enum class Kind { Int, Real, Text, Blob };

struct Column {
  const char* name;
  Kind kind;
};

struct Table {
  const char* name;
  const char* key;  // the column rows are matched by
  std::vector<Column> columns;
};

// In an order that keeps every reference valid.
const std::vector<Table>& Tables() {
  using K = Kind;
  static const std::vector<Table> tables = {
      {"settings", "name", {{"name", K::Text}, {"value", K::Text}}},
      {"accounts", "id",
       {{"id", K::Int}, {"login", K::Text}, {"password_hash", K::Text}, {"town", K::Text}, {"country", K::Text},
        {"latitude", K::Real}, {"longitude", K::Real}, {"created", K::Int}}},
      {"sessions", "token_digest",
       {{"token_digest", K::Text}, {"account_id", K::Int}, {"client_version", K::Int}, {"created", K::Int},
        {"last_seen", K::Int}}},
      {"gedcoms", "id", {{"id", K::Int}, {"account_id", K::Int}, {"uploaded", K::Int}, {"individual_count", K::Int}}},
      {"places", "id", {{"id", K::Int}, {"text", K::Text}, {"key", K::Text}}},
      {"individuals", "id",
       {{"id", K::Int}, {"gedcom_id", K::Int}, {"account_id", K::Int}, {"xref", K::Text}, {"last_name", K::Text},
        {"last_name_key", K::Text}, {"first_names", K::Text}, {"first_names_key", K::Text}, {"birth_year", K::Int},
        {"birth_place_id", K::Int}, {"death_year", K::Int}, {"death_place_id", K::Int}}},
      {"questions", "id",
       {{"id", K::Int}, {"asker_id", K::Int}, {"addressee_id", K::Int}, {"gedcom_id", K::Int}, {"xref", K::Text},
        {"full_name", K::Text}, {"type", K::Int}, {"status", K::Int}, {"posted", K::Int}, {"read", K::Int},
        {"answered", K::Int}, {"extract", K::Blob}}},
      {"towns", "id",
       {{"id", K::Int}, {"name", K::Text}, {"name_key", K::Text}, {"ascii_key", K::Text}, {"country", K::Text},
        {"latitude", K::Real}, {"longitude", K::Real}, {"population", K::Int}}},
  };
  return tables;
}

std::string ColumnList(const Table& t, const char* prefix = "") {
  std::string list;
  for (const Column& c : t.columns) list += (list.empty() ? "" : ", ") + std::string(prefix) + c.name;
  return list;
}

void AddField(CopyRows& rows, SqliteStatement& s, int column, Kind kind) {
  if (s.IsNull(column)) {
    rows.Null();
    return;
  }
  switch (kind) {
    case Kind::Int: rows.Int(s.Int(column)); break;
    case Kind::Real: rows.Real(s.Double(column)); break;
    case Kind::Text: rows.Text(s.Text(column)); break;
    case Kind::Blob: {
      static const char* const kHex = "0123456789abcdef";
      const std::string bytes = s.Text(column);
      std::string hex = "\\x";
      hex.reserve(2 + bytes.size() * 2);
      for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
      }
      rows.Text(hex);
      break;
    }
  }
}

// Copies one table into a staging table, then into its place: new rows
// added, rows already there (a second run) brought up to date. Returns the
// rows read from SQLite.
int64_t CopyTable(SqliteConnection& from, PgConnection& to, const Table& t) {
  const std::string staging = std::string("migrating_") + t.name;
  // With the defaults, for the columns SQLite has no counterpart of.
  to.Execute("CREATE TEMP TABLE " + staging + " (LIKE " + t.name + " INCLUDING DEFAULTS) ON COMMIT DROP");
  to.BeginCopy("COPY " + staging + "(" + ColumnList(t) + ") FROM STDIN");
  auto s = from.Prepare("SELECT " + ColumnList(t) + " FROM " + t.name);
  CopyRows rows;
  int64_t read = 0;
  while (s.Step()) {
    for (size_t i = 0; i < t.columns.size(); ++i) AddField(rows, s, static_cast<int>(i), t.columns[i].kind);
    rows.EndRow();
    ++read;
    if (rows.Size() >= (1u << 20)) {
      to.PutCopy(rows.Data());
      rows.Clear();
    }
  }
  to.PutCopy(rows.Data());
  to.EndCopy();

  std::string updates;
  for (const Column& c : t.columns) {
    if (std::string(c.name) == t.key) continue;
    updates += (updates.empty() ? "" : ", ") + std::string(c.name) + " = excluded." + c.name;
  }
  if (std::string(t.name) == "individuals") {
    // A file replaced since the last run has new individuals: the old go.
    to.Execute("DELETE FROM individuals i WHERE i.gedcom_id IN (SELECT id FROM migrating_gedcoms) AND NOT EXISTS "
               "(SELECT 1 FROM migrating_individuals m WHERE m.id = i.id)");
  }
  to.Execute("INSERT INTO " + std::string(t.name) + "(" + ColumnList(t) + ") SELECT " +
             ColumnList(t) + " FROM " + staging + " ON CONFLICT (" + t.key + ") DO UPDATE SET " + updates);
  return read;
}

}  // namespace

void MigrateSqliteToPostgres(const std::string& sqlitePath, const std::string& conninfo, std::ostream& out) {
  if (!std::filesystem::exists(sqlitePath)) throw std::runtime_error("no SQLite database at " + sqlitePath);
  { SqliteStorage bringForward(sqlitePath); }
  { PostgresStorage bringForward(conninfo, 1); }
  SqliteConnection from(sqlitePath);
  PgConnection to(conninfo);
  // One read transaction: the copy is of one moment of the source.
  from.Execute("BEGIN");
  PgTransaction transaction(to);
  // One migration at a time, and no schema change meanwhile.
  to.Execute("SELECT pg_advisory_xact_lock(0, 0)");
  for (const Table& t : Tables()) {
    const int64_t read = CopyTable(from, to, t);
    // Every row read is in its table now, by its key.
    const std::string staging = std::string("migrating_") + t.name;
    const int64_t found = to.Query("SELECT COUNT(*) FROM " + std::string(t.name) + " d JOIN " + staging +
                                   " m ON m." + t.key + " = d." + t.key)
                              .Int(0, 0);
    const int64_t total = to.Query("SELECT COUNT(*) FROM " + std::string(t.name)).Int(0, 0);
    if (found != read) {
      throw std::runtime_error(std::string(t.name) + ": " + std::to_string(read) + " rows read but " +
                               std::to_string(found) + " found after copying; nothing was changed");
    }
    out << t.name << ": " << read << " copied, " << total << " in PostgreSQL\n";
    // Identifiers go on after the largest ever given, deleted ones included.
    if (std::string(t.key) == "id") {
      auto seq = from.Prepare("SELECT seq FROM sqlite_sequence WHERE name = ?1");
      seq.Bind(1, std::string_view(t.name));
      const int64_t used = seq.Step() ? seq.Int(0) : 0;
      PgParams p;
      to.Query("SELECT setval(pg_get_serial_sequence('" + std::string(t.name) + "', 'id'), GREATEST(" + p.Add(used) +
                   ", (SELECT COALESCE(MAX(id), 0) FROM " + t.name +
                   "), nextval(pg_get_serial_sequence('" + t.name + "', 'id')) - 1, 1))",
               p);
    }
  }
  to.Execute(kIndividualRangesSql);
  // The surname counts of every account, made afresh under today's cut-off
  // (a search with an earlier one counts the individuals instead).
  const auto year = to.Query("SELECT EXTRACT(YEAR FROM now())::integer").Int(0, 0);
  RefreshAccountNameCounts(to, std::nullopt, static_cast<int>(year) - 100);
  FillSurnameCodes(to);
  transaction.Commit();
  from.Execute("COMMIT");
}

}  // namespace kt::server
