/*
 * Picks the storage from the database string: a PostgreSQL connection string opens PostgreSQL,
 * anything else is a SQLite file whose parent folders are made first.
 */
#include "storage_factory.h"

#include <filesystem>

#include "postgres_storage.h"
#include "sqlite_storage.h"

namespace kt::server {

bool IsPostgresDatabase(const std::string& database) { return PostgresStorage::IsConnectionString(database); }

std::string SqlitePath(const std::string& database) {
  // The prefix counts only at position 0, so "sqlite:/data/kt.db" gives "/data/kt.db" and other
  // strings pass unchanged.
  return database.rfind("sqlite:", 0) == 0 ? database.substr(7) : database;
}

std::unique_ptr<Storage> OpenStorage(const std::string& database, int maxConnections) {
  if (IsPostgresDatabase(database)) return std::make_unique<PostgresStorage>(database, maxConnections);
  const std::string path = SqlitePath(database);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return std::make_unique<SqliteStorage>(path);
}

}  // namespace kt::server
