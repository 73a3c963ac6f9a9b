// Text helpers of GEDCOM reading.
#include <kintrail/winnow/mfunctions.h>

#include <array>

#include <kintrail/platform/text.h>

#include "textscan.h"

namespace kt::winnow {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The scan of FirstYear (forward = true) or LastYear: a run of digits R; a
// non-digit ends the scan when R has more than 2 digits and empties R
// otherwise; the scan ends as soon as R has more than 3 digits. Returns the
// run (3 or 4 digits) in reading order, or an empty view. `digits` holds
// the run for LastYear, which collects it backwards.
std::string_view YearRun(std::string_view text, bool forward, char (&digits)[4], size_t* after = nullptr) {
  if (forward) {
    // The same scan run by run: skip to a digit, take up to four; a run of
    // one or two digits is passed over. Every date the reading and the
    // extracts see goes through here.
    const size_t n = text.size();
    size_t k = 0;
    while (true) {
      while (k < n && !IsDigit(text[k])) ++k;
      if (k == n) return {};
      const size_t start = k;
      while (k < n && k - start < 4 && IsDigit(text[k])) ++k;
      if (k - start >= 3) {
        for (size_t i = start; i < k; ++i) digits[i - start] = text[i];
        if (after != nullptr) *after = k;
        return std::string_view(digits, k - start);
      }
    }
  }
  size_t length = 0;
  size_t last = 0;  // index in the text of the run's last digit, in reading order
  const size_t n = text.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t at = forward ? k : n - 1 - k;
    const char c = text[at];
    if (IsDigit(c)) {
      if (forward || length == 0) last = at;
      digits[length++] = c;
    } else if (length > 2) {
      break;
    } else {
      length = 0;
    }
    if (length > 3) break;
  }
  if (length != 3 && length != 4) return {};
  if (!forward)
    for (size_t i = 0; i < length / 2; ++i) std::swap(digits[i], digits[length - 1 - i]);
  if (after != nullptr) *after = last + 1;
  return std::string_view(digits, length);
}

// Whether the text from `at` on says the year before it is before Christ:
// blanks, then "BC", "B.C.", "BCE" or "B.C.E." in any case, then the end or
// a character that is no letter or digit.
bool BeforeChristAt(std::string_view text, size_t at) {
  auto is = [&](char lower) { return at < text.size() && (text[at] | 0x20) == lower; };
  auto dot = [&] {
    if (at < text.size() && text[at] == '.') ++at;
  };
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (!is('b')) return false;
  ++at;
  dot();
  if (!is('c')) return false;
  ++at;
  dot();
  if (is('e')) {
    ++at;
    dot();
  }
  if (at == text.size()) return true;
  const char c = static_cast<char>(text[at] | 0x20);
  return !((c >= 'a' && c <= 'z') || IsDigit(text[at]));
}

int YearNumber(std::string_view run) {
  int value = 0;
  for (char c : run) value = value * 10 + (c - '0');
  return value;
}

// Folded spelling of each upper-case Windows-1252 letter that loses its
// accent; nullptr for characters that stay as they are.
constexpr std::array<const char*, 256> MakeFoldTable() {
  std::array<const char*, 256> table{};
  for (int c : {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5}) table[c] = "A";
  table[0xC6] = "AE";
  table[0xC7] = "C";
  for (int c : {0xC8, 0xC9, 0xCA, 0xCB}) table[c] = "E";
  for (int c : {0xCC, 0xCD, 0xCF}) table[c] = "I";  // not Î
  table[0xD0] = "D";
  table[0xD1] = "N";
  for (int c : {0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8}) table[c] = "O";
  for (int c : {0xDA, 0xDB, 0xDC}) table[c] = "U";  // not Ù
  table[0xDD] = "Y";
  table[0xDF] = "SS";
  return table;
}
constexpr auto kFold = MakeFoldTable();

// The same with the letters it keeps folded too, for matching text loosely.
constexpr std::array<const char*, 256> MakeFullFoldTable() {
  std::array<const char*, 256> table = MakeFoldTable();
  table[0xCE] = "I";   // Î
  table[0xD9] = "U";   // Ù
  table[0x8C] = "OE";  // Œ
  table[0x8A] = "S";   // Š
  table[0x8E] = "Z";   // Ž
  table[0x9F] = "Y";   // Ÿ
  return table;
}
constexpr auto kFullFold = MakeFullFoldTable();

// ANSEL (ANSI/NISO Z39.47 with the GEDCOM additions) to Windows-1252. The
// combining marks 0xE0-0xFE come before the letter they go on; a letter
// and mark that Windows-1252 holds as one character become it, any other
// letter keeps its plain form (the closest letter, as for UTF-8: Ś -> S).

