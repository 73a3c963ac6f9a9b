// Written without branches on the data and compiled to vector instructions
// (see CMakeLists.txt): the years are in no order, and a search by years of a
// common surname reads every one of its individuals.
#include "packed_years.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kt::server {
namespace {

int16_t ReadYear(const unsigned char* at) {
  if constexpr (std::endian::native == std::endian::little) {
    int16_t year;
    std::memcpy(&year, at, sizeof year);
    return year;
  } else {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
  }
}

}  // namespace

PeopleCount CountPeople(std::string_view years, const YearRange& range, PrivacyRule privacy) {
  PeopleCount out;
  const bool anyYear = range.IsAll();
  if (!anyYear && range.max < range.min) return out;
  // Years are 16 bits: a bound past them is clamped, which keeps the same
  // individuals, so that the test below works in 32 bits.
  const int low = std::clamp(range.min, INT16_MIN - 1, INT16_MAX + 1);
  const int high = std::clamp(range.max, INT16_MIN - 1, INT16_MAX + 1);
  const auto span = static_cast<uint32_t>(high - low);
  const int all = anyYear ? 1 : 0;
  const int bornAfter = privacy.bornAfter;
  const auto* y = reinterpret_cast<const unsigned char*>(years.data());
  const size_t count = years.size() / kPackedYearsBytes;
  uint32_t n = 0;
  int least = INT_MAX, most = INT_MIN;
  for (size_t k = 0; k < count; ++k) {
    const int birth = ReadYear(y + kPackedYearsBytes * k), death = ReadYear(y + kPackedYearsBytes * k + 2);
    const int hasBirth = birth != 0;
    const int dead = death != kNoDeath;
    const int hasDeathYear = dead & (death != 0);
    const int hidden = hasBirth & (birth > bornAfter) & (dead ^ 1);
    const int bornIn = hasBirth & (static_cast<uint32_t>(birth - low) <= span);
    const int diedIn = hasDeathYear & (static_cast<uint32_t>(death - low) <= span);
    const int kept = (hidden ^ 1) & (all | bornIn | diedIn);
    n += static_cast<uint32_t>(kept);
    // All ones where the year counts, else none; a year that does not count
    // becomes INT_MAX for the minimum and INT_MIN for the maximum.
    const int birthMask = -(kept & hasBirth), deathMask = -(kept & hasDeathYear);
    least = std::min(least, (birth & birthMask) | (INT_MAX & ~birthMask));
    least = std::min(least, (death & deathMask) | (INT_MAX & ~deathMask));
    most = std::max(most, (birth & birthMask) | (INT_MIN & ~birthMask));
    most = std::max(most, (death & deathMask) | (INT_MIN & ~deathMask));
  }
  out.n = n;
  out.minYear = least;
  out.maxYear = most;
  return out;
}

}  // namespace kt::server
