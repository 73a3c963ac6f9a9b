// The document and the tree around the primary individual, on a small
// fixture and on real files.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "familytree.h"
#include "gedcomfixture.h"
#include "texttable.h"
#include "viewerdocument.h"

namespace ktviewer {
namespace {

using testing::FamilyFixture;
using testing::TestData;
using testing::WriteGedcom;

// Each test loads the shared fixture into a fresh document and centres the tree on index 0.
// English texts are set first because summaries and counters depend on the language.
class FamilyTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLanguageTexts(kEnglish);
    ASSERT_TRUE(document_.LoadGedcomFile(WriteGedcom("family.ged", FamilyFixture())));
    ASSERT_EQ(tree_.SetInfos(0), TreeResult::Done);
  }
  // Index maps a GEDCOM id to a document index. IdOf maps back and gives "-" when there is no
  // individual, such as for -1 in an empty slot.
  int32_t Index(const char* id) { return document_.FindIndiv(id); }
  std::string IdOf(int32_t index) {
    auto individual = document_.Individual(index);
    return individual ? individual->Id : "-";
  }
  // The primary individual is always slot 0 of the ancestor array.
  std::string Primary() { return IdOf(tree_.ascendants()[0]); }
  std::vector<std::string> ShownChildren() {
    std::vector<std::string> ids;
    // Only the first childPlacesFilled places hold children of the page currently shown.
    for (int b = 0; b < tree_.childPlacesFilled(); ++b) ids.push_back(IdOf(tree_.shownChild(b)));
    return ids;
  }

  ViewerDocument document_;
  // Declared after document_, so the document is built before the tree that refers to it.
  FamilyTree tree_{document_};
};

TEST_F(FamilyTreeTest, AncestorsBySosaNumber) {
  // 28 individuals: I1 to I15 plus C1 to C13. There are seven families, F1 to F7; F99 is never
  // defined.
  EXPECT_EQ(document_.individualNumber(), 28);
  EXPECT_EQ(document_.unionNumber(), 7);
  // Slot 0 is I1, slots 1 and 2 are its parents from F1, and slots 3 and 4 are the father's
  // parents from F3. Slots 5 and 6 are the mother's parents from F7, which has only a HUSB, so
  // slot 6 and any later slot are empty.
  const std::vector<std::string> expected = {"I1", "I2", "I3", "I4", "I5", "I14", "-", "-"};
  for (int k = 0; k < kAncestorSlots; ++k) EXPECT_EQ(IdOf(tree_.ascendants()[k]), expected[k]) << k;
  EXPECT_EQ(tree_.numberOfUnions(), 1);
  EXPECT_EQ(tree_.currentUnion(), 0);
  EXPECT_EQ(IdOf(tree_.spouseShown()), "I6");
  EXPECT_EQ(ShownChildren(), std::vector<std::string>({"I13"}));
  // With a single union the union info shows, but there is nothing for the navigator to step
  // through and one child needs no further page.
  EXPECT_TRUE(tree_.unionInfoVisible());
  EXPECT_FALSE(tree_.unionNavigatorVisible());
  EXPECT_FALSE(tree_.otherChildrenVisible());
}

TEST_F(FamilyTreeTest, SummaryTextOfABox) {
  // The names and places as the file writes them, not the library's folded
  // ones; the dates for a reader.
  EXPECT_EQ(tree_.ShowIndividual(Index("I1")),
            " Dupont\r\nJean\r\n12 Mar 1850 - PARIS\r\n1920 - saint-germain en laye\r\n");
  // A birth without date shows no date (not the death date below it); no
  // place, no date: just " - ".
  EXPECT_EQ(tree_.ShowIndividual(Index("I11")), " Roux\r\nClaire\r\n - LYON\r\n1901 - \r\n");
  // Every summary is four CR LF-terminated lines: a space and the surname, the given name, then
  // birth and death, each as "date - place".
  EXPECT_EQ(tree_.ShowIndividual(Index("I12")), " Roux\r\nAlice\r\n - \r\n - \r\n");
  // An invalid index gives an empty string, not a stub text.
  EXPECT_EQ(tree_.ShowIndividual(-1), "");
}