bool IsAnselMark(unsigned char c) { return c >= 0xE0 && c <= 0xFE && c != 0xFC && c != 0xFD; }

// Windows-1252 byte of each ANSEL spacing character 0xA1-0xCF; a character
// outside the code page becomes its closest letter, a modifier letter (soft
// and hard sign, alif, ayn) an apostrophe, a symbol without a likeness "?".
// Bytes ANSEL does not define stay as they are.
constexpr std::array<unsigned char, 256> MakeAnselSpacingTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  const unsigned char pairs[][2] = {
      {0xA1, 'L'},  {0xA2, 0xD8}, {0xA3, 'D'},  {0xA4, 0xDE},  {0xA5, 0xC6}, {0xA6, 0x8C}, {0xA7, '\''},
      {0xA8, 0xB7}, {0xA9, '?'},  {0xAA, 0xAE}, {0xAB, 0xB1},  {0xAC, 'O'},  {0xAD, 'U'},  {0xAE, '\''},
      {0xB0, '\''}, {0xB1, 'l'},  {0xB2, 0xF8}, {0xB3, 'd'},   {0xB4, 0xFE}, {0xB5, 0xE6}, {0xB6, 0x9C},
      {0xB7, '\''}, {0xB8, 'i'},  {0xB9, 0xA3}, {0xBA, 0xF0},  {0xBC, 'o'},  {0xBD, 'u'},  {0xBE, '?'},
      {0xBF, '?'},  {0xC0, 0xB0}, {0xC1, 'l'},  {0xC2, '?'},   {0xC3, 0xA9}, {0xC4, '#'},  {0xC5, 0xBF},
      {0xC6, 0xA1}, {0xC7, 0xDF}, {0xC8, 0x80}, {0xCD, 'e'},   {0xCE, 'o'},  {0xCF, 0xDF}};
  for (const auto& p : pairs) table[p[0]] = p[1];
  return table;
}
constexpr auto kAnselSpacing = MakeAnselSpacingTable();

