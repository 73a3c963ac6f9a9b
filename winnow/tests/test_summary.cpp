// Synthesis and the summary XML, byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include <kintrail/winnow/winnowgedcom.h>

#include "testsupport.h"

using namespace kt::winnow;
using winnowtest::Lines;

namespace {

// Passed to SetStringAtBeginning, it becomes the file's first bytes. A CRLF follows it, and the
// same CRLF opens the file when no beginning string is set.
const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// Writes the summary of `gedcom` and returns the file's bytes.
std::string Summary(WinnowGEDCOM& w, const std::string& gedcom, int32_t id = 1, bool synthesise = true) {
  // The summary is written by GetXMLindividuals, to the name given here.
  const auto out = winnowtest::FreshFolder() / "summary.xml";
  w.SetFilename(out.string());
  w.AnalyzeGedcomData(gedcom, false);
  // Without synthesis the name and place lists stay empty, as WithoutSynthesisTheListsAreEmpty
  // expects.
  if (synthesise) w.SynthetizeGedcom();
  EXPECT_EQ(w.GetXMLindividuals(id), "0");
  return winnowtest::ReadFile(out);
}

// Drops the first line and its CRLF: the declaration when one was set, otherwise nothing but the
// CRLF.
std::string Body(const std::string& file) { return file.substr(file.find("\r\n") + 2); }

// Worked example: the places list starts with "-" at id 0, so Paris gets pid 1. DUPONT, the only
// last name, is id 0. Texts come out upper-cased, and the gedcom id is the 17 passed to
// GetXMLindividuals.
TEST(WinnowSummary, TheSummaryOfOneIndividual) {
  WinnowGEDCOM w;
  w.SetStringAtBeginning(kDeclaration);
  const std::string file = Summary(
      w, Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME Jean /Dupont/", "1 BIRT", "2 DATE 1850", "2 PLAC Paris", "0 TRLR"}), 17);
  EXPECT_EQ(file, std::string(kDeclaration) +
                      "\r\n<gedcom id=\"17\"><lnames><ln id=\"0\" txt=\"DUPONT\" /></lnames><places><p id=\"0\" "
                      "txt=\"-\" /><p id=\"1\" txt=\"PARIS\" /></places><indivs><i id=\"I1\" lnid=\"0\" "
                      "fn=\"JEAN\"><birth pid='1' y='1850' /></i></indivs></gedcom>");
}

TEST(WinnowSummary, BirthAndDeathElements) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string elements;
  };
  // A missing year is written as 0 for a birth and 9999 for a death, and an unreadable one ("?")
  // as 0. No usable place gives pid 0, and with neither a DATE line nor a place no element is
  // written. "lyon" shares pid 1 with "Lyon" once upper-cased.
  const std::vector<Case> cases = {
      {"birth place without year", {"1 BIRT", "2 PLAC Lyon"}, "<birth pid='1' y='0' />"},
      {"death place without year", {"1 DEAT", "2 PLAC Lyon"}, "<death pid='1' y='9999' />"},
      {"birth year without place", {"1 BIRT", "2 DATE 1800"}, "<birth pid='0' y='1800' />"},
      {"death year without place", {"1 DEAT", "2 DATE 1870"}, "<death pid='0' y='1870' />"},
      {"death without year gives year 0", {"1 DEAT", "2 DATE ?"}, "<death pid='0' y='0' />"},
      {"blank place is no place", {"1 BIRT", "2 PLAC    "}, ""},
      {"neither", {"1 BIRT"}, ""},
      {"both, same place", {"1 BIRT", "2 DATE 1800", "2 PLAC Lyon", "1 DEAT", "2 DATE 1870", "2 PLAC lyon"},
       "<birth pid='1' y='1800' /><death pid='1' y='1870' />"},
  };
  for (const Case& c : cases) {
    std::string gedcom = "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME A /B/\r\n";
    for (const std::string& l : c.lines) gedcom += l + "\r\n";
    // A burial without date or place: dead (the living are left out), no element.
    gedcom += "1 BURI Y\r\n";
    WinnowGEDCOM w;
    const std::string body = Body(Summary(w, gedcom + "0 TRLR\r\n"));
    // 7 is the length of fn="A">, so the substring runs from just after the opening tag up to
    // </i>.
    const size_t start = body.find("fn=\"A\">") + 7;
    EXPECT_EQ(body.substr(start, body.find("</i>") - start), c.elements) << c.what;
  }
}

