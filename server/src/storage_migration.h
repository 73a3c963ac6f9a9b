#pragma once
// Copies a SQLite database into PostgreSQL: accounts, sessions, settings,
// shared files and their individuals, places, requests with their answers,
// and towns.
#include <ostream>
#include <string>

namespace kt::server {

// Copies everything from the SQLite file at `sqlitePath` (brought to the
// current schema first) into the PostgreSQL database `conninfo` (created or
// brought forward too), in one transaction. Rows are matched by their keys,
// so a second run updates instead of adding twice; identifiers are kept and
// the sequences go on after them. The rows of each table are counted on both
// sides before the commit: any difference rolls everything back. Writes one
// line a table to `out`; throws with a message on failure.
void MigrateSqliteToPostgres(const std::string& sqlitePath, const std::string& conninfo, std::ostream& out);

}  // namespace kt::server
