#pragma once
// The reading's text helpers without allocations: views into the line, and
// results written into a string the caller reuses. MFunctions wraps them.
#include <cstring>
#include <string>
#include <string_view>

namespace kt::winnow::textscan {

// These run on every line: inline.
// Spaces and tabs at both ends go: programs pad values with either.
inline bool IsBlank(char c) {
  // One comparison for the usual letter or digit.
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t');
}
inline std::string_view TrimSpaces(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}
inline std::string_view TagValue(std::string_view line) {
  if (line.size() <= 7) return {};
  return TrimSpaces(line.substr(7));
}
inline std::string_view Between(std::string_view text, char mark) {
  const size_t first = text.find(mark);
  if (first == std::string_view::npos) return {};
  const size_t second = text.find(mark, first + 1);
  if (second == std::string_view::npos) return {};
  return text.substr(first + 1, second - first - 1);
}
inline std::string_view XrefId(std::string_view line) { return TrimSpaces(Between(line, '@')); }
inline std::string_view Surname(std::string_view line) { return TrimSpaces(Between(line, '/')); }
// Given names of a NAME line into out (replacing its contents).
void GivenNames(std::string_view line, std::string& out);
// NormalizeName of text into out (replacing its contents); out may not alias text.
void NormalizeName(std::string_view text, std::string& out);
void NormalizeNameFully(std::string_view text, std::string& out);
// Windows-1252 upper case into out.
void UpperCase(std::string_view text, std::string& out);
// The number formed by FirstYear / LastYear of a date, 0 when there is none
// or when the year is followed by "BC", "B.C.", "BCE" or "B.C.E." (any
// case, "560BC" too): such a date has no year the summary can hold.
int FirstYearOfDate(std::string_view date);
int LastYearOfDate(std::string_view date);

// text.find(tag, pos) for a level-1 tag ("1 FAMS"). A "1" starts most
// lines and is in most dates and identifiers, so searching for the tag's
// first byte stops (a memchr and a memcmp call) at nearly every line; the
// tag's own letters are rarer: the search looks for its first letter, or
// its second after a "C", which identifiers and CONC, CONT, CHAN lines hold
// too, and compares what surrounds each hit.
inline size_t FindTag(std::string_view text, std::string_view tag, size_t pos = 0) {
  const size_t m = tag.size();
  if (m < 4 || pos > text.size() || text.size() - pos < m) return text.find(tag, pos);
  const size_t anchor = tag[2] == 'C' ? 3 : 2;
  const char* const s = text.data();
  const char* const last = s + (text.size() - m) + anchor;  // the anchor of the last place a tag fits
  for (const char* q = s + pos + anchor; q <= last; ++q) {
    q = static_cast<const char*>(std::memchr(q, tag[anchor], static_cast<size_t>(last - q) + 1));
    if (q == nullptr) break;
    const char* at = q - anchor;
    size_t k = 0;
    while (k < m && at[k] == tag[k]) ++k;
    if (k == m) return static_cast<size_t>(at - s);
  }
  return std::string_view::npos;
}

}  // namespace kt::winnow::textscan
