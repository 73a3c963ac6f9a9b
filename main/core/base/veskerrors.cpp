/*
 * Converts decimal text to int strictly; ParseInt wraps TryParseInt and throws on failure.
 */
#include "core/base/veskerrors.h"

#include <charconv>

bool TryParseInt(const std::string& text, int& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;  // from_chars refuses a plus sign
  if (first == last) return false;
  int parsed = 0;
  const auto [end, error] = std::from_chars(first, last, parsed);
  // Overflow, leading spaces and trailing text such as "12a" all fail here, and `value` is left
  // untouched.
  if (error != std::errc() || end != last) return false;
  value = parsed;
  return true;
}

int ParseInt(const std::string& text) {
  int value = 0;
  if (!TryParseInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}
