// Reading GEDCOM files into the object model.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include <kintrail/winnow/winnowgedcom.h>

#include "testsupport.h"

using kt::winnow::TCGedcomIndividual;
using kt::winnow::WinnowGEDCOM;
using winnowtest::Lines;

namespace {

// Reads `text` through a file, the way hosts do.
void ReadText(WinnowGEDCOM& w, const std::string& text, bool keep = true) {
  // Each call writes the text to in.ged in the folder FreshFolder returns and reads it back with
  // AnalyzeGedcom, so these tests go through the file reader and not through AnalyzeGedcomData;
  // keep is passed on and decides whether record lines are kept in gedcomString.
  const auto path = winnowtest::FreshFolder() / "in.ged";
  winnowtest::WriteFile(path, text);
  w.AnalyzeGedcom(path.string(), keep);
}

// Lines ends each line in CR LF, which the next tests rely on: "0 TRLR\r\n" is the last eight
// bytes, and the line-end test splits at each CR LF.
const std::string kTenLines = Lines({"0 HEAD", "1 CHAR ANSEL", "0 @I1@ INDI", "1 NAME Jean /Dupont/", "1 SEX F",
                                     "1 BIRT", "2 DATE 12 MAR 1850", "2 PLAC Paris", "0 TRLR"});

// Given names come before the slashes and the surname from inside them, both upper-cased. SEX F
// gives 1, the birth year is taken from the date, and deathDate keeps 9999 when there is no death
// line. gedcomString holds the record's lines after its level 0 line, each ending in CR LF.
TEST(WinnowReading, TheTenLineFile) {
  WinnowGEDCOM w;
  ReadText(w, kTenLines);
  ASSERT_EQ(w.LIndividualsCount, 1);
  const auto p = w.getIndiv(0);
  EXPECT_EQ(p->Id, "I1");
  EXPECT_EQ(p->firstNames, "JEAN");
  EXPECT_EQ(p->Name, "DUPONT");
  EXPECT_EQ(p->Sex, 1);
  EXPECT_EQ(p->birthDate, 1850);
  EXPECT_EQ(p->birthPlace, "PARIS");
  EXPECT_EQ(p->deathDate, 9999);
  EXPECT_EQ(p->deathPlace, "");
  EXPECT_EQ(w.CharSet(), "ANSEL");
  EXPECT_EQ(p->gedcomString, "1 NAME Jean /Dupont/\r\n1 SEX F\r\n1 BIRT\r\n2 DATE 12 MAR 1850\r\n2 PLAC Paris\r\n");
  EXPECT_EQ(w.Status(), kt::winnow::StatusReadingDone);

  // A second read on the same object replaces the first model, and with keep false the new
  // individual keeps no lines.
  ReadText(w, kTenLines, false);
  EXPECT_EQ(w.getIndiv(0)->gedcomString, "");
}

TEST(WinnowReading, TheRecordStillOpenAtTheEndIsNotAdded) {
  WinnowGEDCOM w;
  // Cutting the last eight bytes drops "0 TRLR\r\n", so no level 0 line follows the INDI record to
  // close it.
  ReadText(w, kTenLines.substr(0, kTenLines.size() - 8));  // without "0 TRLR"
  EXPECT_EQ(w.LIndividualsCount, 0);
}

TEST(WinnowReading, LineEndsCrLfCrAndLfReadAlike) {
  for (std::string_view end : {"\r\n", "\n", "\r"}) {
    std::string text;
    // Rebuilds kTenLines with each CR LF swapped for end. Adding 2 skips the pair, and because
    // kTenLines ends in CR LF the last find lands on the final pair, so at then equals the size
    // and the loop stops before find could return npos.
    for (size_t at = 0, next; at < kTenLines.size(); at = next + 2) {
      next = kTenLines.find("\r\n", at);
      text += kTenLines.substr(at, next - at);
      text += end;
    }
    WinnowGEDCOM w;
    ReadText(w, text);
    ASSERT_EQ(w.LIndividualsCount, 1) << "line end size " << end.size();
    EXPECT_EQ(w.getIndiv(0)->birthPlace, "PARIS");
    // The kept lines always end in CR LF.
    EXPECT_EQ(w.getIndiv(0)->gedcomString.substr(0, 22), "1 NAME Jean /Dupont/\r\n");
  }
}

TEST(WinnowReading, NameAndSexLines) {
  struct Case {
    std::string line;
    std::string firstNames, name;
  };
  // Text after the surname joins the given names, so "John /Smith/ Jr" keeps both spaces and gives
  // "JOHN  JR". A name without slashes is all given names with an empty surname. Spaces inside the
  // slashes and at the end are trimmed.
  for (const Case& c : std::vector<Case>{{"1 NAME John /Smith/ Jr", "JOHN  JR", "SMITH"},
                                         {"1 NAME John Smith", "JOHN SMITH", ""},
                                         {"1 NAME  /van der Berg/  ", "", "VAN DER BERG"}}) {
    WinnowGEDCOM w;
    ReadText(w, Lines({"0 HEAD", "0 @I1@ INDI", c.line, "0 TRLR"}));
    ASSERT_EQ(w.LIndividualsCount, 1);
    EXPECT_EQ(w.getIndiv(0)->firstNames, c.firstNames) << c.line;
    EXPECT_EQ(w.getIndiv(0)->Name, c.name) << c.line;
  }
  struct SexCase {
    std::string line;
    int sex;
  };
  // Only a lone F, in either case and with trailing spaces allowed, gives 1. "FEMALE", M and an
  // empty value all give 0.
  for (const SexCase& c : std::vector<SexCase>{{"1 SEX f", 1}, {"1 SEX F  ", 1}, {"1 SEX FEMALE", 0}, {"1 SEX M", 0}, {"1 SEX", 0}}) {
    WinnowGEDCOM w;
    ReadText(w, Lines({"0 HEAD", "0 @I1@ INDI", c.line, "0 TRLR"}));
    EXPECT_EQ(w.getIndiv(0)->Sex, c.sex) << c.line;
  }
}

TEST(WinnowReading, BirthBaptismDeathAndBurialRules) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int16_t birth, death;
    std::string birthPlace, deathPlace;
  };
  // BAPM and CHR fill the birth year only while no birth year is known, and a later BIRT
  // overwrites them. Their place still fills an empty birthPlace. A death without a year sets 0
  // and then blocks the burial, and a range yields its last year. Dates count at level 3 but not
  // at level 4. Any BC, B.C., B.C.E. or BCE era, in any case, leaves no year (0). ABC, BCD and
  // "(BC)" are not taken for the era.
  const std::vector<Case> cases = {
      {"baptism before birth is overwritten", {"1 BAPM", "2 DATE 1851", "2 PLAC A", "1 BIRT", "2 DATE 1850", "2 PLAC B"}, 1850, 9999, "B", ""},
      {"baptism after a birth year is ignored", {"1 BIRT", "2 DATE 1850", "1 BAPM", "2 DATE 1851", "2 PLAC A"}, 1850, 9999, "A", ""},
      {"birth without year lets baptism in", {"1 BIRT", "2 DATE MAY 12", "1 BAPM", "2 DATE 3 JUN 1851"}, 1851, 9999, "", ""},
      {"death without year gives 0 and blocks burial", {"1 DEAT", "2 DATE UNKNOWN", "1 BURI", "2 DATE 1900"}, 0, 0, "", ""},
      {"burial when no death", {"1 BURI", "2 DATE BET 1899 AND 1900", "2 PLAC Lyon"}, 0, 1900, "", "LYON"},
      {"death place kept over burial place", {"1 DEAT", "2 PLAC Nice", "1 BURI", "2 PLAC Lyon"}, 0, 9999, "", "NICE"},
      {"level 3 date under a source counts", {"1 BIRT", "2 SOUR @S1@", "3 DATE 1777"}, 1777, 9999, "", ""},
      {"level 4 is ignored", {"1 BIRT", "2 SOUR @S1@", "3 DATA", "4 DATE 1777"}, 0, 9999, "", ""},
      {"later line of a tag overwrites", {"1 BIRT", "2 DATE 1850", "1 BIRT", "2 DATE 1852"}, 1852, 9999, "", ""},
      // Christening stands for the birth as baptism does.
      {"christening without birth", {"1 CHR", "2 DATE 3 MAR 1701", "2 PLAC Rouen"}, 1701, 9999, "ROUEN", ""},
      {"christening after a birth fills the place", {"1 BIRT", "2 DATE 1700", "1 CHR", "2 DATE 1701", "2 PLAC Rouen"}, 1700, 9999, "ROUEN", ""},
      {"birth after christening wins", {"1 CHR", "2 DATE 1701", "2 PLAC Rouen", "1 BIRT", "2 DATE 1700", "2 PLAC Caen"}, 1700, 9999, "CAEN", ""},
      {"the first of christening and baptism", {"1 CHR", "2 DATE 1701", "1 BAPM", "2 DATE 1702"}, 1701, 9999, "", ""},
      // A date before Christ has no year.
      {"ABT 560 BC", {"1 BIRT", "2 DATE ABT 560 BC"}, 0, 9999, "", ""},
      {"B.C. death", {"1 DEAT", "2 DATE 15 MAR 144 B.C.", "1 BURI", "2 DATE 1900"}, 0, 0, "", ""},
      {"B.C.E. after the last year", {"1 DEAT", "2 DATE FROM 1850 TO 144 b.c.e."}, 0, 0, "", ""},
      {"560BC, then a christening", {"1 BIRT", "2 DATE 560bc", "1 CHR", "2 DATE 1701"}, 1701, 9999, "", ""},
      {"BCE in a range", {"1 DEAT", "2 DATE BET 110 BCE AND 100 BCE"}, 0, 0, "", ""},
      {"words that only hold BC", {"1 BIRT", "2 DATE ABC 1850 BCD (BC)"}, 1850, 9999, "", ""},
  };
  // Each case builds a file that holds the single individual I1 made from its lines.
  for (const Case& c : cases) {
    std::string text = Lines({"0 HEAD", "0 @I1@ INDI"});
    for (const std::string& l : c.lines) text += l + "\r\n";
    text += "0 TRLR\r\n";
    WinnowGEDCOM w;
    ReadText(w, text);
    ASSERT_EQ(w.LIndividualsCount, 1) << c.what;
    const auto p = w.getIndiv(0);
    EXPECT_EQ(p->birthDate, c.birth) << c.what;
    EXPECT_EQ(p->deathDate, c.death) << c.what;
    EXPECT_EQ(p->birthPlace, c.birthPlace) << c.what;
    EXPECT_EQ(p->deathPlace, c.deathPlace) << c.what;
  }
}

