#pragma once
// What the parts of SqliteStorage share: borrowed connections, the count
// tables' fills (owned by the summaries' part) and the searches' filters.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The tables derived from the individuals (surname_years, place_counts) are
// written only in sqlite_summaries.cpp. Fills them from every shown batch.
void FillDerivedTables(SqliteConnection& c, PrivacyRule privacy);

// Batches not shown (being written, or replaced and being deleted): their
// rows are left out of every search, read in the same transaction.
struct HiddenBatches {
  std::vector<std::pair<Id, Id>> ranges;  // first and last individual id
  // " AND column NOT BETWEEN first AND last" for each range (individual ids).
  std::string IndividualsOutside(const std::string& idColumn) const;
  // " AND column NOT IN (first, ...)" (the batch column of derived rows).
  std::string BatchesOtherThan(const std::string& batchColumn) const;
};
HiddenBatches ReadHiddenBatches(SqliteConnection& c);

// The years of one individual in surname_years: birth (0 for none) and death
// (9999 for none, 0 for a death without a year) as little-endian 16-bit
// integers, four bytes an individual.
inline constexpr int kNoDeath = 9999;
inline void AppendYears(std::string& packed, std::optional<int> birth, std::optional<int> death) {
  const int b = birth.value_or(0), d = death.value_or(kNoDeath);
  packed.push_back(static_cast<char>(b & 0xFF));
  packed.push_back(static_cast<char>((b >> 8) & 0xFF));
  packed.push_back(static_cast<char>(d & 0xFF));
  packed.push_back(static_cast<char>((d >> 8) & 0xFF));
}
inline int PackedYear(const unsigned char* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

std::optional<int> OptionalYear(const SqliteStatement& s, int column);

}  // namespace kt::server
