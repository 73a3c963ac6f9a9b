#pragma once
// The storage the --db option names.
#include <memory>
#include <string>

#include "storage.h"

namespace kt::server {

// "postgresql://..." or "postgres://..." opens PostgreSQL with at most
// `maxConnections` connections; "sqlite:PATH" or a plain path opens (and
// creates, with its folder) a SQLite file.
std::unique_ptr<Storage> OpenStorage(const std::string& database, int maxConnections = 8);
bool IsPostgresDatabase(const std::string& database);
// The SQLite path of "sqlite:PATH" or of a plain path.
std::string SqlitePath(const std::string& database);

}  // namespace kt::server