TEST(FamilyTree, PlacesAsWrittenDatesInTheLanguageAndAnswerStubs) {
  ViewerDocument document;
  FamilyTree tree(document);
  // The trailing space after the Boston place must be gone from the summary. I3, with dots for
  // both name parts, is expected to count as outside the file.
  ASSERT_TRUE(document.LoadGedcomFile(WriteGedcom(
      "answer.ged",
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Bob /Smith/\n1 BIRT\n2 DATE ABT 21 NOV 1840\n"
      "2 PLAC Boston, MA, USA \n1 DEAT\n2 DATE BET 1900 AND 1905\n1 BURI\n"
      "2 PLAC Saint-Bauzile, Lozère\n1 FAMC @F1@\n"
      "0 @I2@ INDI\n1 NAME Ann /Smith/\n1 CHR\n2 PLAC St. Mary's, Boston\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME .../.../\n1 FAMS @F1@\n"
      "0 @F1@ FAM\n1 HUSB @I3@\n1 WIFE @I2@\n1 CHIL @I1@\n0 TRLR\n")));
  const int32_t bob = document.FindIndiv("I1");
  const int32_t ann = document.FindIndiv("I2");
  const int32_t stub = document.FindIndiv("I3");
  // Texts are switched only after loading, so the summary language is chosen when the summary is
  // built.
  SetLanguageTexts(kEnglish);
  // A baptism's place stands for the birth's, a burial's for the death's.
  EXPECT_EQ(tree.ShowIndividual(bob),
            " Smith\r\nBob\r\nabout 21 Nov 1840 - Boston, MA, USA\r\n"
            "between 1900 and 1905 - " + QString::fromUtf8("Saint-Bauzile, Lozère") + "\r\n");
  EXPECT_EQ(tree.ShowIndividual(ann), " Smith\r\nAnn\r\n - St. Mary's, Boston\r\n - \r\n");
  EXPECT_EQ(tree.ShowIndividual(stub), "Not in this file\r\n");
  SetLanguageTexts(kFrench);
  // The same record in French: date qualifiers and month abbreviations follow the active language.
  EXPECT_TRUE(tree.ShowIndividual(bob).contains(QString::fromUtf8("vers 21 nov. 1840 - ")));
  EXPECT_TRUE(tree.ShowIndividual(bob).contains("entre 1900 et 1905 - "));
  EXPECT_EQ(tree.ShowIndividual(stub), "Absent de ce fichier\r\n");
  // Restored so later tests in the same program do not inherit French.
  SetLanguageTexts(kEnglish);

  EXPECT_FALSE(tree.IsOutsideFile(bob));
  EXPECT_TRUE(tree.IsOutsideFile(stub));
  // An invalid index is not reported as outside the file.
  EXPECT_FALSE(tree.IsOutsideFile(-1));
  // The stub still moves into the tree as a parent of Bob.
  ASSERT_EQ(tree.SetInfos(bob), TreeResult::Done);
  EXPECT_EQ(tree.ascendants()[1], stub);
  // Slot 1 holds the HUSB and slot 2 the WIFE, even when the HUSB is the stub.
  EXPECT_EQ(tree.ascendants()[2], ann);
}

TEST_F(FamilyTreeTest, MovesToEveryRelative) {
  // MoveToAncestor(k) makes slot k the primary and rebuilds around it, so slot 1 now holds I2's
  // father, I4.
  EXPECT_EQ(tree_.MoveToAncestor(1), TreeResult::Done);  // father
  EXPECT_EQ(Primary(), "I2");
  EXPECT_EQ(IdOf(tree_.ascendants()[1]), "I4");
  // Child places count from 0 within the page shown; I2's only child in F1 is I1.
  EXPECT_EQ(tree_.MoveToChild(0), TreeResult::Done);  // back to Jean
  EXPECT_EQ(Primary(), "I1");
  EXPECT_EQ(tree_.MoveToAncestor(5), TreeResult::Done);  // maternal grandfather
  EXPECT_EQ(Primary(), "I14");
  EXPECT_EQ(tree_.MoveToFirstIndividual(), TreeResult::Done);
  // Back on I1, the spouse move follows F2 to I6.
  EXPECT_EQ(tree_.MoveToSpouse(), TreeResult::Done);
  EXPECT_EQ(Primary(), "I6");
  // Her husband is found through the HUSB line, and the children are theirs.
  EXPECT_EQ(IdOf(tree_.spouseShown()), "I1");
  EXPECT_EQ(tree_.childAt(0).fatherIndex, Index("I1"));
  EXPECT_EQ(tree_.childAt(0).motherIndex, Index("I6"));

  // Empty slots and the primary box itself do nothing.
  EXPECT_EQ(tree_.MoveToAncestor(1), TreeResult::Ignored);
  EXPECT_EQ(tree_.MoveToAncestor(0), TreeResult::Ignored);
  // I6 and I1 share one child, so place 3 is empty.
  EXPECT_EQ(tree_.MoveToChild(3), TreeResult::Ignored);
  EXPECT_EQ(Primary(), "I6");
  EXPECT_EQ(tree_.SetInfos(-1), TreeResult::Ignored);
  // IndividualCount is one past the last valid index.
  EXPECT_EQ(tree_.SetInfos(document_.IndividualCount()), TreeResult::Ignored);
  EXPECT_EQ(Primary(), "I6");
}

