/*
 * Builds the matching keys for names and places by converting UTF-8 to Windows-1252, applying the
 * analysis library's folding, and converting back. PlaceKey adds a second pass that removes spaces
 * and empty comma-separated parts.
 */
#include "kintrail/wire/name_key.h"

#include <kintrail/platform/text.h>
#include <kintrail/winnow/daitchmokotoff.h>
#include <kintrail/winnow/mfunctions.h>

namespace kt::wire {

std::string LastNameKey(std::string_view utf8) {
  return Win1252ToUtf8(kt::winnow::MFunctions::NormalizeName(Utf8ToWin1252(utf8)));
}

std::string ContainsKey(std::string_view utf8) {
  return Win1252ToUtf8(kt::winnow::MFunctions::NormalizeNameFully(Utf8ToWin1252(utf8)));
}

std::vector<int> SurnameCodes(std::string_view utf8) {
  std::vector<int> out;
  // Each code is a string of digits, which is turned into its number.
  for (const std::string& code : kt::winnow::DaitchMokotoffCodesUtf8(utf8)) out.push_back(std::stoi(code));
  return out;
}

// Example: "EDINBURGH CASTLE, , SCOTLAND" loses its spaces, then the second comma of ",," is
// skipped, giving "EDINBURGHCASTLE,SCOTLAND". A leading comma is skipped because out is still
// empty.
std::string PlaceKeyOfContainsKey(std::string_view containsKey) {
  std::string out;
  out.reserve(containsKey.size());
  for (const char c : containsKey) {
    if (c == ' ') continue;
    // A comma only between two non-empty parts.
    if (c == ',' && (out.empty() || out.back() == ',')) continue;
    out += c;
  }
  // A comma kept before an empty final part is removed here, so "A," becomes "A".
  if (!out.empty() && out.back() == ',') out.pop_back();
  return out;
}

std::string PlaceKey(std::string_view utf8) { return PlaceKeyOfContainsKey(ContainsKey(utf8)); }

}  // namespace kt::wire
