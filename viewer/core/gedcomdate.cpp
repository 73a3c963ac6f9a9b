/*
 * Reads a GEDCOM date value into a GedcomDate and writes it back in the reader's language.
 * ReadGedcomDate simplifies the text and strips a Gregorian or Julian calendar escape. It then
 * picks a form from the first word and reads each calendar date with ReadPoint, which works from
 * the last word back: era, year, month, day. A value that fits no form keeps its text as Unread.
 * FormatGedcomDate fills the TextTable's patterns with the dates, taking month names from the
 * table's locale.
 */
#include "gedcomdate.h"

#include <QLocale>
#include <QStringList>
#include <optional>

#include "texttable.h"

namespace ktviewer {

namespace {

// Words are upper case by this point, so only the English GEDCOM month abbreviations match; 0
// means no month.
int MonthOf(const QString& word) {
  static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 0; m < 12; ++m)
    if (word == QLatin1String(kMonths[m])) return m + 1;
  return 0;
}

bool AllDigits(const QString& word) {
  if (word.isEmpty()) return false;
  for (QChar c : word)
    if (!c.isDigit()) return false;
  return true;
}

bool IsBeforeChrist(const QString& word) {
  return word == u"BC" || word == u"B.C." || word == u"BCE" || word == u"B.C.E.";
}

// Reads words[from, to) as one calendar date; nothing when they are not one.
std::optional<DatePoint> ReadPoint(const QStringList& words, qsizetype from, qsizetype to) {
  if (from >= to) return std::nullopt;
  DatePoint point;
  // An era suffix needs a word before it, so a lone "BC" is tried as a year and fails.
  if (to - from >= 2 && IsBeforeChrist(words[to - 1])) {
    point.beforeChrist = true;
    --to;
  }
  // The year, with an old-style second year after a slash.
  const QString yearWord = words[to - 1];
  const qsizetype slash = yearWord.indexOf(u'/');
  const QString year = slash < 0 ? yearWord : yearWord.left(slash);
  if (!AllDigits(year) || year.size() > 4) return std::nullopt;
  point.year = year.toInt();
  if (slash >= 0) {
    point.dualYear = yearWord.mid(slash + 1);
    if (!AllDigits(point.dualYear) || point.dualYear.size() > 4) return std::nullopt;
  }
  --to;
  if (to - from == 0) return point;
  point.month = MonthOf(words[to - 1]);
  if (point.month == 0) return std::nullopt;
  --to;
  if (to - from == 0) return point;
  // A day is accepted only as the single word left before the month.
  if (to - from != 1 || !AllDigits(words[from]) || words[from].size() > 2) return std::nullopt;
  point.day = words[from].toInt();
  if (point.day < 1 || point.day > 31) return std::nullopt;
  return point;
}

// The value's words, upper case, after a calendar escape; nothing when the
// calendar is one whose months this reader does not know.
std::optional<QStringList> DateWords(QString text) {
  text = text.trimmed();
  // "@#DJULIAN@ 1 MAR 1700" gives calendar JULIAN and leaves " 1 MAR 1700". Any other calendar
  // returns nothing, so the value stays Unread.
  if (text.startsWith(QLatin1String("@#D"), Qt::CaseInsensitive)) {
    const qsizetype close = text.indexOf(u'@', 3);
    if (close < 0) return std::nullopt;
    const QString calendar = text.mid(3, close - 3).toUpper();
    if (calendar != u"GREGORIAN" && calendar != u"JULIAN") return std::nullopt;
    text = text.mid(close + 1);
  }
  return text.toUpper().split(u' ', Qt::SkipEmptyParts);
}

QString Phrase(const QString& value) {
  const qsizetype open = value.indexOf(u'(');
  const qsizetype close = value.lastIndexOf(u')');
  if (open < 0) return {};
  // Takes the text between the first "(" and the last ")", or up to the end when no ")" follows.
  // For "INT 1900 (about then)" this gives "about then".
  return value.mid(open + 1, (close > open ? close : value.size()) - open - 1).trimmed();
}

}  // namespace