// The Windows-1252 letter of an ASCII letter under an ANSEL mark, or 0.
struct AnselComposition {
  std::array<std::array<unsigned char, 128>, 32> letter{};  // [mark - 0xE0][base]
  constexpr AnselComposition() {
    struct Entry {
      unsigned char mark;
      const char* bases;
      const char* results;
    };
    const Entry entries[] = {
        {0xE1, "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},                  // grave
        {0xE2, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},      // acute
        {0xE3, "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},                  // circumflex
        {0xE4, "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},                                        // tilde
        {0xE8, "AEIOUYaeiouy", "\xC4\xCB\xCF\xD6\xDC\x9F\xE4\xEB\xEF\xF6\xFC\xFF"},      // umlaut
        {0xE9, "SZsz", "\x8A\x8E\x9A\x9E"},                                                    // caron
        {0xEA, "Aa", "\xC5\xE5"},                                                              // ring
        {0xF0, "Cc", "\xC7\xE7"},                                                              // cedilla
    };
    for (const Entry& e : entries)
      for (int i = 0; e.bases[i] != '\0'; ++i)
        letter[e.mark - 0xE0][static_cast<unsigned char>(e.bases[i])] = static_cast<unsigned char>(e.results[i]);
  }
  unsigned char Of(unsigned char mark, unsigned char base) const {
    return base < 128 ? letter[mark - 0xE0][base] : 0;
  }
};
constexpr AnselComposition kAnselComposition;

constexpr std::array<unsigned char, 256> MakeIbmPcTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  const unsigned char pairs[][2] = {
      {128, 199}, {129, 252}, {130, 233}, {131, 226}, {132, 228}, {133, 224}, {135, 231}, {136, 234},
      {137, 235}, {138, 232}, {139, 239}, {140, 238}, {141, 236}, {142, 196}, {144, 201}, {149, 242},
      {150, 251}, {151, 249}, {160, 225}, {161, 237}, {162, 243}, {163, 250}, {164, 241}};
  for (const auto& p : pairs) table[p[0]] = p[1];
  return table;
}
constexpr auto kIbmPc = MakeIbmPcTable();

}  // namespace

namespace textscan {

void GivenNames(std::string_view line, std::string& out) {
  out.clear();
  const size_t at = line.find("NAME");
  if (at == std::string_view::npos) return;
  const std::string_view rest = line.substr(at + 4);
  const std::string_view surname = Between(rest, '/');
  // Every occurrence of "/surname/" is removed, scanning left to right.
  auto matchAt = [&](size_t i) {
    return i + surname.size() + 2 <= rest.size() && rest[i] == '/' && rest.substr(i + 1, surname.size()) == surname &&
           rest[i + 1 + surname.size()] == '/';
  };
  size_t pos = 0;
  size_t i = 0;
  while ((i = rest.find('/', i)) != std::string_view::npos) {
    if (matchAt(i)) {
      out.append(rest.substr(pos, i - pos));
      i += surname.size() + 2;
      pos = i;
    } else {
      ++i;
    }
  }
  out.append(rest.substr(pos));
  const std::string_view trimmed = TrimSpaces(out);
  if (trimmed.size() != out.size()) out.assign(std::string(trimmed));
}

namespace {
// Upper case and folding of each byte, worked out once for a fold table.
struct NameTable {
  std::array<const char*, 256> folded{};
  std::array<unsigned char, 256> upper{};
  explicit NameTable(const std::array<const char*, 256>& fold) {
    for (int c = 0; c < 256; ++c) {
      upper[c] = kt::Win1252ToUpper(static_cast<unsigned char>(c));
      folded[c] = fold[upper[c]];
    }
  }
};

void FoldName(std::string_view text, const NameTable& table, std::string& out) {
  // A folded letter is at most two letters.
  out.resize(text.size() * 2);
  char* o = out.data();
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (const char* folded = table.folded[byte]) {
      *o++ = folded[0];
      if (folded[1] != '\0') *o++ = folded[1];
    } else {
      *o++ = static_cast<char>(table.upper[byte]);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

}  // namespace

void NormalizeName(std::string_view text, std::string& out) {
  static const NameTable table(kFold);
  FoldName(text, table, out);
}

void NormalizeNameFully(std::string_view text, std::string& out) {
  static const NameTable table(kFullFold);
  FoldName(text, table, out);
}

void UpperCase(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(kt::Win1252ToUpper(static_cast<unsigned char>(text[i])));
}

int FirstYearOfDate(std::string_view date) {
  char digits[4];
  size_t after = 0;
  const std::string_view run = YearRun(date, true, digits, &after);
  return run.empty() || BeforeChristAt(date, after) ? 0 : YearNumber(run);
}

int LastYearOfDate(std::string_view date) {
  char digits[4];
  size_t after = 0;
  const std::string_view run = YearRun(date, false, digits, &after);
  return run.empty() || BeforeChristAt(date, after) ? 0 : YearNumber(run);
}

}  // namespace textscan

namespace MFunctions {

std::string TagValue(std::string_view line) { return std::string(textscan::TagValue(line)); }

std::string XrefId(std::string_view line) { return std::string(textscan::XrefId(line)); }

std::string Surname(std::string_view line) { return std::string(textscan::Surname(line)); }

std::string TextBetween(std::string_view text, char mark) { return std::string(textscan::Between(text, mark)); }

std::string GivenNames(std::string_view line) {
  std::string out;
  textscan::GivenNames(line, out);
  return out;
}

std::string FirstYear(std::string_view text) {
  char digits[4];
  return std::string(YearRun(text, true, digits));
}

std::string LastYear(std::string_view text) {
  char digits[4];
  return std::string(YearRun(text, false, digits));
}

std::string NormalizeName(std::string_view text) {
  std::string out;
  textscan::NormalizeName(text, out);
  return out;
}

std::string NormalizeNameFully(std::string_view text) {
  std::string out;
  textscan::NormalizeNameFully(text, out);
  return out;
}

std::string NormalizeNameUtf8(std::string_view utf8) {
  return kt::Win1252ToUtf8(NormalizeName(kt::Utf8ToWin1252(utf8)));
}

std::string AnselToAnsi(std::string_view text) {
  // Never longer than the text: each character, with its marks, gives one
  // byte. The rest stays spaces, as before.
  std::string result(text.size(), ' ');
  size_t out = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!IsAnselMark(c)) {
      result[out++] = static_cast<char>(kAnselSpacing[c]);
      ++i;
      continue;
    }
    size_t base = i;
    while (base < text.size() && IsAnselMark(static_cast<unsigned char>(text[base]))) ++base;
    if (base == text.size()) break;  // marks on nothing
    const auto letter = static_cast<unsigned char>(text[base]);
    unsigned char composed = kAnselSpacing[letter];
    // The first mark that makes a Windows-1252 letter wins (ế gives ê).
    for (size_t k = i; k < base; ++k) {
      if (const unsigned char with = kAnselComposition.Of(static_cast<unsigned char>(text[k]), letter)) {
        composed = with;
        break;
      }
    }
    result[out++] = static_cast<char>(composed);
    i = base + 1;
  }
  return result;
}

std::string IbmPcToAnsi(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(kIbmPc[static_cast<unsigned char>(c)]);
  return result;
}

}  // namespace MFunctions
}  // namespace kt::winnow
