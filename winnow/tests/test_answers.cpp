// What an answer may carry: the living rule, living people in the summary
// and the answers, self-contained answers (carried records, stubs, links as
// the file spells them, no record twice), the header and the statistics.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <kintrail/winnow/winnowgedcom.h>

#include "testsupport.h"

using namespace kt::winnow;
using winnowtest::Lines;

namespace {

// Floors the clock to whole days and takes the calendar year of that date (system_clock is UTC
// time). The living cases give their dates relative to this year, so each pair of cases stays on
// its own side of a limit in whatever year the tests run.
int ThisYear() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

// "2 DATE" of the year `yearsAgo` years before this one.
std::string DateYearsAgo(int yearsAgo) { return "2 DATE " + std::to_string(ThisYear() - yearsAgo); }

// Picks which of the three extraction calls Answer makes: GetASCE, GetDESC or GetFamily.
enum class Kind { Ascendants, Descendants, Family };

// Analyses `gedcom` (records kept), runs one extraction, returns the GEDCOM
// of the answer and, in `stats`, its statistics.
std::string Answer(WinnowGEDCOM& w, const std::string& gedcom, Kind kind, const std::string& id,
                   std::string* stats = nullptr) {
  const auto out = winnowtest::FreshFolder() / "answer.xml";
  w.SetFilename(out.string());
  // Passing true keeps the record lines, so the extraction has lines to copy into the answer.
  w.AnalyzeGedcomData(gedcom, true);
  switch (kind) {
    case Kind::Ascendants: w.GetASCE(id, "1"); break;
    case Kind::Descendants: w.GetDESC(id, "1"); break;
    case Kind::Family: w.GetFamily(id, "1"); break;
  }
  const std::string file = winnowtest::ReadFile(out);
  // "<![CDATA[" is 9 characters, so begin is the first character of the GEDCOM text inside the
  // CDATA section.
  const size_t begin = file.find("<![CDATA[") + 9;
  const size_t end = file.find("]]></data>");
  // "]]></data>" is 10 characters, so the statistics are everything after the closing data
  // element.
  if (stats != nullptr) *stats = file.substr(end + 10);
  return file.substr(begin, end - begin);
}

// The record "0 @id@ ..." of a GEDCOM text with its lines, "" when absent.
std::string Record(const std::string& gedcom, const std::string& id) {
  // The leading CR LF and trailing space make the match the start of a level-0 line with this
  // exact identifier, so "F1" does not find "@F10@". No record is missed at offset 0, because HEAD
  // always comes first.
  const size_t at = gedcom.find("\r\n0 @" + id + "@ ");
  if (at == std::string::npos) return "";
  const size_t end = gedcom.find("\r\n0 ", at + 2);
  // The length end - at runs from at + 2 up to end + 2, so the record keeps the CR LF of its last
  // line. For example, with at = 10 and end = 40 the result is characters 12 to 41. When no
  // level-0 line follows, end is npos and substr takes the rest of the text.
  return gedcom.substr(at + 2, end - at);
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search restarts one character past each match, so overlapping matches are counted too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each case builds a small family around P and checks the verdict for P alone. The pairs of ages
// (101/100, 146/144, 141/139, 86/84, 71/69) bracket each limit of the rule by one or two years.
TEST(WinnowLiving, TheRuleOnOwnDatesAndOnTheFamilyAround) {
  struct Case {
    const char* what;
    std::vector<std::string> own;       // lines of P below its NAME line
    std::string relative;               // "" or the role of R: parent, spouse, child, grandchild
    int relativeBornYearsAgo;
    bool living;
  };
  const std::vector<Case> cases = {
      {"nothing known", {}, "", 0, true},
      {"death without date", {"1 DEAT Y"}, "", 0, false},
      {"burial only", {"1 BURI", "2 PLAC Lyon"}, "", 0, false},
      {"cremation only", {"1 CREM"}, "", 0, false},
      {"born 101 years ago", {"1 BIRT", DateYearsAgo(101)}, "", 0, false},
      {"born 100 years ago", {"1 BIRT", DateYearsAgo(100)}, "", 0, true},
      {"christened 101 years ago", {"1 CHR", DateYearsAgo(101)}, "", 0, false},
      {"born 30 years ago, a parent born 146 years ago", {"1 BIRT", DateYearsAgo(30)}, "parent", 146, true},
      {"undated, parent born 146 years ago", {}, "parent", 146, false},
      {"undated, parent born 144 years ago", {}, "parent", 144, true},
      {"undated, spouse born 141 years ago", {}, "spouse", 141, false},
      {"undated, spouse born 139 years ago", {}, "spouse", 139, true},
      {"undated, child born 86 years ago", {}, "child", 86, false},
      {"undated, child born 84 years ago", {}, "child", 84, true},
      {"undated, grandchild born 71 years ago", {}, "grandchild", 71, false},
      {"undated, grandchild born 69 years ago", {}, "grandchild", 69, true},
  };
  for (const Case& c : cases) {
    // P, the relative R; FP: P's parents' family, FS: P's own family, FK: P's child K's family.
    std::string gedcom = "0 HEAD\r\n0 @P@ INDI\r\n1 NAME Pat /Roe/\r\n";
    for (const std::string& line : c.own) gedcom += line + "\r\n";
    // P always has a parents' family FP and an own family FS. Only who fills the roles around P
    // changes from case to case.
    gedcom += "1 FAMC @FP@\r\n1 FAMS @FS@\r\n";
    const std::string born = "1 BIRT\r\n" + DateYearsAgo(c.relativeBornYearsAgo) + "\r\n";
    const bool grand = c.relative == "grandchild";
    // R gets a birth only when it has a role. As a grandchild, R is a child of FK, the family of
    // P's child K.
    gedcom += "0 @R@ INDI\r\n" + (c.relative.empty() ? std::string() : born) + (grand ? "1 FAMC @FK@\r\n" : "");
    // K is always P's child in FS and the husband in FK. This gives the grandchild path P, FS, K,
    // FK, R.
    gedcom += "0 @K@ INDI\r\n1 FAMC @FS@\r\n1 FAMS @FK@\r\n";
    gedcom += "0 @FP@ FAM\r\n" + std::string(c.relative == "parent" ? "1 HUSB @R@\r\n" : "") + "1 CHIL @P@\r\n";
    gedcom += "0 @FS@ FAM\r\n1 HUSB @P@\r\n" + std::string(c.relative == "spouse" ? "1 WIFE @R@\r\n" : "") +
              (c.relative == "child" ? "1 CHIL @R@\r\n" : "") + "1 CHIL @K@\r\n";
    gedcom += "0 @FK@ FAM\r\n1 HUSB @K@\r\n" + std::string(grand ? "1 CHIL @R@\r\n" : "") + "0 TRLR\r\n";
    // The same text is read with and without its lines, and both readings must give the same
    // verdict. The rule works from what the reading keeps beside the lines, such as deaths and
    // family links.
    for (bool keep : {true, false}) {  // the summary reads without the record lines
      WinnowGEDCOM w;
      w.AnalyzeGedcomData(gedcom, keep);
      EXPECT_EQ(w.IsLiving(w.FindIndiv("P")), c.living) << c.what << (keep ? "" : ", lines not kept");
    }
  }
}

// Three generations that died and three that may live: G (born 1905, died
// 1985) is the great-grandparent of L; his daughter M (1935-2000) is the
// mother of A (born 1960), who married B (born 1960); their children are L
// (born 1990) and U (no dates at all).
const std::string kFamily = Lines(
    {"0 HEAD", "1 CHAR UTF-8", "0 @G@ INDI", "1 NAME Gustave /Lenoir/", "1 BIRT", "2 DATE 1905", "2 PLAC Brest",
     "1 DEAT", "2 DATE 1985", "1 FAMS @F1@", "0 @M@ INDI", "1 NAME Marie /Lenoir/", "1 SEX F", "1 BIRT",
     "2 DATE 1935", "1 DEAT", "2 DATE 2000", "1 FAMC @F1@", "1 FAMS @F2@", "0 @A@ INDI", "1 NAME Alain /Morvan/",
     "1 BIRT", "2 DATE 12 MAY 1960", "2 PLAC Quimper", "1 PHON +33 2 98 00 00 00", "1 FAMC @F2@", "1 FAMS @F3@",
     "0 @B@ INDI", "1 NAME Berthe /Kerbrat/", "1 SEX F", "1 BIRT", "2 DATE 1960", "1 NOTE Lives in Brest",
     "1 FAMS @F3@", "0 @L@ INDI", "1 NAME Louise /Morvan/", "1 SEX F", "1 BIRT", "2 DATE 3 MAR 1990", "2 PLAC Rennes",
     "1 FAMC @F3@", "0 @U@ INDI", "1 NAME Ulysse /Morvan/", "1 OCCU Student", "1 FAMC @F3@", "0 @F1@ FAM",
     "1 HUSB @G@", "1 CHIL @M@", "0 @F2@ FAM", "1 WIFE @M@", "1 CHIL @A@", "0 @F3@ FAM", "1 HUSB @A@", "1 WIFE @B@",
     "1 MARR", "2 DATE 1985", "2 PLAC Quimper", "1 CHIL @L@", "1 CHIL @U@", "0 TRLR"});

TEST(WinnowLiving, TheSummaryLeavesTheLivingOut) {
  WinnowGEDCOM w;
  const auto out = winnowtest::FreshFolder() / "summary.xml";
  w.SetFilename(out.string());
  w.AnalyzeGedcomData(kFamily, false);
  // The summary is built from a reading that did not keep lines. G and M must appear, while A, B,
  // L and U, and every name and place only they carry, must not.
  w.SynthetizeGedcom();
  w.GetXMLindividuals(1);
  const std::string summary = winnowtest::ReadFile(out);
  EXPECT_NE(summary.find("<i id=\"G\""), std::string::npos);
  EXPECT_NE(summary.find("<i id=\"M\""), std::string::npos);
  for (const char* id : {"A", "B", "L", "U"}) EXPECT_EQ(summary.find("<i id=\"" + std::string(id) + "\""), std::string::npos) << id;
  // Nor their names or places.
  for (const char* text : {"MORVAN", "KERBRAT", "QUIMPER", "RENNES"}) EXPECT_EQ(summary.find(text), std::string::npos) << text;
  // The count of individuals left out is exactly the four people who may live.
  EXPECT_EQ(w.LivingLeftOut(), 4);
}

TEST(WinnowLiving, AnswersNameTheLivingOnlyAsStubs) {
  for (Kind kind : {Kind::Descendants, Kind::Family}) {
    WinnowGEDCOM w;
    std::string stats;
    // Descendants of G reach all six people; the family of A reaches the same stubs. The stub
    // checks below hold for both kinds.
    const std::string gedcom = Answer(w, kFamily, kind, kind == Kind::Family ? "A" : "G", &stats);
    EXPECT_EQ(winnowtest::AnswerFaults(gedcom), "");
    if (kind == Kind::Descendants) {
      EXPECT_NE(gedcom.find("0 @G@ INDI\r\n1 NAME Gustave /Lenoir/\r\n1 BIRT\r\n2 DATE 1905"), std::string::npos);
      EXPECT_NE(gedcom.find("2 DATE 2000"), std::string::npos);  // M died
      // Six individuals and three families are written. The year range runs from G's birth to M's
      // death.
      EXPECT_NE(stats.find("nbindi='6' nbfam='3' minYear='1905' maxYear='2000'"), std::string::npos) << stats;
      EXPECT_EQ(w.ExtractedLiving(), 4);
    }
    // A living person becomes a stub: the given name is replaced by "Living", the surname is kept,
    // and only the FAMC and FAMS links stay. A's birth and phone line go.
    EXPECT_EQ(Record(gedcom, "A"), "0 @A@ INDI\r\n1 NAME Living /Morvan/\r\n1 FAMC @F2@\r\n1 FAMS @F3@\r\n");
    EXPECT_EQ(Record(gedcom, "B"), "0 @B@ INDI\r\n1 NAME Living /Kerbrat/\r\n1 FAMS @F3@\r\n");
    EXPECT_EQ(Record(gedcom, "L"), "0 @L@ INDI\r\n1 NAME Living /Morvan/\r\n1 FAMC @F3@\r\n");
    EXPECT_EQ(Record(gedcom, "U"), "0 @U@ INDI\r\n1 NAME Living /Morvan/\r\n1 FAMC @F3@\r\n");
    // The family of two living spouses keeps its links only.
    EXPECT_EQ(Record(gedcom, "F3"), "0 @F3@ FAM\r\n1 HUSB @A@\r\n1 WIFE @B@\r\n1 CHIL @L@\r\n1 CHIL @U@\r\n");
    // "Brest\r\n1 FAMS" matches only B's note line. G's birthplace Brest may appear because G is
    // dead.
    for (const char* text : {"1960", "1990", "Quimper", "Rennes", "+33", "Brest\r\n1 FAMS", "Student", "Alain",
                             "Louise"})
      EXPECT_EQ(gedcom.find(text), std::string::npos) << text;
  }
}

TEST(WinnowLiving, ARequestAboutALivingPersonIsKnownAsOne) {
  WinnowGEDCOM w;
  w.AnalyzeGedcomData(kFamily, true);
  // Read with lines kept, the four possibly living people are reported as living and the two dead
  // ancestors as dead.
  for (const char* id : {"A", "B", "L", "U"}) EXPECT_TRUE(w.IsLiving(w.FindIndiv(id))) << id;
  for (const char* id : {"G", "M"}) EXPECT_FALSE(w.IsLiving(w.FindIndiv(id))) << id;
}

TEST(WinnowAnswer, RecordsPointedToAreCarriedOnceWithWhatTheyPointTo) {
  // N1 is pointed to by P and W, S1 by P and F1, and S1 itself points to R1 and N2. S9 does not
  // exist, and N3 is pointed to only by Q, who is not a descendant of P.
  const std::string gedcom = Lines(
      {"0 HEAD", "1 CHAR ANSEL", "0 @P@ INDI", "1 NAME Paul /Martin/", "1 DEAT Y", "1 NOTE @N1@", "1 SOUR @S1@",
       "2 PAGE 12", "1 OBJE @M1@", "1 SUBM @U1@", "1 SOUR @S9@", "2 PAGE 3", "3 NOTE gone with its source",
       "1 ASSO @Q@", "2 RELA Godfather", "1 FAMS @F1@", "0 @W@ INDI", "1 NAME Wanda /Roy/", "1 DEAT Y",
       "1 NOTE @N1@", "1 FAMS @F1@", "0 @Q@ INDI", "1 NAME Quentin /Roy/", "1 DEAT Y", "1 NOTE @N3@", "0 @F1@ FAM",
       "1 HUSB @P@", "1 WIFE @W@", "1 SOUR @S1@", "0 @N1@ NOTE Shared note", "1 CONT second line",
       "0 @S1@ SOUR", "1 TITL Parish register", "1 REPO @R1@", "1 NOTE @N2@", "0 @R1@ REPO", "1 NAME Archives",
       "0 @N2@ NOTE About the register", "0 @M1@ OBJE", "1 FILE photo.jpg", "0 @U1@ SUBM", "1 NAME Owner",
       "0 @N3@ NOTE Not in the answer", "0 TRLR"});
  WinnowGEDCOM w;
  const std::string answer = Answer(w, gedcom, Kind::Descendants, "P");
  EXPECT_EQ(winnowtest::AnswerFaults(answer), "") << answer;
  // Each pointed-to record is written once even when several copied records reach it. Records
  // reached only through another carried record, R1 and N2, are carried too.
  for (const char* id : {"N1", "S1", "R1", "N2", "M1", "U1"}) EXPECT_EQ(Occurrences(answer, "0 @" + std::string(id) + "@ "), 1u) << id;
  EXPECT_EQ(Record(answer, "N1"), "0 @N1@ NOTE Shared note\r\n1 CONT second line\r\n");
  EXPECT_EQ(Record(answer, "S1"), "0 @S1@ SOUR\r\n1 TITL Parish register\r\n1 REPO @R1@\r\n1 NOTE @N2@\r\n");
  // The source the file lacks goes with the lines below it; Q, pointed to
  // by P's association, is a stub, and his note is not carried.
  EXPECT_EQ(answer.find("@S9@"), std::string::npos);
  EXPECT_EQ(answer.find("gone with its source"), std::string::npos);
  EXPECT_NE(answer.find("1 ASSO @Q@\r\n2 RELA Godfather\r\n"), std::string::npos);
  // Q, outside the descendants of P, is written as a stub with the name ".../.../" and no lines of
  // his own. This keeps P's ASSO pointer resolvable inside the answer.
  EXPECT_EQ(Record(answer, "Q"), "0 @Q@ INDI\r\n1 NAME .../.../\r\n");
  EXPECT_EQ(answer.find("N3"), std::string::npos);
  // Carried records are counted by tag: two notes (N1, N2), and only one source because S9 is
  // absent.
  EXPECT_EQ(w.ExtractedCarried("NOTE"), 2);
  EXPECT_EQ(w.ExtractedCarried("SOUR"), 1);
  EXPECT_EQ(w.ExtractedCarried("REPO"), 1);
  EXPECT_EQ(w.ExtractedCarried("OBJE"), 1);
  EXPECT_EQ(w.ExtractedCarried("SUBM"), 1);

  // Without stubs, a pointer to someone outside the answer goes instead.
  w.SupplementaryLinks = "";
  const std::string bare = Answer(w, gedcom, Kind::Descendants, "P");
  EXPECT_EQ(winnowtest::AnswerFaults(bare), "") << bare;
  // With SupplementaryLinks empty, no stubs are written. The ASSO line and the RELA line below it
  // are dropped rather than left pointing outside the answer.
  EXPECT_EQ(bare.find("ASSO"), std::string::npos);
  EXPECT_EQ(bare.find("Godfather"), std::string::npos);
}

TEST(WinnowAnswer, IdentifiersAreComparedWithoutCaseAndWrittenAsTheFileWritesThem) {
  // The file writes the same identifiers in different cases: Marge's FAMS says @fam_1@ and F1's
  // WIFE says @MARGE@.
  const std::string gedcom = Lines(
      {"0 HEAD", "0 @Homer_Smith@ INDI", "1 NAME Homer /Smith/", "1 DEAT Y", "1 FAMS @Fam_1@", "1 FAMC @Fam_0@",
       "0 @marge@ INDI", "1 NAME Marge /Smith/", "1 DEAT Y", "1 FAMS @fam_1@", "0 @bart@ INDI", "1 NAME Bart /Smith/",
       "1 DEAT Y", "1 FAMC @Fam_1@", "0 @Abe@ INDI", "1 NAME Abe /Smith/", "1 DEAT Y", "1 FAMS @Fam_0@",
       "0 @Fam_1@ FAM", "1 HUSB @Homer_Smith@", "1 WIFE @MARGE@", "1 CHIL @bart@", "0 @Fam_0@ FAM", "1 HUSB @Abe@",
       "1 CHIL @Homer_Smith@", "0 TRLR"});
  // The request in the file's spelling and the request in upper case must find the same person and
  // give the same answer.
  for (const char* request : {"Homer_Smith", "HOMER_SMITH"}) {
    WinnowGEDCOM w;
    const std::string answer = Answer(w, gedcom, Kind::Family, request);
    EXPECT_EQ(winnowtest::AnswerFaults(answer), "") << answer;
    // The family of Homer reaches his own family Fam_1 with Marge and Bart, and his parents'
    // family Fam_0 with Abe. Each record appears exactly once.
    for (const char* record : {"0 @Homer_Smith@ INDI", "0 @Fam_1@ FAM", "0 @marge@ INDI", "0 @bart@ INDI",
                               "0 @Fam_0@ FAM", "0 @Abe@ INDI"})
      EXPECT_EQ(Occurrences(answer, record), 1u) << record << "\n" << answer;
    // Every pointer is written as the pointed-to record spells its identifier, so the odd
    // spellings in the links never reach the answer.
    EXPECT_EQ(answer.find("HOMER_SMITH"), std::string::npos);
    EXPECT_EQ(answer.find("@MARGE@"), std::string::npos);  // written as its record writes it
    EXPECT_EQ(answer.find("@fam_1@"), std::string::npos);
    EXPECT_EQ(w.ExtractedIndividuals(), 4);
  }
}

TEST(WinnowAnswer, LinkOnlyFamiliesAndStubsCarryOnlyLevelOneLinks) {
  const std::string gedcom = Lines(
      {"0 HEAD", "0 @P@ INDI", "1 NAME Paul /Martin/", "1 DEAT Y", "1 FAMC @F1@", "2 PEDI birth", "0 @H@ INDI",
       "1 NAME Henri /Martin/", "1 DEAT Y", "1 FAMS @F1@", "2 NOTE first marriage", "0 @W@ INDI", "1 DEAT Y",
       "1 FAMS @F1@", "0 @F1@ FAM", "1 HUSB @H@", "1 WIFE @W@", "1 MARR", "2 HUSB", "3 AGE 25", "2 WIFE",
       "3 AGE 20", "1 CHIL @P@", "2 _FREL Natural", "0 TRLR"});
  WinnowGEDCOM w;
  // With MaxGen at 1, the answer writes F1 as a link-only family and H as a stub. Both lose every
  // line below level 1.
  w.MaxGen = 1;
  const std::string answer = Answer(w, gedcom, Kind::Ascendants, "P");
  EXPECT_EQ(winnowtest::AnswerFaults(answer), "") << answer;
  // The MARR event with its HUSB/WIFE AGE lines and the _FREL line under CHIL are all dropped.
  // Only the level-1 pointers remain.
  EXPECT_EQ(Record(answer, "F1"), "0 @F1@ FAM\r\n1 HUSB @H@\r\n1 WIFE @W@\r\n1 CHIL @P@\r\n");
  // H's stub keeps its FAMS pointer but not the NOTE below it.
  EXPECT_EQ(Record(answer, "H"), "0 @H@ INDI\r\n1 NAME .../.../\r\n1 FAMS @F1@\r\n");
}

TEST(WinnowAnswer, APersonReachedTwiceInAFamilyCycleIsWrittenOnce) {
  // P married W, who is also P's mother (family FP with H).
  const std::string gedcom = Lines(
      {"0 HEAD", "0 @P@ INDI", "1 SEX M", "1 DEAT Y", "1 FAMS @F1@", "1 FAMC @FP@", "0 @W@ INDI", "1 SEX F",
       "1 DEAT Y", "1 FAMS @F1@", "1 FAMS @FP@", "0 @H@ INDI", "1 DEAT Y", "1 FAMS @FP@", "0 @F1@ FAM", "1 HUSB @P@",
       "1 WIFE @W@", "0 @FP@ FAM", "1 HUSB @H@", "1 WIFE @W@", "1 CHIL @P@", "0 TRLR"});
  WinnowGEDCOM w;
  const std::string answer = Answer(w, gedcom, Kind::Family, "P");
  EXPECT_EQ(winnowtest::AnswerFaults(answer), "") << answer;
  // W is reached both as P's wife through F1 and as his mother through FP. She must still be
  // written once.
  EXPECT_EQ(Occurrences(answer, "0 @W@ INDI"), 1u);
  // The three people are P, W and H.
  EXPECT_EQ(w.ExtractedIndividuals(), 3);
}

TEST(WinnowAnswer, RecordsTypedByTheirTagAreNotPeople) {
  // N1's text contains "INDI" and FAM5 is a source. Only the level-0 tag decides what a record is,
  // so the reading must count I1 alone.
  const std::string gedcom = Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME Ann /Lee/", "1 DEAT Y",
                                    "0 @N1@ NOTE Private INDIvidual notes: the code of the safe is 1234",
                                    "0 @FAM5@ SOUR", "1 TITL Census", "0 TRLR"});
  WinnowGEDCOM w;
  std::string stats;
  // The request names a note, not a person. The answer must copy nothing from that note and report
  // no individuals or families.
  const std::string answer = Answer(w, gedcom, Kind::Descendants, "N1", &stats);
  EXPECT_EQ(w.LIndividualsCount, 1);
  EXPECT_EQ(w.LMarriagesCount, 0);
  EXPECT_EQ(answer.find("safe"), std::string::npos);
  EXPECT_NE(stats.find("nbindi='0' nbfam='0'"), std::string::npos);
}

