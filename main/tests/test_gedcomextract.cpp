// Answers: the retrieved extract (line ends, bytes, saving) and the extract
// written from a shared file to answer a received request, with its progress
// and its failures.
#include <gtest/gtest.h>

#include <kintrail/winnow/factory.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/requests/gedcomextract.h"
#include "core/requests/gedcomquestion.h"
#include "core/requests/questions.h"
#include "core/sharing/gedcom.h"
#include "core/transport/veskserver.h"
#include "kintrail/platform/atomicfile.h"
#include "recordingprogress.h"
#include "sessionfixture.h"

namespace {

namespace fs = std::filesystem;

// Each lone LF gains a CR and each existing CR LF is left alone. A CR not followed by LF is kept
// as is, as in "a\r\r\n". Embedded NUL bytes are kept, which is why the last case is built with an
// explicit length.
TEST(VeskGedcomExtract, LineEndsAreWrittenCrLfExactlyOnce) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"0 HEAD\n0 TRLR\n", "0 HEAD\r\n0 TRLR\r\n"},
      {"0 HEAD\r\n0 TRLR\r\n", "0 HEAD\r\n0 TRLR\r\n"},
      {"a\r\nb\nc", "a\r\nb\r\nc"},
      {"\n\n", "\r\n\r\n"},
      {"\r\n\n", "\r\n\r\n"},
      {"a\r\r\n", "a\r\r\n"},
      {"no line end", "no line end"},
      {"", ""},
      {std::string("\0\n", 2), std::string("\0\r\n", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(WithCrLfLineEnds(c.In), c.Out) << c.In;

  // Through the document: the parser turns CR LF into LF, the extract puts it back once.
  pugi::xml_document document;
  // pugixml's default parsing turns CR LF inside the CDATA into LF, so the extract must restore CR
  // LF once, not double it.
  document.load_string(
      "<gedcomextract><![CDATA[0 HEAD\r\n1 CHAR ANSI\n0 TRLR\r\n]]></gedcomextract>");
  EXPECT_EQ(TGedcomExtract(document.document_element()).Text,
            "0 HEAD\r\n1 CHAR ANSI\r\n0 TRLR\r\n");
}

// Writing over an older, longer file must leave exactly the new extract with CR LF line ends and
// nothing of the old tail.
TEST(VeskGedcomExtract, SaveToFileReplacesOrLeavesTheOldFile) {
  pugi::xml_document document;
  document.load_string("<e><![CDATA[0 HEAD\n0 TRLR\n]]></e>");
  const TGedcomExtract extract(document.document_element());
  const std::string path = fs::absolute("saved answer.ged").string();
  { std::ofstream(path) << "an older and longer file\n"; }
  extract.SaveToFile(path);
  EXPECT_EQ(kt::ReadWholeFile(path), "0 HEAD\r\n0 TRLR\r\n");
  // A path in a folder that does not exist fails with std::system_error.
  EXPECT_THROW(extract.SaveToFile(fs::absolute("no such folder/x.ged").string()),
               std::system_error);
}

// A family over three generations: grandparents G1+G2 (F1) with child P;
// P married S (F2) with children C1, C2; C1 married D (F3) with child K.
// Every one of them died (an undated death): requests about the living are
// refused.
const char* const FamilyGedcom =
    "0 HEAD\r\n1 CHAR ANSI\r\n"
    "0 @G1@ INDI\r\n1 NAME Gus /Root/\r\n1 SEX M\r\n1 DEAT Y\r\n1 FAMS @F1@\r\n"
    "0 @G2@ INDI\r\n1 NAME Gina /Stem/\r\n1 SEX F\r\n1 DEAT Y\r\n1 FAMS @F1@\r\n"
    "0 @P@ INDI\r\n1 NAME Paul /Root/\r\n1 SEX M\r\n1 BIRT\r\n2 DATE 1900\r\n1 DEAT Y\r\n1 FAMC @F1@\r\n"
    "1 FAMS @F2@\r\n"
    "0 @S@ INDI\r\n1 NAME Sue /Side/\r\n1 SEX F\r\n1 DEAT Y\r\n1 FAMS @F2@\r\n"
    "0 @C1@ INDI\r\n1 NAME Carl /Root/\r\n1 SEX M\r\n1 DEAT Y\r\n1 FAMC @F2@\r\n1 FAMS @F3@\r\n"
    "0 @C2@ INDI\r\n1 NAME Cleo /Root/\r\n1 SEX F\r\n1 DEAT Y\r\n1 FAMC @F2@\r\n"
    "0 @D@ INDI\r\n1 NAME Dora /Wed/\r\n1 SEX F\r\n1 DEAT Y\r\n1 FAMS @F3@\r\n"
    "0 @K@ INDI\r\n1 NAME Kim /Root/\r\n1 SEX F\r\n1 DEAT Y\r\n1 FAMC @F3@\r\n"
    "0 @F1@ FAM\r\n1 HUSB @G1@\r\n1 WIFE @G2@\r\n1 CHIL @P@\r\n"
    "0 @F2@ FAM\r\n1 HUSB @P@\r\n1 WIFE @S@\r\n1 CHIL @C1@\r\n1 CHIL @C2@\r\n"
    "0 @F3@ FAM\r\n1 HUSB @C1@\r\n1 WIFE @D@\r\n1 CHIL @K@\r\n"
    "0 TRLR\r\n";

// The name the server gives each of them (from the summary).
std::string FullNameOf(const std::string& individual) {
  // Upper-case names as the server gives them. Ids are matched with '@' stripped, so "P" and "@P@"
  // both give "PAUL ROOT", and an unknown id gives "x".
  const std::map<std::string, std::string> names = {
      {"G1", "GUS ROOT"},   {"G2", "GINA STEM"},  {"P", "PAUL ROOT"}, {"S", "SUE SIDE"},
      {"C1", "CARL ROOT"}, {"C2", "CLEO ROOT"}, {"D", "DORA WED"},   {"K", "KIM ROOT"}};
  std::string id;
  for (const char c : individual)
    if (c != '@') id += c;
  const auto found = names.find(id);
  return found == names.end() ? "x" : found->second;
}

// A received question row about file 17, the id the fixture gives its entry, so the question
// resolves to that entry.
std::string Row(int questionId, int type, const std::string& individual, const std::string& fullName) {
  return "<row mine='0' questionid='" + std::to_string(questionId) + "' gedcom_type='" +
         std::to_string(type) + "' gedcom_gedcomid='17' gedcom_gedcomindividualid='" + individual +
         "' gedcom_individualfullname='" + fullName + "'/>";
}

// Fixture with one shared family file, a question list over it, and one analyser reused across
// calls so tests can check it is emptied after each.
class VeskExtractTest : public VeskSessionTest {
 protected:
  void SetUp() override {
    VeskSessionTest::SetUp();
    // The file is named after the test so tests do not share a file.
    const std::string name = std::string("family-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".ged";
    GedcomPath = fs::absolute(name).string();
    { std::ofstream(GedcomPath, std::ios::binary) << FamilyGedcom; }
    // Gedcoms owns the entry, and Entry points into it for the fixture's lifetime.
    Entry = &Gedcoms.push_back(std::make_unique<TGedcom>(GedcomPath));
    Entry->GedcomId = 17;
    Winnower = kt::winnow::CreateWinnowGEDCOM();
  }
  // Only the extract file is removed here; the family file is left in place.
  void TearDown() override { fs::remove(ExtractFileName(*Entry)); }

  // A request for `individual`, named as the server names it unless `fullName` is given.
  const TOtherGedcomQuestion& Question(int questionId, int type, const std::string& individual,
                                       const std::string& fullName = "") {
    // Loads the single-row document into Questions and returns the question found under
    // `questionId`; the reference points into Questions.
    const std::string name = fullName.empty() ? FullNameOf(individual) : fullName;
    Document.load_string(("<saved>" + Row(questionId, type, individual, name) + "</saved>").c_str());
    Questions.LoadFromXML(Document.document_element());
    return *Questions.FindOther(questionId);
  }

  // Ids of the INDI records of an extract, read back by the analysis library,
  // with every pointer of every record resolving.
  std::set<std::string> Individuals(const std::string& document) {
    // 9 is the length of "<![CDATA[". The text between it and "]]>" is the GEDCOM, analysed by a
    // separate analyser so the fixture's one stays untouched.
    const size_t begin = document.find("<![CDATA[") + 9;
    const std::string gedcom = document.substr(begin, document.find("]]>") - begin);
    auto reader = kt::winnow::CreateWinnowGEDCOM();
    reader->AnalyzeGedcomData(gedcom, true);
    std::set<std::string> ids, stubs;
    for (int i = 0; i < reader->LIndividualsCount; ++i) {
      const auto individual = reader->getIndiv(i);
      (individual->Name == "..." ? stubs : ids).insert(individual->Id);
    }
    // Every pointer of every record names a record of the extract.
    auto resolves = [&](const std::string& text) {
      // Walks '@' pairs: after a pair, the search resumes after its closing '@', so "@F1@ … @P@"
      // yields F1 then P.
      for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        const size_t end = text.find('@', at + 1);
        if (end == std::string::npos) break;
        const std::string id = text.substr(at + 1, end - at - 1);
        EXPECT_TRUE(reader->FindIndiv(id) >= 0 || reader->FindFam(id) >= 0) << id;
        at = end;
      }
    };
    for (int i = 0; i < reader->LIndividualsCount; ++i) resolves(reader->getIndiv(i)->gedcomString);
    for (int i = 0; i < reader->LMarriagesCount; ++i) resolves(reader->getMarri(i)->gedcomString);
    return ids;
  }

  TGedcoms Gedcoms;
  // Questions takes Gedcoms by reference, so Gedcoms has to be declared before it.
  TQuestions Questions{Gedcoms};
  pugi::xml_document Document;
  std::string GedcomPath;
  TGedcom* Entry = nullptr;
  std::shared_ptr<kt::winnow::WinnowGEDCOM> Winnower;
  RecordingProgress Progress;
};

TEST_F(VeskExtractTest, EachKindWritesItsExtractAndReportsItsSteps) {
  using Ids = std::set<std::string>;
  const struct {
    int Type;
    const char* Individual;
    Ids Expected;
  } cases[] = {
      {0, "C1", Ids{"C1", "P", "S", "G1", "G2"}},
      {1, "P", Ids{"P", "S", "C1", "C2", "D", "K"}},
      {2, "C1", Ids{"C1", "D", "K", "P", "S"}},
      {2, "@P@", Ids{"P", "S", "C1", "C2", "D", "G1", "G2"}},
  };
  for (const auto& c : cases) {
    // The progress recorder is reset for each case so the step checks see only this extraction.
    Progress = RecordingProgress();
    Progress.StepTexts = {"a", "b", "c"};
    const std::string text =
        Extract(*Entry, *Winnower, Question(45, c.Type, c.Individual), Progress);
    // rfind at position 0 tests that the text starts with the result header and the GEDCOM head.
    EXPECT_EQ(text.rfind("\r\n<result questionid='45'><data><![CDATA[0 HEAD\r\n", 0), 0u) << text;
    EXPECT_EQ(Individuals(text), c.Expected) << c.Type << " " << c.Individual;
    EXPECT_EQ(text, kt::ReadWholeFile(SummaryFolder() + "extract_" +
                                      fs::path(GedcomPath).filename().string() + ".xml"));
    EXPECT_EQ(Winnower->LIndividualsCount, 0) << "the analysed data is released";
    // Step 2 is the index of the last of the three steps.
    EXPECT_EQ(Progress.Step, 2);
    EXPECT_TRUE(Progress.Showed(0, "Create temporary file (")) << "step 0 names the extract file";
    EXPECT_TRUE(Progress.Showed(0, "Analysis done (total: 8 individuals, "));

    EXPECT_TRUE(Progress.Showed(1, "Extraction done (total : "));
    // The bar's maximum is the file size times 10 divided by 1024: a file of 2048 bytes gives 20.
    EXPECT_EQ(Progress.BarMaximum, static_cast<uint32_t>(fs::file_size(GedcomPath) * 10 / 1024));
  }
}

TEST_F(VeskExtractTest, FailuresPostNothingAndLeaveTheAnalyserEmpty) {
  // Connect gets a login reply and any other request a bare question element, so only the
  // extraction itself can fail.
  Server.SetHandler([](const RecordedRequest& r) {
    return r.Target == page::Connect ? LoginReply("S=1") : RecordingServer::Reply("<question/>");
  });
  Factory->Connect();
  auto client = Factory->CreateWebClient();

  try {
    // An id that is not in the file throws before anything is written or sent; FAIL catches the
    // case where nothing is thrown.
    AnswerFromEntry(*Entry, *Winnower, Question(45, 0, "GONE"), *client, Progress);
    FAIL();
  } catch (const EIndividualNotFoundError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Can't accept request, individual GONE is not in " + GedcomPath + " anymore");
  }
  // The analyser is emptied even when the extraction fails.
  EXPECT_EQ(Winnower->LIndividualsCount, 0);
  // The three step texts and the caption are set before the failure.
  EXPECT_EQ(Progress.StepTexts,
            (std::vector<std::string>{"Analysis", "Create temporary GEDCOM file to transfer",
                                      "Upload temporary file"}));
  EXPECT_EQ(Progress.Caption, "Extracting data from " + GedcomPath);

  // With the file gone, the answer fails with std::system_error and posts nothing.
  fs::remove(GedcomPath);
  EXPECT_THROW(AnswerFromEntry(*Entry, *Winnower, Question(45, 0, "P"), *client, Progress),
               std::system_error);
  EXPECT_TRUE(Server.RequestsFor(page::AnswerGedcomQuestion).empty());

  { std::ofstream(GedcomPath, std::ios::binary) << FamilyGedcom; }
  // With the file back, one answer is posted, and its body is exactly the extract file left on
  // disk.
  AnswerFromEntry(*Entry, *Winnower, Question(45, 1, "P"), *client, Progress);
  ASSERT_EQ(Server.RequestsFor(page::AnswerGedcomQuestion).size(), 1u);
  EXPECT_EQ(Server.RequestsFor(page::AnswerGedcomQuestion)[0].Body,
            kt::ReadWholeFile(ExtractFileName(*Entry)));
}

// Before anything is sent, the identifier is looked up in the file as it is
// now: someone else under it (the file renumbered since it was shared), other
// years than the request names, or a living person, and nothing is posted.
TEST_F(VeskExtractTest, AcceptChecksThePersonAndShowsWhatItSends) {
  Server.SetHandler([](const RecordedRequest& r) {
    return r.Target == page::Connect ? LoginReply("S=1") : RecordingServer::Reply("<question/>");
  });
  Factory->Connect();
  auto client = Factory->CreateWebClient();
  const struct {
    const char* What;
    const char* Individual;
    const char* FullName;
    const char* Refusal;  // "" when the answer goes
  } cases[] = {
      {"the person the request names", "P", "PAUL ROOT", ""},
      {"years that match", "P", "PAUL ROOT (1900-)", ""},
      {"names compared without regard to case and spaces", "P", " Paul  Root ", ""},
      {"someone else under the identifier", "P", "CARL ROOT",
       "Can't accept request: individual P of %s is now PAUL ROOT (1900-), not CARL ROOT as the request "
       "says. The file has changed since it was shared: Update first"},
      {"another birth year", "P", "PAUL ROOT (1901-)", "is now PAUL ROOT (1900-), not PAUL ROOT (1901-)"},
      {"a living person", "K", "KIM ROOT",
       "Can't accept request: individual K of %s is a living person, and nothing about the living "
       "leaves this computer"},
  };
  // K, born in 1990, is living in this file.
  std::string withLiving = FamilyGedcom;
  // The first eight characters of K's "1 DEAT Y" line become a dated birth, so K has no death and
  // a 1990 birth.
  withLiving.replace(withLiving.find("1 DEAT Y\r\n1 FAMC @F3@"), 8, "1 BIRT\r\n2 DATE 1990");
  { std::ofstream(GedcomPath, std::ios::binary) << withLiving; }
  size_t posted = 0;
  for (const auto& c : cases) {
    std::string refusal = c.Refusal;
    // "%s" in an expected refusal stands for the file's path.
    if (const size_t at = refusal.find("%s"); at != std::string::npos) refusal.replace(at, 2, GedcomPath);
    TAnswerPreview shown;
    try {
      // The preview callback records what is shown and returns true, which lets the answer be
      // posted.
      const bool sent = AnswerFromEntry(*Entry, *Winnower, Question(45, 1, c.Individual, c.FullName), *client,
                                        Progress, [&shown](const TAnswerPreview& preview) {
                                          shown = preview;
                                          return true;
                                        });
      EXPECT_TRUE(sent) << c.What;
      // Reaching this point with a refusal expected fails the case.
      EXPECT_EQ(refusal, "") << c.What;
      ++posted;
      // P's descendants: P, S, C1, C2, D and K (living, a stub), in three families.
      EXPECT_EQ(shown.People, 6) << c.What;
      EXPECT_EQ(shown.Living, 1) << c.What;
      EXPECT_EQ(shown.Families, 2) << c.What;
      EXPECT_EQ(shown.Text(),
                "The answer holds 6 people (1 of them living, sent as \"Living\" with their family links "
                "only), 2 families, 0 sources, 0 notes and 0 other records");
    } catch (const EAnswerRefusedError& error) {
      // A refusal must be expected, and the expected text is matched as a part of the message.
      EXPECT_NE(refusal, "") << c.What << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(refusal), std::string::npos) << error.what();
    }
    // After every case, sent or refused, the analyser is empty and the post count has grown only
    // for sent answers.
    EXPECT_EQ(Winnower->LIndividualsCount, 0) << c.What;
    EXPECT_EQ(Server.RequestsFor(page::AnswerGedcomQuestion).size(), posted) << c.What;
  }
  // The owner says no to the preview: nothing is posted.
  EXPECT_FALSE(AnswerFromEntry(*Entry, *Winnower, Question(45, 1, "P"), *client, Progress,
                               [](const TAnswerPreview&) { return false; }));
  EXPECT_EQ(Server.RequestsFor(page::AnswerGedcomQuestion).size(), posted);
}

TEST_F(VeskExtractTest, OnlyASharedFileAnswers) {
  // The question's file id 17 finds the fixture's entry.
  EXPECT_EQ(&SharedEntryOf(Question(45, 0, "P"), Gedcoms), Entry);
  // Once the entry no longer carries the question's file id, the question has no shared file to
  // answer from.
  Entry->GedcomId = 18;
  try {
    SharedEntryOf(Question(45, 0, "P"), Gedcoms);
    FAIL();
  } catch (const EGedcomNotSharedError& error) {
    EXPECT_STREQ(error.what(),
                 "Can't accept request, gedcom is not shared anymore or has been updated");
  }
  // A row without a file id is refused the same way.
  Document.load_string("<saved><row mine='0' questionid='3' gedcom_type='0'/></saved>");
  Questions.LoadFromXML(Document.document_element());
  EXPECT_THROW(SharedEntryOf(*Questions.FindOther(3), Gedcoms), EGedcomNotSharedError);
}

}  // namespace