TEST_F(FamilyTreeTest, WomanWithTwoUnionsAndThirteenChildren) {
  // Unions follow I7's FAMS lines in order: F4 first, then F5.
  ASSERT_EQ(tree_.SetInfos(Index("I7")), TreeResult::Done);
  EXPECT_EQ(tree_.numberOfUnions(), 2);
  EXPECT_TRUE(tree_.unionNavigatorVisible());
  EXPECT_EQ(tree_.UnionCounterText(), "Union 1/2");
  EXPECT_EQ(IdOf(tree_.spouseShown()), "I8");
  // numberOfChildren counts across all unions (13 + 1); childrenOfUnion counts only the current
  // union.
  EXPECT_EQ(tree_.numberOfChildren(), 14);
  EXPECT_EQ(tree_.childrenOfUnion(), 13);
  EXPECT_TRUE(tree_.otherChildrenVisible());
  // Pages hold six children, so 13 give pages of 6, 6 and 1. OtherChildren wraps from the last
  // page back to the first.
  EXPECT_EQ(ShownChildren(), std::vector<std::string>({"C1", "C2", "C3", "C4", "C5", "C6"}));

  tree_.OtherChildren();
  EXPECT_EQ(ShownChildren(), std::vector<std::string>({"C7", "C8", "C9", "C10", "C11", "C12"}));
  tree_.OtherChildren();
  EXPECT_EQ(ShownChildren(), std::vector<std::string>({"C13"}));
  tree_.OtherChildren();
  EXPECT_EQ(ShownChildren(), std::vector<std::string>({"C1", "C2", "C3", "C4", "C5", "C6"}));

  // "previous" on the first union changes nothing; the second union starts
  // at its first child even from the second page of the first.
  tree_.PreviousUnion();
  EXPECT_EQ(tree_.currentUnion(), 0);
  tree_.OtherChildren();
  tree_.NextUnion();
  EXPECT_EQ(tree_.currentUnion(), 1);
  EXPECT_EQ(tree_.UnionCounterText(), "Union 2/2");
  EXPECT_EQ(IdOf(tree_.spouseShown()), "I9");
  EXPECT_EQ(tree_.firstChildShown(), 0);
  EXPECT_EQ(ShownChildren(), std::vector<std::string>({"I15"}));
  EXPECT_FALSE(tree_.otherChildrenVisible());
  // NextUnion on the last union stays there instead of wrapping.
  tree_.NextUnion();
  EXPECT_EQ(tree_.currentUnion(), 1);
  EXPECT_EQ(tree_.MoveToSpouse(), TreeResult::Done);
  EXPECT_EQ(Primary(), "I9");
}

TEST_F(FamilyTreeTest, BrokenLinks) {
  // FAMS @F99@ names no family: that union is dropped. F6 has two WIFE
  // lines: their joined pointer matches nobody, so no spouse is shown.
  ASSERT_EQ(tree_.SetInfos(Index("I10")), TreeResult::Done);
  EXPECT_EQ(tree_.numberOfUnions(), 1);
  // The kept union is F6, the only FAMS line naming an existing family.
  EXPECT_EQ(tree_.unionAt(0).marriageIndex, document_.FindFam("F6"));
  EXPECT_EQ(tree_.spouseShown(), -1);
  EXPECT_EQ(tree_.MoveToSpouse(), TreeResult::Ignored);
  EXPECT_EQ(Primary(), "I10");

  // Nobody: no union, no parents; the union button and navigator are hidden.
  ASSERT_EQ(tree_.SetInfos(Index("I12")), TreeResult::Done);
  EXPECT_EQ(tree_.currentUnion(), -1);
  EXPECT_FALSE(tree_.unionInfoVisible());
  EXPECT_FALSE(tree_.otherChildrenVisible());
  for (int k = 1; k < kAncestorSlots; ++k) EXPECT_EQ(tree_.ascendants()[k], -1);
  EXPECT_EQ(tree_.MoveToSpouse(), TreeResult::Ignored);
  // NextUnion with no union still reports Done and leaves currentUnion at -1.
  EXPECT_EQ(tree_.NextUnion(), TreeResult::Done);
  EXPECT_EQ(tree_.currentUnion(), -1);
}

