#pragma once
// GEDCOM dates read into their parts and written back for a reader in the
// viewer's language: "ABT 21 NOV 1840" becomes "about 21 Nov 1840" or
// "vers 21 nov. 1840". A text that is not a date the reader knows is kept as
// the file writes it.
#include <QString>

namespace ktviewer {

struct TextTable;

// One calendar date: day and month may be missing (0); `dualYear` is the
// second part of an old-style year such as 1740/41 ("41"), kept as written.
struct DatePoint {
  int day = 0;
  int month = 0;  // 1..12
  int year = 0;
  QString dualYear;
  bool beforeChrist = false;
  bool operator==(const DatePoint&) const = default;
};

struct GedcomDate {
  enum class Kind {
    Empty,
    Exact,
    About,       // ABT
    Calculated,  // CAL
    Estimated,   // EST
    Before,      // BEF
    After,       // AFT
    Between,     // BET first AND second
    From,        // FROM first
    To,          // TO first
    FromTo,      // FROM first TO second
    Phrase,      // "(text)", or INT date "(text)"
    Unread       // anything else: shown as written
  };
  Kind kind = Kind::Empty;
  DatePoint first;
  DatePoint second;
  // The phrase of "(text)" and of "INT date (text)"; for Unread the whole text.
  QString text;
  bool operator==(const GedcomDate&) const = default;
};

// Reads a DATE value. Month names and keywords are taken in any letter case;
// a calendar escape such as "@#DGREGORIAN@" is passed over. A date of another
// calendar (Julian excepted) or a text that does not read as a date is Unread.
GedcomDate ReadGedcomDate(const QString& value);

// The date for a reader: day, the locale's short month name and the year
// ("21 Nov 1840", "21 nov. 1840"), with the text table's words around it.
QString FormatGedcomDate(const GedcomDate& date, const TextTable& texts);

// ReadGedcomDate then FormatGedcomDate.
QString DateForReader(const QString& value, const TextTable& texts);

}  // namespace ktviewer