// The first NAME line holding a given name or a surname names the person. Later NAME lines,
// married or aka, do not replace it, and empty NAME lines are skipped.
TEST(WinnowReading, TheFirstNameThatNamesThePersonIsKept) {
  struct Case {
    std::vector<std::string> lines;
    std::string firstNames, name;
  };
  const std::vector<Case> cases = {
      {{"1 NAME Mary /Smith/", "1 NAME Mary /Jones/"}, "MARY", "SMITH"},  // birth name before married name
      {{"1 NAME Mary /Smith/", "2 GIVN Mary", "1 NAME Molly /Smith/", "2 TYPE aka"}, "MARY", "SMITH"},
      {{"1 NAME /Smith/", "1 NAME John /Doe/"}, "", "SMITH"},  // a surname alone names the person
      {{"1 NAME", "1 NAME  ", "1 NAME Ann /Lee/"}, "ANN", "LEE"},  // empty NAME lines do not
  };
  for (const Case& c : cases) {
    std::string text = Lines({"0 HEAD", "0 @I1@ INDI"});
    for (const std::string& l : c.lines) text += l + "\r\n";
    // I2 shows that the name state of I1 does not carry into the next record.
    text += Lines({"0 @I2@ INDI", "1 NAME Next /One/", "0 TRLR"});
    WinnowGEDCOM w;
    ReadText(w, text);
    ASSERT_EQ(w.LIndividualsCount, 2) << c.lines[0];
    EXPECT_EQ(w.getIndiv(0)->firstNames, c.firstNames) << c.lines[0];
    EXPECT_EQ(w.getIndiv(0)->Name, c.name) << c.lines[0];
    EXPECT_EQ(w.getIndiv(1)->Name, "ONE");  // the next record starts unnamed
  }
}

