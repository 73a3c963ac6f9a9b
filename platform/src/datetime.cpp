/*
 * Converts between the day-count DateTime, local calendar fields, time_t, system_clock time points
 * and DOS packed date-times. Calendar fields are the hub: FromTimeT and FromTimePoint go through
 * localtime_r and FromFields, while ToTimeT and ToTimePoint go through ToFields and mktime, so the
 * local time zone applies both ways. Day numbers come from the civil-date helpers, shifted by
 * kEpochOffset so that 1899-12-30 is day 0.
 */
#include "kintrail/platform/datetime.h"

#include <sys/stat.h>

#include <cmath>
#include <stdexcept>

namespace kt {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts January and February in the previous year, so a leap day falls
  // at that year's end.
  y -= m <= 2;
  // Rounds the era toward negative infinity for negative years, which plain division would not.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: day 0 is 1970-01-01.
constexpr void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// Subtracting this from a day number relative to 1970 puts 1899-12-30 at day 0.
constexpr int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // negative
constexpr double kMillisecondsPerDay = 86400000.0;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Before the epoch the integer part counts days back while the fraction is
// still the time of day: -1.25 is 1899-12-29 06:00.
double Compose(int64_t dayNumber, double timeFraction) {
  // Day -1 with time 0.25 gives -1.25; day 2 with time 0.5 gives 2.5.
  return dayNumber >= 0 ? static_cast<double>(dayNumber) + timeFraction
                        : static_cast<double>(dayNumber) - timeFraction;
}

}  // namespace

bool DateTime::TryFromFields(int year, int month, int day, int hour, int minute, int second,
                             int millisecond, DateTime& out) {
  // Only years 1 to 9999 pass, and a leap second (60) is refused.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    return false;
  // 1900-01-01 gives day number 2.
  const int64_t dayNumber =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
  // 12:00:00.000 gives 0.5.
  const double time =
      ((hour * 60 + minute) * 60 + second) * 1000.0 / kMillisecondsPerDay + millisecond / kMillisecondsPerDay;
  out = DateTime(Compose(dayNumber, time));
  return true;
}

DateTime DateTime::FromFields(int year, int month, int day, int hour, int minute, int second,
                              int millisecond) {
  DateTime value;
  if (!TryFromFields(year, month, day, hour, minute, second, millisecond, value))
    throw std::invalid_argument("invalid date or time");
  return value;
}

DateTime::Fields DateTime::ToFields() const {
  // Truncating toward zero leaves, for a negative value, a fraction whose absolute value is the
  // time of day, the reverse of Compose.
  const double dayPart = std::trunc(days_);
  double fraction = std::fabs(days_ - dayPart);
  auto ms = static_cast<int64_t>(std::llround(fraction * kMillisecondsPerDay));
  int64_t dayNumber = static_cast<int64_t>(dayPart);
  // A fraction within half a millisecond of a full day rounds to 86400000, which would otherwise
  // read as hour 24.
  if (ms >= 86400000) {  // rounding reached the next day
    ms -= 86400000;
    dayNumber += days_ >= 0 ? 1 : -1;
  }
  Fields f{};
  CivilFromDays(dayNumber + kEpochOffset, f.year, f.month, f.day);
  f.millisecond = static_cast<int>(ms % 1000);
  f.second = static_cast<int>(ms / 1000 % 60);
  f.minute = static_cast<int>(ms / 60000 % 60);
  f.hour = static_cast<int>(ms / 3600000);
  return f;
}

DateTime DateTime::FromTimeT(std::time_t t) {
  std::tm local{};
  // Splits t into calendar fields in the local time zone.
  localtime_r(&t, &local);
  return FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec);
}

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point tp) {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<milliseconds>(tp.time_since_epoch());
  // floor rather than truncation keeps the millisecond remainder in 0 to 999 for times before
  // 1970.
  auto seconds = floor<std::chrono::seconds>(sinceEpoch);
  const auto ms = (sinceEpoch - seconds).count();
  const DateTime whole = FromTimeT(static_cast<std::time_t>(seconds.count()));
  // Goes back through the fields so the milliseconds can be added to the whole seconds.
  Fields f = whole.ToFields();
  return FromFields(f.year, f.month, f.day, f.hour, f.minute, f.second, static_cast<int>(ms));
}

DateTime DateTime::Now() { return FromTimePoint(std::chrono::system_clock::now()); }

std::time_t DateTime::ToTimeT() const {
  const Fields f = ToFields();
  std::tm local{};
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  // -1 lets mktime work out whether daylight saving applies.
  local.tm_isdst = -1;
  return mktime(&local);
}

std::chrono::system_clock::time_point DateTime::ToTimePoint() const {
  const Fields f = ToFields();
  // The milliseconds are added back because time_t holds whole seconds.
  return std::chrono::system_clock::from_time_t(ToTimeT()) +
         std::chrono::milliseconds(f.millisecond);
}

int32_t ToDosDateTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  int year = local.tm_year + 1900;
  // Year offset 0, month 1 and day 1 in the upper half, time 0 in the lower.
  if (year < 1980) return (1 << 5 | 1) << 16;  // 1980-01-01 00:00:00
  // The year offset has seven bits, at most 127, so 2107 is the last year held.
  if (year > 2107) year = 2107;
  // Date bits: year - 1980 in 9-15, month in 5-8, day in 0-4; time bits: hour in 11-15, minute in
  // 5-10, seconds / 2 in 0-4.
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return static_cast<int32_t>(date << 16 | time);
}

DateTime DosDateTimeToDateTime(int32_t dos) {
  const auto value = static_cast<uint32_t>(dos);
  const int date = static_cast<int>(value >> 16);
  const int time = static_cast<int>(value & 0xFFFF);
  DateTime result;
  // A packed value that is no real date, such as month 0 or day 0, gives DateTime(0.0), which is
  // 1899-12-30 00:00.
  if (!DateTime::TryFromFields((date >> 9) + 1980, date >> 5 & 0x0F, date & 0x1F, time >> 11,
                               time >> 5 & 0x3F, (time & 0x1F) * 2, 0, result))
    return DateTime(0.0);
  return result;
}

int32_t FileDosDateTime(const std::string& path) {
  struct stat info {};
  // -1 when stat fails, as for a missing file.
  if (stat(path.c_str(), &info) != 0) return -1;
  return ToDosDateTime(info.st_mtime);
}

}  // namespace kt
