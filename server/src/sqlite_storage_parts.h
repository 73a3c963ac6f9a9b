#pragma once
// What the parts of SqliteStorage share: borrowed connections, the count
// tables' fills (owned by the summaries' part) and the searches' filters.
#include <optional>
#include <string>

#include "sqlite_connection.h"
#include "sqlite_storage.h"

namespace kt::server {

// A connection taken from the pool for one operation and given back after.
class BorrowedConnection {
public:
  explicit BorrowedConnection(SqliteStorage& storage) : storage_(storage), connection_(storage.Acquire()) {}
  ~BorrowedConnection() { storage_.Release(std::move(connection_)); }
  SqliteConnection& operator*() { return *connection_; }
  SqliteConnection* operator->() { return connection_.get(); }

private:
  SqliteStorage& storage_;
  std::unique_ptr<SqliteConnection> connection_;
};

// The count tables (name_counts, account_name_counts, place_counts) are
// written only through these, in sqlite_summaries.cpp.
// Sums the account's per-file counts into account_name_counts (all accounts
// when `accountWhere` is empty).
void RefreshAccountCounts(SqliteConnection& c, const std::string& accountWhere);
// The statement filling name_counts (place_counts) for the individuals chosen
// by `where`, `cutoff` being the birth year after which an individual
// without death is hidden.
std::string NameCountsFill(const std::string& where, const std::string& cutoff);
std::string PlaceCountsFill(const std::string& where, const std::string& cutoff);

std::optional<int> OptionalYear(const SqliteStatement& s, int column);

}  // namespace kt::server