// Tabs are trimmed around the given names, inside the slashes and around a place, so after
// SynthetizeGedcom the tabbed surname and the plain one make a single LastNames entry.
TEST(WinnowReading, TabsAroundNamesAndPlacesAreTrimmed) {
  WinnowGEDCOM w;
  ReadText(w, Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME\tIda\t/OF BAMBROUGH\t/\t", "1 DEAT", "2 PLAC \tBamburgh\t",
                     "0 @I2@ INDI", "1 NAME Ida /OF BAMBROUGH/", "0 TRLR"}));
  ASSERT_EQ(w.LIndividualsCount, 2);
  EXPECT_EQ(w.getIndiv(0)->Name, "OF BAMBROUGH");
  EXPECT_EQ(w.getIndiv(0)->firstNames, "IDA");
  EXPECT_EQ(w.getIndiv(0)->deathPlace, "BAMBURGH");
  w.SynthetizeGedcom();
  EXPECT_EQ(w.LastNames().size(), 1u);  // one surname, not two
}

TEST(WinnowReading, RecordKindsIdentifiersAndMarriages) {
  WinnowGEDCOM w;
  // A record's kind is its tag, the word after the cross-reference: a
  // source whose identifier holds "FAM" and notes that speak of
  // individuals are neither families nor individuals.
  ReadText(w, Lines({"0 HEAD", "0 @i1@ INDI", "1 FAMS @f5@", "1 OCCU Forgeron \xE0 Lyon", "0 @FAM5@ SOUR",
                     "1 TITL Parish of INDIes", "0 @N1@ NOTE Private INDIvidual notes",
                     "0 @N0030@ NOTE Records not imported into INDI (individual)", "0 @F5@ FAM",
                     "1 HUSB @i1@", "1 WIFE @I2@", "1 MARR", "2 DATE  1 JAN 1900 ", "2 PLAC  \xC9vian ", "0 @N2@ NOTE",
                     "1 HUSB @X@", "0 @HEAD1@ SUBM", "0 TRLR"}));
  ASSERT_EQ(w.LIndividualsCount, 1);
  EXPECT_EQ(w.getIndiv(0)->Id, "I1");
  EXPECT_EQ(w.getIndiv(0)->occupation, "FORGERON A LYON");
  EXPECT_EQ(w.getIndiv(0)->gedcomString, "1 FAMS @f5@\r\n1 OCCU Forgeron \xE0 Lyon\r\n");  // links as written
  ASSERT_EQ(w.LMarriagesCount, 1);
  const auto f = w.getMarri(0);
  EXPECT_EQ(f->Id, "F5");
  EXPECT_EQ(f->husbandID, "I1");
  EXPECT_EQ(f->WifeID, "I2");
  EXPECT_EQ(f->udate, "1 JAN 1900");
  EXPECT_EQ(f->place, "\xC9vian");  // as written, not normalised
}