// &, < and ' become entities but > stays, as in &lt;X>. Upper-casing comes first, so O'Brien is
// written O&apos;BRIEN.
TEST(WinnowSummary, TextsAreEscaped) {
  WinnowGEDCOM w;
  const std::string body = Body(Summary(
      w, Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME O'Brien <x> /M&M/", "1 BIRT", "2 PLAC Sainte-Anne & \x9C" "uvre",
                "1 DEAT Y", "0 TRLR"})));
  EXPECT_NE(body.find("<ln id=\"0\" txt=\"M&amp;M\" />"), std::string::npos) << body;
  EXPECT_NE(body.find("fn=\"O&apos;BRIEN &lt;X>\""), std::string::npos) << body;
  // œ upper-cases to Œ, which ISO-8859-1 lacks: written as a reference.
  EXPECT_NE(body.find("txt=\"SAINTE-ANNE &amp; &#338;UVRE\""), std::string::npos) << body;
}

TEST(WinnowSummary, IdentifiersAreEscapedToo) {
  WinnowGEDCOM w;
  const std::string body = Body(Summary(w, Lines({"0 HEAD", "0 @I<1&@ INDI", "1 DEAT Y", "0 TRLR"})));
  // Without a NAME line fn is empty, and lnid points at the empty last-name entry, here the only
  // entry.
  EXPECT_NE(body.find("<i id=\"I&lt;1&amp;\" lnid=\"0\" fn=\"\"></i>"), std::string::npos) << body;
}

TEST(WinnowSummary, ControlBytesAHostWritesAreDropped) {
  WinnowGEDCOM w;
  const auto out = winnowtest::FreshFolder() / "summary.xml";
  w.SetFilename(out.string());
  w.AnalyzeGedcomData(Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", "1 DEAT Y", "0 TRLR"}), false);
  // Set after analysis, these bytes reach the writer as they are. The 0x00, 0x1B and 0x01 bytes
  // are dropped and the tab is kept. With no synthesis run, lnid is -1.
  w.getIndiv(0)->firstNames = std::string("A\0B\x1B\tC", 6);
  w.getIndiv(0)->Id = "I\x01" "1";
  w.GetXMLindividuals(1);
  EXPECT_NE(Body(winnowtest::ReadFile(out)).find("<i id=\"I1\" lnid=\"-1\" fn=\"AB\tC\">"), std::string::npos);
}

TEST(WinnowSummary, AnIndividualWithoutLastNameGetsTheEmptyEntry) {
  WinnowGEDCOM w;
  const std::string body =
      Body(Summary(w, Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", "1 DEAT Y", "0 @I2@ INDI", "1 NAME Solo", "1 DEAT Y",
                             "0 TRLR"})));
  // Solo has no slashes, so its last name is empty; the empty name is listed as an entry of its
  // own, after B's.
  EXPECT_NE(body.find("<ln id=\"1\" txt=\"\" />"), std::string::npos);
  EXPECT_NE(body.find("<i id=\"I2\" lnid=\"1\" fn=\"SOLO\"></i>"), std::string::npos);
}

