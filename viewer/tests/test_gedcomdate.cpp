// Reading GEDCOM dates and writing them for a reader, in English and French.
#include <gtest/gtest.h>

#include "gedcomdate.h"
#include "gedcomfixture.h"
#include "texttable.h"

namespace ktviewer {
namespace {

using Kind = GedcomDate::Kind;

struct DateCase {
  const char* value;
  Kind kind;
  const char* english;
  const char* french;
};

// Rows of kind Unread expect the input text back unchanged in both languages, so a date the reader
// cannot parse is still shown as the file wrote it, spacing and letter case included.
const DateCase kDates[] = {
    {"21 NOV 1840", Kind::Exact, "21 Nov 1840", "21 nov. 1840"},
    {"nov 1840", Kind::Exact, "Nov 1840", "nov. 1840"},
    {"1840", Kind::Exact, "1840", "1840"},
    {"  9  aug  1902 ", Kind::Exact, "9 Aug 1902", "9 août 1902"},
    {"ABT 1840", Kind::About, "about 1840", "vers 1840"},
    {"Abt. 3 FEB 1750", Kind::About, "about 3 Feb 1750", "vers 3 févr. 1750"},
    {"CAL 1800", Kind::Calculated, "calculated 1800", "calculé 1800"},
    {"EST DEC 1799", Kind::Estimated, "estimated Dec 1799", "estimé déc. 1799"},
    {"BEF 1 JAN 1900", Kind::Before, "before 1 Jan 1900", "avant 1 janv. 1900"},
    {"AFT MAY 1789", Kind::After, "after May 1789", "après mai 1789"},
    {"BET 1900 AND 12 JUN 1905", Kind::Between, "between 1900 and 12 Jun 1905",
     "entre 1900 et 12 juin 1905"},
    {"FROM 1914 TO 1918", Kind::FromTo, "from 1914 to 1918", "de 1914 à 1918"},
    {"FROM 1 AUG 1914", Kind::From, "from 1 Aug 1914", "depuis 1 août 1914"},
    {"TO 1918", Kind::To, "to 1918", "jusqu'à 1918"},
    {"15 MAR 44 B.C.", Kind::Exact, "15 Mar 44 BC", "15 mars 44 av. J.-C."},
    {"ABT 500 BC", Kind::About, "about 500 BC", "vers 500 av. J.-C."},
    {"11 FEB 1740/41", Kind::Exact, "11 Feb 1740/41", "11 févr. 1740/41"},
    {"BEF 1699/1700", Kind::Before, "before 1699/1700", "avant 1699/1700"},
    {"@#DJULIAN@ 1 JAN 1700", Kind::Exact, "1 Jan 1700", "1 janv. 1700"},
    {"INT 1840 (the year of the flood)", Kind::Phrase, "1840 (the year of the flood)",
     "1840 (the year of the flood)"},
    {"(in his youth)", Kind::Phrase, "in his youth", "in his youth"},
    // Not dates this reader knows: shown as written.
    {"@#DFRENCH R@ 1 VEND 12", Kind::Unread, "@#DFRENCH R@ 1 VEND 12", "@#DFRENCH R@ 1 VEND 12"},
    {"spring 1840", Kind::Unread, "spring 1840", "spring 1840"},
    {"32 JAN 1900", Kind::Unread, "32 JAN 1900", "32 JAN 1900"},
    {"BET 1900", Kind::Unread, "BET 1900", "BET 1900"},
    {"FROM 1900 TO", Kind::Unread, "FROM 1900 TO", "FROM 1900 TO"},
    {"ABT", Kind::Unread, "ABT", "ABT"},
    {"", Kind::Empty, "", ""},
};

TEST(GedcomDate, ReadAndWrittenInBothLanguages) {
  for (const DateCase& c : kDates) {
    // Every row runs inside one test, so the trace names the input of a row that fails.
    SCOPED_TRACE(c.value);
    // Each date is read once, then written under both languages, so the language set before each
    // format call decides the output, not the reading.
    const GedcomDate date = ReadGedcomDate(QString::fromUtf8(c.value));
    EXPECT_EQ(date.kind, c.kind);
    // SetLanguageTexts changes the texts that Texts() returns, so it must come before each
    // FormatGedcomDate call; the loop ends with French still selected.
    SetLanguageTexts(kEnglish);
    EXPECT_EQ(FormatGedcomDate(date, Texts()), QString::fromUtf8(c.english));
    SetLanguageTexts(kFrench);
    EXPECT_EQ(FormatGedcomDate(date, Texts()), QString::fromUtf8(c.french));
  }
}

TEST(GedcomDate, PartsOfARange) {
  // A range whose first point has a dual year and whose second point is BC checks that each point
  // keeps its own parts.
  const GedcomDate date = ReadGedcomDate("BET 3 FEB 1740/41 AND 44 BC");
  ASSERT_EQ(date.kind, Kind::Between);
  // For 3 FEB 1740/41, the expected point holds day 3, month 2, year 1740, the part after the
  // slash as the text "41", and false.
  EXPECT_EQ(date.first, (DatePoint{3, 2, 1740, "41", false}));
  // For 44 BC, the missing day and month are expected as 0, the year as 44, no dual-year text, and
  // true for the BC flag.
  EXPECT_EQ(date.second, (DatePoint{0, 0, 44, "", true}));
}

}  // namespace
}  // namespace ktviewer