TEST(WinnowAnswer, HeaderNamesTheVersionAndStatisticsComeFromLifeEvents) {
  WinnowGEDCOM w;
  std::string stats;
  const std::string answer =
      Answer(w,
             Lines({"0 HEAD", "1 CHAR UTF-8", "0 @P@ INDI", "1 BIRT", "2 DATE 1894", "1 DEAT", "2 DATE 1960",
                    "1 SOUR @S1@", "2 DATA", "3 DATE 1 JAN 2010", "1 CHAN", "2 DATE 4 MAY 2015", "0 @S1@ SOUR",
                    "1 CHAN", "2 DATE 2016", "0 TRLR"}),
             Kind::Ascendants, "P", &stats);
  // The header's SOUR and GEDC lines are fixed, followed by the file's own CHAR line.
  EXPECT_EQ(answer.substr(0, answer.find("0 @P@")),
            "0 HEAD\r\n1 SOUR Kintrail\r\n2 VERS 1.0\r\n1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n"
            "1 CHAR UTF-8\r\n");
  // Only the birth and death years count. The dates under SOUR DATA and under CHAN (2010, 2015,
  // 2016) are left out of the range.
  EXPECT_NE(stats.find("minYear='1894' maxYear='1960'"), std::string::npos) << stats;

  // A 7.0 file's answer declares 7.0, names no character set (7.0 is
  // UTF-8) and keeps its @VOID@ pointers; its shared notes are carried.
  const std::string answer7 = Answer(
      w,
      Lines({"0 HEAD", "1 GEDC", "2 VERS 7.0", "0 @P@ INDI", "1 NAME Ann /Lee/", "1 DEAT Y", "1 SNOTE @N1@",
             "1 ASSO @VOID@", "2 ROLE FRIEND", "0 @N1@ SNOTE A shared note", "0 TRLR"}),
      Kind::Ascendants, "P");
  // This second reading replaces the first model in the same object. The header now ends after
  // GEDC VERS, with no FORM or CHAR line.
  EXPECT_EQ(answer7.substr(0, answer7.find("0 @P@")), "0 HEAD\r\n1 SOUR Kintrail\r\n2 VERS 1.0\r\n1 GEDC\r\n2 VERS 7.0\r\n");
  EXPECT_NE(answer7.find("1 ASSO @VOID@\r\n2 ROLE FRIEND\r\n"), std::string::npos) << answer7;
  EXPECT_NE(answer7.find("0 @N1@ SNOTE A shared note\r\n"), std::string::npos) << answer7;
  EXPECT_EQ(winnowtest::AnswerFaults(answer7, true), "") << answer7;
}

}  // namespace