TEST(FamilyTree, NothingLoaded) {
  ViewerDocument document;
  FamilyTree tree(document);
  // Without a file, tree operations report NoFileLoaded, except MoveToFirstIndividual, which
  // reports Ignored. ShowIndividual returns an empty string.
  EXPECT_EQ(tree.SetInfos(0), TreeResult::NoFileLoaded);
  EXPECT_EQ(tree.OtherChildren(), TreeResult::NoFileLoaded);
  EXPECT_EQ(tree.MoveToSpouse(), TreeResult::NoFileLoaded);
  EXPECT_EQ(tree.MoveToFirstIndividual(), TreeResult::Ignored);
  EXPECT_EQ(tree.ShowIndividual(0), "");
}

TEST(FamilyTree, LimitsOfUnionsAndChildren) {
  // 60 unions of one man, 5 children each: 51 unions and 201 children are kept.
  std::string g = "0 HEAD\n0 @I0@ INDI\n1 NAME Many /Unions/\n1 SEX M\n";
  for (int u = 0; u < 60; ++u) g += "1 FAMS @F" + std::to_string(u) + "@\n";
  for (int u = 0; u < 60; ++u) {
    g += "0 @F" + std::to_string(u) + "@ FAM\n1 HUSB @I0@\n";
    for (int c = 0; c < 5; ++c) g += "1 CHIL @I0@\n";
  }
  g += "0 TRLR\n";
  ViewerDocument document;
  ASSERT_TRUE(document.LoadGedcomFile(WriteGedcom("many.ged", g)));
  FamilyTree tree(document);
  ASSERT_EQ(tree.SetInfos(0), TreeResult::Done);
  EXPECT_EQ(tree.numberOfUnions(), kMaxUnions);
  EXPECT_EQ(tree.numberOfChildren(), kMaxChildren);
  // Children fill union by union in FAMS order, five each, so the last kept child (index 200) lies
  // in union 200 / 5 = 40.
  EXPECT_EQ(tree.childAt(kMaxChildren - 1).unionIndex, 40);
}

// Records each LoadObserver callback so tests can count started and finished loads and check that
// progress only rises.
class CountingObserver : public LoadObserver {
 public:
  void LoadStarting(int32_t gaugeMax, const QString& text) override {
    ++starts;
    this->gaugeMax = gaugeMax;
    this->text = text;
  }
  void LoadProgress(int32_t value) override { values.push_back(value); }
  void LoadFinished() override { ++finishes; }
  int starts = 0, finishes = 0;
  int32_t gaugeMax = 0;
  QString text;
  std::vector<int32_t> values;
};

TEST(ViewerDocument, LoadsRealFilesWithProgress) {
  SetLanguageTexts(kEnglish);
  ViewerDocument document;
  CountingObserver observer;
  const QString royal = TestData("royal92.ged");
  ASSERT_TRUE(QFileInfo::exists(royal)) << "test data missing: " << royal.toStdString();
  ASSERT_TRUE(document.LoadGedcomFile(royal, &observer));
  EXPECT_EQ(document.individualNumber(), 3010);
  EXPECT_EQ(document.unionNumber(), 1422);
  EXPECT_EQ(document.currentFileName(), royal);
  EXPECT_EQ(observer.starts, 1);
  EXPECT_EQ(observer.finishes, 1);
  // Integer arithmetic: 468984 / 1024 = 457, and 457 × 11 = 5027.
  EXPECT_EQ(observer.gaugeMax, 468984 / 1024 * 11);
  EXPECT_TRUE(observer.text.startsWith("Loading file "));
  ASSERT_FALSE(observer.values.empty());
  // Progress values must never decrease.
  EXPECT_TRUE(std::is_sorted(observer.values.begin(), observer.values.end()));

  // A second file replaces the first; a missing one changes nothing.
  ASSERT_TRUE(document.LoadGedcomFile(TestData("kennedy.ged")));
  EXPECT_EQ(document.individualNumber(), 208);
  // Failing loads return false without calling LoadStarting, so starts stays at 1 and the earlier
  // file stays current.
  EXPECT_FALSE(document.LoadGedcomFile(TestData("no-such-file.ged"), &observer));
  EXPECT_FALSE(document.LoadGedcomFile(QString()));
  // A folder path is rejected like a missing file.
  EXPECT_FALSE(document.LoadGedcomFile(QStringLiteral(KINTRAIL_TESTDATA_DIR)));  // a folder
  EXPECT_EQ(observer.starts, 1);
  EXPECT_EQ(document.individualNumber(), 208);
  EXPECT_EQ(document.currentFileName(), TestData("kennedy.ged"));
}

