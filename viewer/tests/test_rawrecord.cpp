// The raw-record helpers the tree is built from: dates of events, tag lines,
// pointers, indented display, life years and proper case.
#include <gtest/gtest.h>

#include "rawrecord.h"

namespace ktviewer {
namespace {

const std::string kRecord =
    "1 NAME Jean /DUPONT/\r\n"
    "1 SEX M\r\n"
    "1 BIRT\r\n"
    "2 DATE 12 MAR 1850\r\n"
    "2 PLAC Paris\r\n"
    "1 DEAT\r\n"
    "2 PLAC Lyon\r\n"
    "1 BURI\r\n"
    "2 DATE 1920\r\n"
    "1 FAMC @F1@\r\n"
    "1 FAMS @F12@\r\n";

TEST(GetEventDate, Cases) {
  struct Case {
    std::string record;
    int level;
    std::string tag;
    std::string expected;
  };
  const Case cases[] = {
      {kRecord, 1, "BIRT", "12 MAR 1850"},
      // An event without a date of its own has none: the burial's date is not
      // the death date.
      {kRecord, 1, "DEAT", ""},
      {kRecord, 1, "BURI", "1920"},
      // "1 DEAT Y" and a change date further on (TGC55C.ged).
      {"1 NAME A /B/\r\n1 DEAT Y\r\n1 CHAN\r\n2 DATE 1 JAN 2000\r\n", 1, "DEAT", ""},
      // The date below the event's place and source lines, deeper lines skipped.
      {"1 DEAT Y\r\n2 PLAC Oslo\r\n2 SOUR @S1@\r\n3 DATE 1990\r\n2 DATE 3 MAY 1801\r\n", 1,
       "DEAT", "3 MAY 1801"},
      // Only a line that is the event: "1 BIRTH" or a "2 BIRT" line is not it.
      {"1 BIRTH\r\n2 DATE 1700\r\n1 BIRT\r\n2 DATE 1701\r\n", 1, "BIRT", "1701"},
      {"1 EVEN\r\n2 BIRT\r\n3 DATE 1650\r\n", 1, "BIRT", ""},
      // LF line ends and a record ending right after the event.
      {"1 BIRT\n2 DATE 1750\n", 1, "BIRT", "1750"},
      {"1 BIRT", 1, "BIRT", ""},
      {kRecord, 1, "CHR", ""},
      {"1 BIRT\r\n2 PLAC Paris\r\n", 1, "BIRT", ""},
      // A date line at the very end of the record, without a line end.
      {"1 BIRT\r\n2 DATE ABT 1700", 1, "BIRT", "ABT 1700"},
      // A date line before the event does not count.
      {"2 DATE 1600\r\n1 BIRT\r\n", 1, "BIRT", ""},
      {"1 BIRT\r\n2 DATE", 1, "BIRT", ""},
      {"", 1, "BIRT", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getEventDate(c.record, c.level, c.tag), c.expected) << c.record;
}

TEST(GetTagLines, WholeLinesEachWithLineEnd) {
  EXPECT_EQ(getTagLines(kRecord, "FAMS"), "1 FAMS @F12@\r\n");
  EXPECT_EQ(getTagLines(kRecord, "SEX"), "1 SEX M\r\n");
  EXPECT_EQ(getTagLines(kRecord, "NOTE"), "");
  // Two such lines are joined: their pointer then matches nobody.
  const std::string twoWives = "1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 WIFE @I3@\r\n";
  EXPECT_EQ(getTagLines(twoWives, "WIFE"), "1 WIFE @I2@\r\n1 WIFE @I3@\r\n");
  EXPECT_EQ(getPointerFromGedcomLine(getTagLines(twoWives, "WIFE")), "I21 WIFE I3");
  // The last line of a record without a line end.
  EXPECT_EQ(getTagLines("1 HUSB @I1@\r\n1 WIFE @I2@", "WIFE"), "1 WIFE @I2@\r\n");
}

TEST(GetPointerFromGedcomLine, Cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"1 FAMS @F12@", "F12"}, {"1 WIFE @I2@\r\n", "I2"}, {"1 CHIL   @I7@  ", "I7"},
      {"1 FAMS", ""},          {"1 FAMS ", ""},           {"", ""},
  };
  for (const auto& [line, pointer] : cases)
    EXPECT_EQ(getPointerFromGedcomLine(line), pointer) << line;
}

TEST(GetWrittenName, AsTheFileWritesIt) {
  struct Case {
    std::string record;
    std::string given;
    std::string surname;
    bool found;
  };
  const Case cases[] = {
      {kRecord, "Jean", "DUPONT", true},
      // Accents (UTF-8 bytes here), capitals and Roman numerals kept.
      {"1 NAME Hl\xC3\xB6\xC3\xB0vir /\xC3\x9Eorfinnsson/\r\n", "Hl\xC3\xB6\xC3\xB0vir",
       "\xC3\x9Eorfinnsson", true},
      {"1 NAME George III //\r\n", "George III", "", true},
      // A suffix after the surname stays with the given names; spaces tidied.
      {"1 NAME  John  /de  Witt/ Jr.\r\n", "John Jr.", "de Witt", true},
      {"1 NAME Anna\r\n", "Anna", "", true},
      {"1 NAME Anna /Berg\r\n", "Anna", "Berg", true},
      {"1 NAME\r\n", "", "", true},
      // Only a level-1 NAME line, the first one.
      {"1 SEX F\r\n2 NAME X /Y/\r\n1 NAME A /B/\r\n1 NAME C /D/\r\n", "A", "B", true},
      {"1 NAMES X /Y/\r\n", "", "", false},
      {"", "", "", false},
  };
  for (const Case& c : cases) {
    const WrittenName name = getWrittenName(c.record);
    EXPECT_EQ(name.givenNames, c.given) << c.record;
    EXPECT_EQ(name.surname, c.surname) << c.record;
    EXPECT_EQ(name.found, c.found) << c.record;
  }
}

TEST(SpellOutPointers, NotesAndPeople) {
  const PointerLookup notes = [](const std::string& id) -> std::optional<std::string> {
    if (id == "N1") return std::string("First line\nsecond line");
    return std::nullopt;
  };
  const PointerLookup people = [](const std::string& id) -> std::optional<std::string> {
    if (id == "I1") return std::string("Jean Dupont");
    return std::nullopt;
  };
  const std::string record =
      "1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I1@\r\n1 NOTE @N1@\r\n1 MARR\r\n2 NOTE @N1@\r\n"
      "2 NOTE @N9@\r\n1 NOTE plain @text@\r\n1 FAMC @I1@";
  EXPECT_EQ(SpellOutPointers(record, notes, people),
            "1 HUSB Jean Dupont (@I1@)\r\n1 WIFE @I2@\r\n1 CHIL Jean Dupont (@I1@)\r\n"
            "1 NOTE First line\r\n2 CONT second line\r\n1 MARR\r\n"
            "2 NOTE First line\r\n3 CONT second line\r\n2 NOTE @N9@\r\n"
            "1 NOTE plain @text@\r\n1 FAMC @I1@");
  EXPECT_EQ(SpellOutPointers("", notes, people), "");
}

TEST(FormatRawGedcomString, IndentsByLevel) {
  EXPECT_EQ(FormatRawGedcomString("1 BIRT\r\n2 DATE 1850\r\n3 TIME 10:00\r\n1 SEX F\r\n"),
            "  1 BIRT\r\n    2 DATE 1850\r\n      3 TIME 10:00\r\n  1 SEX F\r\n");
  // Levels 10 to 20 are indented as such, not as level 1; above 20 stay put.
  EXPECT_EQ(FormatRawGedcomString("1 A\r\n12 B\r\n21 C\r\n0 D\r\n"),
            "  1 A\r\n" + std::string(24, ' ') + "12 B\r\n21 C\r\n0 D\r\n");
  EXPECT_EQ(FormatRawGedcomString("0 HEAD\r\n1 SOUR x\r\n"), "0 HEAD\r\n  1 SOUR x\r\n");
  // No space after the first character: nothing to show.
  EXPECT_EQ(FormatRawGedcomString(""), "");
  EXPECT_EQ(FormatRawGedcomString("X"), "");
  EXPECT_EQ(FormatRawGedcomString(" 1"), "");
  // A first level that is not a number counts as 0; an absurd one is capped.
  EXPECT_EQ(FormatRawGedcomString("x y"), "x y");
  EXPECT_EQ(FormatRawGedcomString("99999999 y").size(), 198u + 10u);
}

TEST(FormatLifeYears, Cases) {
  struct Case {
    int birth, death;
    QString expected;
  };
  const Case cases[] = {
      {1850, 1920, "  ( o 1850 + 1920)"},
      {1850, 9999, "  ( o 1850)"},
      {0, 1920, "  ( + 1920)"},
      {0, 0, ""},
      {0, 9999, ""},
      {1, 9998, "  ( o 1 + 9998)"},
      {-5, 9999, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatLifeYears(c.birth, c.death), c.expected) << c.birth << " " << c.death;
  EXPECT_EQ(FormatLifeYears(1850, 1920).size(), 18);
}

TEST(ProperCase, EveryWordCapitalised) {
  EXPECT_EQ(ProperCase("SAINT-GERMAIN EN LAYE"), "Saint-germain En Laye");
  EXPECT_EQ(ProperCase("paris,  ÎLE DE FRANCE"), "Paris,  Île De France");
  EXPECT_EQ(ProperCase(""), "");
}

TEST(FromWinnowText, Windows1252) {
  EXPECT_EQ(FromWinnowText("Fran\xE7ois \x80"), QString::fromUtf8("François €"));
}

}  // namespace
}  // namespace ktviewer