// A line starting with a space is kept, but it closes the record: I1 keeps " 1 SEX F" without
// reading the sex, and drops the next NAME line. The empty line closes I2 the same way, keeping
// only "\r\n".
TEST(WinnowReading, ALineStartingWithASpaceClosesTheRecord) {
  WinnowGEDCOM w;
  ReadText(w, Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", " 1 SEX F", "1 NAME C /D/", "0 @I2@ INDI", "",
                     "1 NAME E /F/", "0 TRLR"}));
  ASSERT_EQ(w.LIndividualsCount, 2);
  EXPECT_EQ(w.getIndiv(0)->Name, "B");
  EXPECT_EQ(w.getIndiv(0)->Sex, 0);
  EXPECT_EQ(w.getIndiv(0)->gedcomString, "1 NAME A /B/\r\n 1 SEX F\r\n");
  EXPECT_EQ(w.getIndiv(1)->gedcomString, "\r\n");
  EXPECT_EQ(w.getIndiv(1)->Name, "");
}

// The swap to apostrophes holds in the fields and in the kept text alike.
TEST(WinnowReading, DoubleQuotesBecomeApostrophes) {
  WinnowGEDCOM w;
  ReadText(w, Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME Jim \"Red\" /O\"Neil/", "0 TRLR"}));
  EXPECT_EQ(w.getIndiv(0)->firstNames, "JIM 'RED'");
  EXPECT_EQ(w.getIndiv(0)->Name, "O'NEIL");
  EXPECT_EQ(w.getIndiv(0)->gedcomString, "1 NAME Jim 'Red' /O'Neil/\r\n");
}

