#pragma once
// What the parts of SqliteStorage share: borrowed connections, the count
// tables' fills (owned by the summaries' part) and the searches' filters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packed_years.h"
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

// surname_years, surname_places and surname_accounts, derived from the
// individuals, are written only in sqlite_summaries.cpp. Fills them from every shown batch,
// `privacy` being today's rule.
void FillDerivedTables(SqliteConnection& c, PrivacyRule privacy);
// The sound codes of every surname key in surname_years, in surname_codes.
void FillSurnameCodes(SqliteConnection& c);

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

// One individual in surname_years and surname_places, so that the searches
// by years read only the first: `years` four bytes, little-endian, birth year
// (16 bits, 0 for none) and death year (16 bits, 9999 for none, 0 for a death
// without a year); `places` eight bytes, birth and death place ids (32 bits,
// 0 for none).
inline constexpr size_t kPackedPlacesBytes = 8;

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

inline void AppendPerson(std::string& years, std::string& places, std::optional<int> birth,
                         std::optional<int> death, std::optional<Id> birthPlace, std::optional<Id> deathPlace) {
  auto put = [](std::string& to, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  AppendPackedYears(years, birth, death);
  put(places, static_cast<uint32_t>(birthPlace.value_or(0)), 4);
  put(places, static_cast<uint32_t>(deathPlace.value_or(0)), 4);
}

inline uint32_t ReadPackedU32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// Calls `f(PackedPerson)` for each individual of the packed columns; with
// `places` empty, the places are left 0.
template <class F>
void ForEachPerson(std::string_view years, std::string_view places, F f) {
  const auto* y = reinterpret_cast<const unsigned char*>(years.data());
  const auto* p = reinterpret_cast<const unsigned char*>(places.data());
  const size_t count = years.size() / kPackedYearsBytes;
  const bool withPlaces = !places.empty() && places.size() >= count * kPackedPlacesBytes;
  for (size_t k = 0; k < count; ++k, y += kPackedYearsBytes) {
    PackedPerson person;
    person.birth = static_cast<int16_t>(static_cast<uint16_t>(y[0] | y[1] << 8));
    person.death = static_cast<int16_t>(static_cast<uint16_t>(y[2] | y[3] << 8));
    if (withPlaces) {
      person.birthPlace = ReadPackedU32(p + k * kPackedPlacesBytes);
      person.deathPlace = ReadPackedU32(p + k * kPackedPlacesBytes + 4);
    }
    f(person);
  }
}

std::optional<int> OptionalYear(const SqliteStatement& s, int column);

}  // namespace kt::server
