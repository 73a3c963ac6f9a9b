#include "rawrecord.h"

#include <algorithm>
#include <cctype>

#include "kintrail/platform/text.h"

namespace ktviewer {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// End of the line that contains `position`: its CR LF (or a lone CR or LF),
// or the end of the text.
size_t LineEnd(std::string_view text, size_t position) {
  const size_t end = text.find_first_of("\r\n", position);
  return end == std::string_view::npos ? text.size() : end;
}

// Start of the line after the one that contains `position` (past its CR LF,
// or a lone CR or LF); the size of the text when there is none.
size_t NextLine(std::string_view text, size_t position) {
  size_t next = LineEnd(text, position);
  if (next < text.size() && text[next] == '\r') ++next;
  if (next < text.size() && text[next] == '\n') ++next;
  return next;
}

// The integer part of the number a text starts with, as BASIC's Val reads it:
// leading blanks skipped, an optional sign, digits; anything else gives 0.
long LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min(value * 10 + (text[i] - '0'), 1000000L);
  return negative ? -value : value;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

std::string getEventDate(std::string_view record, int level, std::string_view tag) {
  const std::string eventTag = std::to_string(level) + " " + std::string(tag);
  // The event line: the first line that is exactly "<level> <tag>", perhaps
  // followed by a value ("1 DEAT Y").
  size_t line = 0;
  for (; line < record.size(); line = NextLine(record, line)) {
    const std::string_view text = LineAt(record, line);
    if (text.substr(0, eventTag.size()) == eventTag &&
        (text.size() == eventTag.size() || text[eventTag.size()] == ' '))
      break;
  }
  if (line >= record.size()) return {};
  // Its date is a "<level+1> DATE" line among the lines below it, before the
  // next line of its own level or above: a DATE of a later event or of a
  // CHAN block is not this event's date.
  const std::string dateTag = std::to_string(level + 1) + " DATE";
  for (line = NextLine(record, line); line < record.size(); line = NextLine(record, line)) {
    const std::string_view text = LineAt(record, line);
    if (text.empty()) continue;
    if (LeadingNumber(text) <= level) break;
    if (text.substr(0, dateTag.size()) == dateTag &&
        (text.size() == dateTag.size() || text[dateTag.size()] == ' '))
      return text.size() > dateTag.size() ? std::string(text.substr(dateTag.size() + 1)) : "";
  }
  return {};
}

std::string getTagLines(std::string_view record, std::string_view tag) {
  std::string result;
  if (tag.empty()) return result;
  size_t found = record.find(tag);
  while (found != std::string_view::npos) {
    const size_t end = LineEnd(record, found);
    size_t start = found;
    while (start > 0 && static_cast<unsigned char>(record[start - 1]) >= ' ') --start;
    result.append(record.substr(start, end - start));
    result.append(kLineEnd);
    if (end >= record.size()) break;
    found = record.find(tag, end + 1);
  }
  return result;
}

namespace {

// Trimmed of spaces, inner runs of spaces made single.
std::string SingleSpaced(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += c;
    }
  }
  if (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

}  // namespace

WrittenName getWrittenName(std::string_view record) {
  constexpr std::string_view kNameTag = "1 NAME";
  WrittenName name;
  for (size_t line = 0; line < record.size(); line = NextLine(record, line)) {
    const std::string_view text = LineAt(record, line);
    if (text.substr(0, kNameTag.size()) != kNameTag ||
        (text.size() > kNameTag.size() && text[kNameTag.size()] != ' '))
      continue;
    const std::string_view value = text.substr(std::min(text.size(), kNameTag.size() + 1));
    name.found = true;
    const size_t open = value.find('/');
    if (open == std::string_view::npos) {
      name.givenNames = SingleSpaced(value);
    } else {
      // A surname without its closing slash runs to the end of the line.
      const size_t close = std::min(value.find('/', open + 1), value.size());
      name.surname = SingleSpaced(value.substr(open + 1, close - open - 1));
      name.givenNames = SingleSpaced(std::string(value.substr(0, open)) + ' ' +
                                     std::string(value.substr(std::min(close + 1, value.size()))));
    }
    break;
  }
  return name;
}

std::string SpellOutPointers(std::string_view record, const PointerLookup& noteText,
                             const PointerLookup& personName) {
  std::string result;
  result.reserve(record.size());
  for (size_t line = 0; line < record.size();) {
    const size_t next = NextLine(record, line);
    const std::string_view whole = record.substr(line, next - line);
    const std::string_view text = LineAt(record, line);
    line = next;
    // "<level> <TAG> @<id>@" and nothing after the pointer.
    const size_t tagStart = text.find(' ');
    const size_t tagEnd = tagStart == std::string_view::npos ? tagStart : text.find(' ', tagStart + 1);
    const std::string_view pointer =
        tagEnd == std::string_view::npos ? std::string_view() : text.substr(tagEnd + 1);
    if (pointer.size() < 3 || pointer.front() != '@' || pointer.back() != '@' ||
        pointer.find('@', 1) != pointer.size() - 1) {
      result.append(whole);
      continue;
    }
    const std::string_view tag = text.substr(tagStart + 1, tagEnd - tagStart - 1);
    const std::string id(pointer.substr(1, pointer.size() - 2));
    const std::string_view head = text.substr(0, tagEnd);
    if (tag == "NOTE") {
      const std::optional<std::string> note = noteText(id);
      if (!note) {
        result.append(whole);
        continue;
      }
      const std::string continuation = std::to_string(LeadingNumber(text) + 1) + " CONT ";
      result.append(head);
      result += ' ';
      for (char c : *note) {
        if (c == '\n') {
          result.append(kLineEnd);
          result.append(continuation);
        } else if (c != '\r') {
          result += c;
        }
      }
      result.append(kLineEnd);
    } else if (tag == "HUSB" || tag == "WIFE" || tag == "CHIL") {
      const std::optional<std::string> name = personName(id);
      if (!name || name->empty()) {
        result.append(whole);
        continue;
      }
      result.append(head);
      result.append(" " + *name + " (");
      result.append(pointer);
      result += ')';
      result.append(whole.substr(text.size()));
    } else {
      result.append(whole);
    }
  }
  return result;
}

std::string getPointerFromGedcomLine(std::string_view line) {
  std::string pointer;
  if (line.size() > 6) {
    for (char c : line.substr(6))
      if (c != '@' && c != '\r' && c != '\n') pointer += c;
  }
  const size_t first = pointer.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return pointer.substr(first, pointer.find_last_not_of(' ') - first + 1);
}

std::string_view LineAt(std::string_view record, size_t position) {
  if (position >= record.size()) return {};
  return record.substr(position, LineEnd(record, position) - position);
}

std::string FormatRawGedcomString(std::string_view record) {
  const size_t space = record.size() > 1 ? record.find(' ', 1) : std::string_view::npos;
  if (space == std::string_view::npos) return {};
  // Indentation of the first line; a silly level number must not allocate
  // megabytes of spaces.
  const long firstLevel = std::clamp(LeadingNumber(record.substr(0, space)), 0L, 99L);
  std::string result(static_cast<size_t>(2 * firstLevel), ' ');
  result.append(record);
  for (int level = 1; level <= 20; ++level) {
    const std::string number = std::to_string(level) + " ";
    ReplaceAll(result, "\n" + number,
               "\n" + std::string(static_cast<size_t>(2 * level), ' ') + number);
  }
  return result;
}

QString FormatLifeYears(int birth, int death) {
  QString years;
  // Each year is written with a leading space, as BASIC's Str$ wrote numbers.
  if (birth > 0 && birth < 9999) years += QStringLiteral(" o ") + QString::number(birth);
  if (death > 0 && death < 9999) years += QStringLiteral(" + ") + QString::number(death);
  if (!years.isEmpty()) years = QStringLiteral("  (") + years + u')';
  return years;
}

QString ProperCase(const QString& text) {
  QString result = text.toLower();
  bool wordStart = true;
  for (QChar& c : result) {
    if (c.isSpace()) {
      wordStart = true;
    } else if (wordStart) {
      c = c.toUpper();
      wordStart = false;
    }
  }
  return result;
}

QString FromWinnowText(std::string_view bytes) {
  return QString::fromStdString(kt::Win1252ToUtf8(bytes));
}

}  // namespace ktviewer