// With CHAR ANSEL the fields are converted and folded to plain upper case, while gedcomString
// keeps the bytes as written and RecordTextCharSet reports ANSEL. The second read on the same
// object declares IBMPC, and those bytes are converted too.
TEST(WinnowReading, AnselAndIbmPcFilesAreConvertedButKeptAsWritten) {
  WinnowGEDCOM w;
  ReadText(w, Lines({"0 HEAD", "1 CHAR ANSEL", "0 @I1@ INDI", "1 NAME Jos\xE2" "e /M\xE2x/", "0 TRLR"}));
  EXPECT_EQ(w.getIndiv(0)->firstNames, "JOSE");  // é, then folded
  EXPECT_EQ(w.getIndiv(0)->Name, "MX");          // acute on x: no such letter, the plain x
  EXPECT_EQ(w.getIndiv(0)->gedcomString, "1 NAME Jos\xE2" "e /M\xE2x/\r\n");
  EXPECT_EQ(w.RecordTextCharSet(), "ANSEL");

  ReadText(w, Lines({"0 HEAD", "1 CHAR IBMPC", "0 @I1@ INDI", "1 NAME Fran\x87ois /M\x81ller/", "0 TRLR"}));
  EXPECT_EQ(w.getIndiv(0)->firstNames, "FRANCOIS");
  EXPECT_EQ(w.getIndiv(0)->Name, "MULLER");
}

// "Jérôme /Lefèvre/" in UTF-8, and the place "Évian".
const std::string kUtf8Name = "1 NAME J\xC3\xA9r\xC3\xB4me /Lef\xC3\xA8vre/";
const std::string kUtf8Place = "2 PLAC \xC3\x89vian";

// Turns ASCII and two-byte UTF-8 into UTF-16 code units, in the order bigEndian picks, with a
// byte-order mark when bom is set. For the bytes 0xC3 0xA9: ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) =
// 0xC0 | 0x29 = 0xE9. Little-endian writes E9 00 and big-endian writes 00 E9.
std::string Utf16(std::string_view ascii_or_utf8, bool bigEndian, bool bom) {
  std::string out;
  auto put = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  if (bom) put(0xFEFF);
  for (size_t i = 0; i < ascii_or_utf8.size();) {
    const auto c = static_cast<unsigned char>(ascii_or_utf8[i]);
    if (c < 0x80) {
      put(c);
      i += 1;
    } else {  // two-byte sequences only in these fixtures
      put(static_cast<char16_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(ascii_or_utf8[i + 1]) & 0x3F)));
      i += 2;
    }
  }
  return out;
}