GedcomDate ReadGedcomDate(const QString& value) {
  GedcomDate date;
  const QString trimmed = value.simplified();
  // An empty value returns the date as default-built.
  if (trimmed.isEmpty()) return date;
  // From here, any form that fails to read leaves Unread with the simplified text.
  date.kind = GedcomDate::Kind::Unread;
  date.text = trimmed;
  if (trimmed.startsWith(u'(')) {
    date.kind = GedcomDate::Kind::Phrase;
    date.text = Phrase(trimmed);
    return date;
  }
  const std::optional<QStringList> found = DateWords(trimmed);
  if (!found || found->isEmpty()) return date;
  const QStringList& words = *found;
  const qsizetype n = words.size();
  QString head = words[0];
  if (head.endsWith(u'.')) head.chop(1);  // "Abt.", "Bef."

  using Kind = GedcomDate::Kind;
  auto single = [&](Kind kind) {
    if (const std::optional<DatePoint> point = ReadPoint(words, 1, n)) {
      date.kind = kind;
      date.first = *point;
      date.text.clear();
    }
  };
  auto range = [&](Kind kind, const QString& joiner) {
    const qsizetype middle = words.indexOf(joiner);
    // indexOf gives -1 when the joiner is missing; a middle below 2 also rejects a joiner right
    // after the head word.
    if (middle < 2) return;
    const std::optional<DatePoint> first = ReadPoint(words, 1, middle);
    const std::optional<DatePoint> second = ReadPoint(words, middle + 1, n);
    if (!first || !second) return;
    date.kind = kind;
    date.first = *first;
    date.second = *second;
    date.text.clear();
  };

  if (head == u"ABT" || head == u"ABOUT") {
    single(Kind::About);
  } else if (head == u"CAL") {
    single(Kind::Calculated);
  } else if (head == u"EST") {
    single(Kind::Estimated);
  } else if (head == u"BEF" || head == u"BEFORE") {
    single(Kind::Before);
  } else if (head == u"AFT" || head == u"AFTER") {
    single(Kind::After);
  } else if (head == u"BET") {
    range(Kind::Between, QStringLiteral("AND"));
  } else if (head == u"FROM") {
    // FROM followed by TO is a range, and FROM alone is a single date.
    if (words.contains(QStringLiteral("TO")))
      range(Kind::FromTo, QStringLiteral("TO"));
    else
      single(Kind::From);
  } else if (head == u"TO") {
    single(Kind::To);
  } else if (head == u"INT") {
    const qsizetype open = trimmed.indexOf(u'(');
    // Only the words left of "(" are read as the date, so the phrase's words cannot break
    // ReadPoint.
    const QStringList before = open < 0 ? words : *DateWords(trimmed.left(open));
    if (const std::optional<DatePoint> point = ReadPoint(before, 1, before.size())) {
      date.kind = Kind::Phrase;
      date.first = *point;
      date.text = Phrase(trimmed);
    }
  } else if (const std::optional<DatePoint> point = ReadPoint(words, 0, n)) {
    date.kind = Kind::Exact;
    date.first = *point;
    date.text.clear();
  }
  return date;
}

namespace {

QString FormatPoint(const DatePoint& point, const TextTable& texts) {
  QString text;
  // A day or month of 0 is left out, so a year alone prints as just the year.
  if (point.day > 0) text += QString::number(point.day) + u' ';
  if (point.month > 0)
    text += QLocale(texts.LocaleName).monthName(point.month, QLocale::ShortFormat) + u' ';
  text += QString::number(point.year);
  if (!point.dualYear.isEmpty()) text += u'/' + point.dualYear;
  if (point.beforeChrist) text += texts.DateBeforeChrist;
  return text;
}

}  // namespace

QString FormatGedcomDate(const GedcomDate& date, const TextTable& t) {
  using Kind = GedcomDate::Kind;
  const QString first = FormatPoint(date.first, t);
  const QString second = FormatPoint(date.second, t);
  switch (date.kind) {
    case Kind::Empty: return {};
    case Kind::Exact: return first;
    case Kind::About: return t.DateAbout.arg(first);
    case Kind::Calculated: return t.DateCalculated.arg(first);
    case Kind::Estimated: return t.DateEstimated.arg(first);
    case Kind::Before: return t.DateBefore.arg(first);
    case Kind::After: return t.DateAfter.arg(first);
    case Kind::Between: return t.DateBetween.arg(first, second);
    case Kind::From: return t.DateFrom.arg(first);
    case Kind::To: return t.DateTo.arg(first);
    case Kind::FromTo: return t.DateFromTo.arg(first, second);
    case Kind::Phrase:
      // A phrase with no year and no month prints only its text: "(unknown)" gives "unknown",
      // while "INT 1900 (x)" gives "1900 (x)".
      if (date.first.year == 0 && date.first.month == 0) return date.text;
      return date.text.isEmpty() ? first : first + QStringLiteral(" (") + date.text + u')';
    case Kind::Unread: return date.text;
  }
  // Reached only for a kind value outside the listed cases.
  return date.text;
}

QString DateForReader(const QString& value, const TextTable& texts) {
  return FormatGedcomDate(ReadGedcomDate(value), texts);
}

}  // namespace ktviewer
