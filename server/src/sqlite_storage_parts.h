#pragma once
// What the parts of SqliteStorage share: borrowed connections, the count
// tables' fills (owned by the summaries' part) and the searches' filters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// surname_people, derived from the individuals, is written only in
// sqlite_summaries.cpp. Fills it from every shown batch, `privacy` being
// today's rule.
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

// One individual in surname_people, twelve bytes, little-endian: birth year
// (16 bits, 0 for none), death year (16 bits, 9999 for none, 0 for a death
// without a year), birth and death place ids (32 bits, 0 for none).
inline constexpr size_t kPackedPersonBytes = 12;
inline constexpr int kNoDeath = 9999;

struct PackedPerson {
  int birth = 0, death = kNoDeath;
  Id birthPlace = 0, deathPlace = 0;
  bool HasBirth() const { return birth != 0; }
  bool Dead() const { return death != kNoDeath; }
  bool HasDeathYear() const { return Dead() && death != 0; }
  // Born or dead, with a year, in the range.
  bool In(const YearRange& years) const {
    return (HasBirth() && birth >= years.min && birth <= years.max) ||
           (HasDeathYear() && death >= years.min && death <= years.max);
  }
  bool Hidden(PrivacyRule privacy) const { return HasBirth() && birth > privacy.bornAfter && !Dead(); }
};

inline void AppendPerson(std::string& packed, std::optional<int> birth, std::optional<int> death,
                         std::optional<Id> birthPlace, std::optional<Id> deathPlace) {
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) packed.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(static_cast<uint16_t>(birth.value_or(0)), 2);
  put(static_cast<uint16_t>(death.value_or(kNoDeath)), 2);
  put(static_cast<uint32_t>(birthPlace.value_or(0)), 4);
  put(static_cast<uint32_t>(deathPlace.value_or(0)), 4);
}

inline PackedPerson ReadPerson(const unsigned char* at) {
  PackedPerson p;
  p.birth = static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
  p.death = static_cast<int16_t>(static_cast<uint16_t>(at[2] | at[3] << 8));
  p.birthPlace = static_cast<uint32_t>(at[4]) | static_cast<uint32_t>(at[5]) << 8 |
                 static_cast<uint32_t>(at[6]) << 16 | static_cast<uint32_t>(at[7]) << 24;
  p.deathPlace = static_cast<uint32_t>(at[8]) | static_cast<uint32_t>(at[9]) << 8 |
                 static_cast<uint32_t>(at[10]) << 16 | static_cast<uint32_t>(at[11]) << 24;
  return p;
}

// Calls `f(PackedPerson)` for each individual of a packed column.
template <class F>
void ForEachPerson(std::string_view packed, F f) {
  const auto* at = reinterpret_cast<const unsigned char*>(packed.data());
  for (size_t n = packed.size() / kPackedPersonBytes; n > 0; --n, at += kPackedPersonBytes) f(ReadPerson(at));
}

std::optional<int> OptionalYear(const SqliteStatement& s, int column);

}  // namespace kt::server