// Every encoding yields the same folded fields. CharSet reports ANSI for the byte-order mark or no
// CHAR line, UTF-8 when declared, and UNICODE for any UTF-16 input. The record text is always held
// as UTF-8 with CR LF, even though the body used LF.
TEST(WinnowReading, UnicodeFilesAreReadAsWindows1252) {
  const std::string body = Lines({"0 @I1@ INDI", kUtf8Name, "1 BIRT", kUtf8Place, "0 TRLR"}, "\n");
  struct Case {
    const char* what;
    std::string bytes;
    std::string charSet;
  };
  const std::vector<Case> cases = {
      {"byte-order mark", "\xEF\xBB\xBF" + Lines({"0 HEAD"}, "\n") + body, "ANSI"},
      {"CHAR UTF-8", Lines({"0 HEAD", "1 CHAR UTF-8"}, "\n") + body, "UTF-8"},
      {"no character set named", Lines({"0 HEAD"}, "\n") + body, "ANSI"},
      {"UTF-16 LE", Utf16(Lines({"0 HEAD", "1 CHAR UNICODE"}) + body, false, false), "UNICODE"},
      {"UTF-16 BE", Utf16(Lines({"0 HEAD"}) + body, true, false), "UNICODE"},
      {"UTF-16 LE with mark", Utf16(Lines({"0 HEAD"}) + body, false, true), "UNICODE"},
      {"UTF-16 BE with mark", Utf16(Lines({"0 HEAD"}) + body, true, true), "UNICODE"},
  };
  for (const Case& c : cases) {
    WinnowGEDCOM w;
    ReadText(w, c.bytes);
    ASSERT_EQ(w.LIndividualsCount, 1) << c.what;
    const auto p = w.getIndiv(0);
    EXPECT_EQ(p->firstNames, "JEROME") << c.what;
    EXPECT_EQ(p->Name, "LEFEVRE") << c.what;
    EXPECT_EQ(p->birthPlace, "EVIAN") << c.what;
    EXPECT_EQ(w.CharSet(), c.charSet) << c.what;
    EXPECT_EQ(w.RecordTextCharSet(), "UTF-8") << c.what;
    EXPECT_EQ(p->gedcomString, kUtf8Name + "\r\n1 BIRT\r\n" + kUtf8Place + "\r\n") << c.what;
  }
}

