#pragma once
// The two storages every server test runs on: a SQLite file in the test's
// folder, or a fresh database on the throwaway PostgreSQL cluster that the
// CTest fixture starts (pg_cluster.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace kt::server::testing {

enum class Backend { Sqlite, Postgres };

inline const Backend kBackends[] = {Backend::Sqlite, Backend::Postgres};

// "sqlite" or "postgresql": how CTest names each case's storage.
void PrintTo(Backend backend, std::ostream* out);

// An empty database for the test named `name`, as --db takes it: a file in
// `dir`, or a PostgreSQL database made afresh. Throws, with the reason, when
// the PostgreSQL cluster is not there.
std::string FreshDatabase(Backend backend, const std::filesystem::path& dir, const std::string& name);

// The cluster's URI for database `name` (which must exist).
std::string PostgresUri(const std::string& name);

}  // namespace kt::server::testing