TEST(ViewerDocument, FileThatIsNotGedcomChangesNothing) {
  ViewerDocument document;
  ASSERT_TRUE(document.LoadGedcomFile(TestData("kennedy.ged")));
  // Empty text, plain prose, a run of binary bytes, a HEAD that is not the first record, and a tag
  // that only begins with HEAD.
  const std::string notGedcom[] = {
      "", "Dear cousin,\nhere is the tree.\n", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
      "1 NAME Jean /Dupont/\n0 HEAD\n", "0 HEADER\n"};
  int n = 0;
  for (const std::string& text : notGedcom) {
    CountingObserver observer;
    const QString file = WriteGedcom(QString("notgedcom%1.txt").arg(n++), text);
    // Content that fails the head check throws NotGedcomError before LoadStarting, leaving the
    // earlier file loaded and no load in progress.
    EXPECT_THROW(document.LoadGedcomFile(file, &observer), NotGedcomError) << text;
    EXPECT_EQ(observer.starts, 0);
    EXPECT_EQ(document.IndividualCount(), 208);
    EXPECT_EQ(document.currentFileName(), TestData("kennedy.ged"));
    EXPECT_FALSE(document.IsLoading());
  }
}

TEST(LooksLikeGedcom, Heads) {
  // Blank lines before the head and a lowercase tag are accepted. A longer tag, a different
  // record, a missing level number, and empty or blank input are not.
  const std::pair<std::string, bool> cases[] = {
      {"0 HEAD\r\n1 CHAR ANSEL\r\n", true},
      {"\xEF\xBB\xBF" "0 HEAD\n", true},
      {"\r\n\n  0 HEAD", true},
      {"0 head\n", true},
      {std::string("\xFF\xFE" "0\0 \0H\0E\0A\0D\0\r\0\n\0", 18), true},
      {std::string("\xFE\xFF\0" "0\0 \0H\0E\0A\0D", 14), true},
      {"0 HEADER\n", false},
      {"0 INDI\n", false},
      {"HEAD\n", false},
      {"", false},
      {"   \n", false},
  };
  // The head text is printed on failure to identify the case.
  for (const auto& [head, expected] : cases) EXPECT_EQ(LooksLikeGedcom(head), expected) << head;
}

TEST(ViewerDocument, NamesAsWrittenAndNotes) {
  ViewerDocument document;
  ASSERT_TRUE(document.LoadGedcomFile(WriteGedcom(
      "names.ged",
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Hl\xC3\xB6\xC3\xB0vir /\xC3\x9Eorfinnsson/\n1 SEX M\n1 FAMS @F1@\n"
      "1 NOTE @N24@\n"
      "0 @I2@ INDI\n1 NAME George III //\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 SEX F\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I9@\n"
      "0 @N24@ NOTE Born at \xC3\x81s,\n1 CONC  in the north\n1 CONT and farmed there.\n"
      "0 TRLR\n")));
  const auto first = document.Individual(0);
  ASSERT_TRUE(first);
  // The library folds the name for its searches; the viewer shows it as written.
  EXPECT_EQ(first->Name, "\xDEORFINNSSON");
  EXPECT_EQ(document.NameOf(*first).surname, QString::fromUtf8("Þorfinnsson"));
  EXPECT_EQ(document.FullNameOf(*first), QString::fromUtf8("Hlöðvir Þorfinnsson"));
  // An empty surname part leaves no trailing space.
  EXPECT_EQ(document.FullNameOf(*document.Individual(1)), "George III");
  // No NAME line: the library's names (none here).
  EXPECT_EQ(document.FullNameOf(*document.Individual(2)), "");

  // CONC text is joined directly and CONT text after a newline; an unknown note id gives nullopt.
  EXPECT_EQ(document.NoteText("N24"), std::optional<std::string>("Born at \xC3\x81s, in the north\n"
                                                                 "and farmed there."));
  EXPECT_EQ(document.NoteText("N1"), std::nullopt);
  // RecordForDisplay replaces a NOTE pointer with the note's text and indents two spaces per
  // level: level 1 gets two spaces and level 2 gets four. Lines end in CR LF.
  const QString individual = document.RecordForDisplay(first->gedcomString);
  EXPECT_TRUE(individual.contains(QString::fromUtf8("  1 NOTE Born at Ás, in the north\r\n"
                                                    "    2 CONT and farmed there.")))
      << individual.toStdString();
  const QString family = document.RecordForDisplay(document.Marriage(0)->gedcomString);
  // A pointer to an individual is shown as that person's full name, with the pointer kept in
  // parentheses.
  EXPECT_TRUE(family.contains(QString::fromUtf8("1 HUSB Hlöðvir Þorfinnsson (@I1@)")));
  EXPECT_TRUE(family.contains("1 WIFE George III (@I2@)"));
  // Nobody to name: the pointer stays.
  EXPECT_TRUE(family.contains("1 CHIL @I3@\r\n"));
  EXPECT_TRUE(family.contains("1 CHIL @I9@"));
}