// Bytes below 0x20 other than tab are dropped from identifiers, fields and kept lines. A tab
// inside a place stays, and the space before the dropped 0x1F stays in the kept line but is
// trimmed from the field.
TEST(WinnowReading, ControlBytesAreDroppedFromFieldsAndKeptLines) {
  struct Case {
    const char* what;
    std::string bytes;  // the file
    std::string id, firstNames, name, birthPlace, kept;
  };
  // Built as a one-byte string because a "\0" inside a literal would end the C string before
  // operator+ saw the rest.
  const std::string nul(1, '\0');
  const std::vector<Case> cases = {
      {"NUL and 0x01 in a name", "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Jo" + nul + "hn /Sm\x01ith/\r\n0 TRLR\r\n", "I1",
       "JOHN", "SMITH", "", "1 NAME John /Smith/\r\n"},
      {"0x1F at the end of a place, tab kept inside", "0 HEAD\r\n0 @I1@ INDI\r\n1 BIRT\r\n2 PLAC Le\tMans \x1F\r\n0 TRLR\r\n",
       "I1", "", "", "LE\tMANS", "1 BIRT\r\n2 PLAC Le\tMans \r\n"},
      {"in an identifier", "0 HEAD\r\n0 @I\x02" "1@ INDI\r\n1 NAME A /B/\r\n0 TRLR\r\n", "I1", "A", "B", "",
       "1 NAME A /B/\r\n"},
      {"malformed UTF-8 holding a NUL", "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Ren\xC3" + nul + "e /X/\r\n0 TRLR\r\n",
       "I1", "RENAE", "X", "", "1 NAME Ren\xC3" "e /X/\r\n"},  // the stray byte reads as Ã
      {"UTF-16 code U+0001", Utf16(Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME A\x01" "B /C/", "0 TRLR"}), false, true), "I1",
       "AB", "C", "", "1 NAME AB /C/\r\n"},
  };
  for (const Case& c : cases) {
    WinnowGEDCOM w;
    ReadText(w, c.bytes);
    ASSERT_EQ(w.LIndividualsCount, 1) << c.what;
    const auto p = w.getIndiv(0);
    EXPECT_EQ(p->Id, c.id) << c.what;
    EXPECT_EQ(p->firstNames, c.firstNames) << c.what;
    EXPECT_EQ(p->Name, c.name) << c.what;
    EXPECT_EQ(p->birthPlace, c.birthPlace) << c.what;
    EXPECT_EQ(p->gedcomString, c.kept) << c.what;
  }
}

// Declaring ANSI makes the reader take the bytes one by one even though they form valid UTF-8. The
// first is upper-cased and folded, the second is kept as is.
TEST(WinnowReading, A1252FileThatNamesItsCharacterSetIsNotTakenForUtf8) {
  WinnowGEDCOM w;
  ReadText(w, Lines({"0 HEAD", "1 CHAR ANSI", "0 @I1@ INDI", "1 NAME \xC3\xA9mile /X/", "0 TRLR"}));
  EXPECT_EQ(w.getIndiv(0)->firstNames, "A\xA9MILE");  // Ã© upper-cased and folded as designed
  EXPECT_EQ(w.RecordTextCharSet(), "ANSI");
}

// The file has a byte-order mark, a double space after a level, trailing spaces after values and
// after INDI, links to records that do not exist, and no final line end. None of these costs a
// record or a field.
TEST(WinnowReading, OdditiesOfRealFilesLoseNoRecord) {
  const std::string text = "\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n0  @I1@ INDI\n1 NAME A /B/  \n1 SEX F \n"
                           "1 FAMS @F9@\n0 @I2@ INDI \n1 NAME C /D/\n1 FAMC @NOWHERE@\n0 @F9@ FAM\n1 WIFE @I1@\n"
                           "1 CHIL @I404@\n0 TRLR";
  WinnowGEDCOM w;
  ReadText(w, text);
  ASSERT_EQ(w.LIndividualsCount, 2);
  ASSERT_EQ(w.LMarriagesCount, 1);
  EXPECT_EQ(w.getIndiv(0)->Id, "I1");
  EXPECT_EQ(w.getIndiv(0)->Name, "B");
  EXPECT_EQ(w.getIndiv(0)->Sex, 1);
  EXPECT_EQ(w.getIndiv(1)->Name, "D");
  EXPECT_EQ(w.getMarri(0)->WifeID, "I1");
}

// Individuals are reported at numbers 31, 63 and 95 and marriages at 15 and 31. A closing event
// then carries the final individual count of 100 with its own status value.
TEST(WinnowReading, EventsAreThinnedAndEndWithTheFinalCount) {
  std::string text = "0 HEAD\r\n";
  for (int i = 0; i < 100; ++i) text += "0 @I" + std::to_string(i) + "@ INDI\r\n";
  for (int i = 0; i < 33; ++i) text += "0 @F" + std::to_string(i) + "@ FAM\r\n";
  text += "0 TRLR\r\n";
  WinnowGEDCOM w;
  winnowtest::EventLog log;
  w.Advise(&log);
  ReadText(w, text);
  using E = winnowtest::EventLog::Event;
  EXPECT_EQ(log.events, (std::vector<E>{{1, 31, 2}, {1, 63, 2}, {1, 95, 2}, {2, 15, 2}, {2, 31, 2}, {1, 100, 3}}));
}

// The failed read throws std::system_error holding ENOENT. It also leaves the model of the earlier
// read emptied and Status at StatusReading.
TEST(WinnowReading, AnUnreadableFileThrowsWithErrnoAndKeepsStatusReading) {
  WinnowGEDCOM w;
  ReadText(w, kTenLines);
  try {
    w.AnalyzeGedcom((winnowtest::FreshFolder() / "missing.ged").string(), true);
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  EXPECT_EQ(w.Status(), kt::winnow::StatusReading);
  EXPECT_EQ(w.LIndividualsCount, 0);
}

// head is 8 + 13 + 7 = 28 bytes. For a cut of 1 MiB, note is 1048576 - 1 - 28 = 1048547 bytes, so
// the CR sits at offset 1048575, the last byte of the first block, and the LF begins the next
// block. A cut of 1 MiB + 1 keeps the pair whole, and 2 MiB splits it at the second block's end.
TEST(WinnowReading, ACrLfCutBetweenTwoReadBlocksIsOneLineEnd) {
  const std::string head = "0 HEAD\r\n0 @I1@ INDI\r\n1 NOTE ";
  for (size_t cut : {size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{2} << 20)}) {
    // The CR of the NOTE line is the last byte of a block when cut is a block size.
    const std::string note(cut - 1 - head.size(), 'x');
    const std::string text = head + note + "\r\n1 NAME A /B/\r\n0 TRLR\r\n";
    WinnowGEDCOM w;
    ReadText(w, text);
    ASSERT_EQ(w.LIndividualsCount, 1) << cut;
    EXPECT_EQ(w.getIndiv(0)->Name, "B") << cut;
    EXPECT_EQ(w.getIndiv(0)->gedcomString, "1 NOTE " + note + "\r\n1 NAME A /B/\r\n") << cut;
  }
}

TEST(WinnowReading, FileAndMemoryAgreeAcrossReadBlocks) {
  // Records straddling the reader's 1 MiB blocks, some with CR LF
  // pairs cut between two blocks.
  std::string text = "0 HEAD\r\n";
  int n = 0;
  // Grows past 3 MiB + 4096 using bare CR, CR LF and bare LF ends and notes of 0 to 60 bytes, so
  // block boundaries fall at many offsets within lines.
  while (text.size() < (3u << 20) + 4096) {
    text += "0 @I" + std::to_string(n) + "@ INDI\r1 NAME A" + std::to_string(n) + " /N" + std::to_string(n % 97) +
            "/\r\n1 BIRT\n2 DATE " + std::to_string(1000 + n % 999) + "\r\n1 NOTE " + std::string(n % 61, 'x') + "\r\n";
    ++n;
  }
  text += "0 TRLR";
  WinnowGEDCOM fromFile, fromMemory;
  ReadText(fromFile, text);
  // The same text read from memory is the reference. Any difference in kept lines points at the
  // block handling of the file reader.
  fromMemory.AnalyzeGedcomData(text, true);
  ASSERT_EQ(fromFile.LIndividualsCount, n);
  ASSERT_EQ(fromMemory.LIndividualsCount, n);
  for (int i = 0; i < n; ++i) {
    const auto a = fromFile.getIndiv(i), b = fromMemory.getIndiv(i);
    ASSERT_EQ(a->gedcomString, b->gedcomString) << i;
    ASSERT_EQ(a->firstNames, "A" + std::to_string(i));
    // n % 999 keeps each year within 1000 to 1998, so each one is a plain four-digit year.
    ASSERT_EQ(a->birthDate, 1000 + i % 999);
  }
}

}  // namespace
