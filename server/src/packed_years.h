#pragma once
// Counting over the packed years of a surname's individuals (four bytes each,
// little-endian: birth year, 0 for none; death year, 9999 for none, 0 for a
// death without a year), the inner loop of the searches by years.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage.h"

namespace kt::server {

inline constexpr size_t kPackedYearsBytes = 4;
inline constexpr int kNoDeath = 9999;

struct PeopleCount {
  int64_t n = 0;
  int minYear = INT_MAX, maxYear = INT_MIN;  // of those counted; INT_MAX / INT_MIN when none has a year
};

// Appends one individual's four bytes to `years`.
inline void AppendPackedYears(std::string& years, std::optional<int> birth, std::optional<int> death) {
  const auto birthBits = static_cast<uint16_t>(birth.value_or(0));
  const auto deathBits = static_cast<uint16_t>(death.value_or(kNoDeath));
  const char bytes[kPackedYearsBytes] = {static_cast<char>(birthBits & 0xFF), static_cast<char>(birthBits >> 8),
                                         static_cast<char>(deathBits & 0xFF), static_cast<char>(deathBits >> 8)};
  years.append(bytes, kPackedYearsBytes);
}

// The individuals shown today (`privacy`) and born or dead in `range` (any
// year when the range is all), and the earliest and latest of their years.
PeopleCount CountPeople(std::string_view years, const YearRange& range, PrivacyRule privacy);

}  // namespace kt::server