TEST(ViewerDocument, UnreadableFileLeavesItEmpty) {
  ViewerDocument document;
  ASSERT_TRUE(document.LoadGedcomFile(TestData("kennedy.ged")));
  const QString locked = WriteGedcom("locked.ged", FamilyFixture());
  // Removing every permission makes opening fail for an ordinary user.
  QFile::setPermissions(locked, QFileDevice::Permissions());
  CountingObserver observer;
  bool threw = false;
  try {
    document.LoadGedcomFile(locked, &observer);
  } catch (const std::exception&) {
    threw = true;
  }
  // Permissions are restored before any assertion so the file can be rewritten or removed later.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!threw) {
    // Running with rights that read any file: a file whose reading fails.
    ASSERT_TRUE(document.LoadGedcomFile(TestData("kennedy.ged")));
    observer = CountingObserver();
    try {
      // Reading this special file fails after it has been opened.
      document.LoadGedcomFile("/proc/self/mem", &observer);
    } catch (const std::exception&) {
      threw = true;
    }
  }
  ASSERT_TRUE(threw);
  // Even a failed load calls LoadFinished exactly once. A failure after opening leaves the
  // document empty instead of keeping the earlier file.
  EXPECT_EQ(observer.finishes, 1);  // progress window and cursor restored
  EXPECT_EQ(document.IndividualCount(), 0);
  EXPECT_EQ(document.individualNumber(), 0);
  EXPECT_TRUE(document.currentFileName().isEmpty());
  EXPECT_FALSE(document.IsLoading());
}

TEST(ViewerDocument, RealTreesInRoyalAndKennedy) {
  ViewerDocument document;
  FamilyTree tree(document);
  ASSERT_TRUE(document.LoadGedcomFile(TestData("kennedy.ged")));
  ASSERT_EQ(tree.SetInfos(0), TreeResult::Done);
  // The first individual of kennedy.ged and its relatives come from the raw records.
  const auto first = document.Individual(0);
  ASSERT_TRUE(first);
  // A summary starts with a space and the surname as written.
  EXPECT_TRUE(tree.ShowIndividual(0).startsWith(u' ' + document.NameOf(*first).surname + "\r\n"));
  // Four CR LF line ends: the four lines of a summary.
  EXPECT_EQ(tree.ShowIndividual(0).count("\r\n"), 4);

  ASSERT_TRUE(document.LoadGedcomFile(TestData("royal92.ged")));
  // The tree is reset after the file is replaced and before SetInfos is called on the new file.
  tree.Reset();
  const int32_t victoria = document.FindIndiv("I1");
  ASSERT_EQ(tree.SetInfos(victoria), TreeResult::Done);
  EXPECT_GE(tree.numberOfUnions(), 1);
  EXPECT_GE(tree.childrenOfUnion(), 1);
}

TEST(ShortenPathForProgress, FortyFiveCharactersKeptWhole) {
  const QString path45 = QString(45, u'a');
  EXPECT_EQ(ShortenPathForProgress(path45), path45);
  const QString path46 = QString("/home/me/") + QString(37, u'b');
  ASSERT_EQ(path46.size(), 46);
  // The 46-character path keeps its first 8 characters, adds "...", and keeps the last 35, giving
  // 8 + 3 + 35 = 46 characters.
  EXPECT_EQ(ShortenPathForProgress(path46), "/home/me..." + QString(35, u'b'));
  EXPECT_EQ(ShortenPathForProgress(path46).size(), 46);
}

}  // namespace
}  // namespace ktviewer