TEST(WinnowSummary, WithoutSynthesisTheListsAreEmpty) {
  WinnowGEDCOM w;
  const std::string body = Body(Summary(w,
                                        Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", "1 BIRT", "2 DATE 1800",
                                               "2 PLAC Lyon", "1 DEAT", "2 PLAC Lyon", "0 TRLR"}),
                                        3, false));
  // Unsynthesised, Lyon has no place id. The birth keeps its year with pid 0, and the death, with
  // only a place, writes no element; with synthesis it gives pid 1 and year 9999.
  EXPECT_EQ(body, "<gedcom id=\"3\"><lnames></lnames><places></places><indivs><i id=\"I1\" lnid=\"-1\" "
                  "fn=\"A\"><birth pid='0' y='1800' /></i></indivs></gedcom>");
}

TEST(WinnowSummary, FramingStringsAndNegativeId) {
  WinnowGEDCOM w;
  w.SetStringAtEnd("<!-- end -->");
  // No beginning string leaves a bare CRLF first. The end string follows </gedcom> directly, and
  // the negative id is written as it is.
  const std::string file = Summary(w, Lines({"0 HEAD", "0 TRLR"}), -5);
  EXPECT_EQ(file, "\r\n<gedcom id=\"-5\"><lnames></lnames><places><p id=\"0\" txt=\"-\" /></places><indivs></indivs>"
                  "</gedcom><!-- end -->");
}

TEST(WinnowSummary, SynthesisEventsAndRepeatability) {
  std::string gedcom = "0 HEAD\r\n";
  // Twenty dead individuals: last names cycle over N0 to N2 (i % 3) and birth places over P0 to P3
  // (i % 4).
  for (int i = 0; i < 20; ++i)
    gedcom += "0 @I" + std::to_string(i) + "@ INDI\r\n1 NAME A /N" + std::to_string(i % 3) + "/\r\n1 BIRT\r\n2 PLAC P" +
              std::to_string(i % 4) + "\r\n1 DEAT Y\r\n";
  WinnowGEDCOM w;
  w.AnalyzeGedcomData(gedcom + "0 TRLR\r\n", false);
  winnowtest::EventLog log;
  w.Advise(&log);
  w.SynthetizeGedcom();
  using E = winnowtest::EventLog::Event;
  EXPECT_EQ(log.events, (std::vector<E>{{1, 7, 4}, {1, 15, 4}, {1, 20, 5}}));
  EXPECT_EQ(w.LastNames(), (std::vector<std::string>{"N0", "N1", "N2"}));
  EXPECT_EQ(w.Places(), (std::vector<std::string>{"-", "P0", "P1", "P2", "P3"}));
  // A second synthesis leaves the list sizes unchanged instead of adding the entries again.
  w.SynthetizeGedcom();
  EXPECT_EQ(w.Places().size(), 5u);
  EXPECT_EQ(w.LastNames().size(), 3u);

  // Synthesis with nothing read still sends one event and lists the "-" place.
  WinnowGEDCOM empty;
  winnowtest::EventLog emptyLog;
  empty.Advise(&emptyLog);
  empty.SynthetizeGedcom();
  EXPECT_EQ(emptyLog.events, (std::vector<E>{{1, 0, 5}}));
  EXPECT_EQ(empty.Places(), (std::vector<std::string>{"-"}));
}

TEST(WinnowSummary, AnOutputThatCannotBeCreatedThrowsBeforeWriting) {
  WinnowGEDCOM w;
  w.SetFilename((winnowtest::FreshFolder() / "no" / "such" / "folder.xml").string());
  w.AnalyzeGedcomData(Lines({"0 HEAD", "0 TRLR"}), false);
  try {
    // The missing folders make the output impossible to open, reported as std::system_error with
    // ENOENT.
    w.GetXMLindividuals(1);
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  // The next output starts cleanly.
  const auto out = winnowtest::FreshFolder() / "ok.xml";
  w.SetFilename(out.string());
  w.GetXMLindividuals(1);
  // With no beginning string set, a file opening with CRLF shows that nothing remained from the
  // failed attempt.
  EXPECT_EQ(winnowtest::ReadFile(out).substr(0, 2), "\r\n");
}

}  // namespace
