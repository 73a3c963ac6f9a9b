// The individuals list: letter groups, the "all" limit, picking.
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>

#include "flistindivs.h"
#include "gedcomfixture.h"
#include "kintrail/testing/screenshot.h"
#include "texttable.h"
#include "windowtesting.h"

namespace ktviewer {
namespace {

using testing::FamilyFixture;
using testing::TestData;
using testing::WriteGedcom;

class ListWindowTest : public testing::WindowTest {
 protected:
  FListIndivs* OpenList(const QString& file) {
    window.Start(file);
    window.MListIndivs->trigger();
    FListIndivs* list = window.listWindow();
    EXPECT_NE(list, nullptr);
    return list;
  }
  static QStringList Entries(const FListIndivs* list) {
    QStringList texts;
    for (int i = 0; i < list->LIndivs->count(); ++i) texts << list->LIndivs->item(i)->text();
    return texts;
  }
  static void ChooseGroup(FListIndivs* list, const QString& group) {
    const int index = list->Combo1->findText(group);
    ASSERT_GE(index, 0) << group.toStdString();
    list->Combo1->setCurrentIndex(index);
  }
  std::string PrimaryId() {
    auto individual = window.document().Individual(window.tree().ascendants()[0]);
    return individual ? individual->Id : "-";
  }
  FPrincipal window;
};

TEST_F(ListWindowTest, LetterGroupsOfRoyal) {
  FListIndivs* list = OpenList(TestData("royal92.ged"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), "List of individuals");
  EXPECT_EQ(list->Combo1->count(), 22);
  EXPECT_EQ(list->Combo1->itemText(0), "All");
  EXPECT_EQ(list->Combo1->itemText(21), "W-Z;~");
  EXPECT_EQ(list->LIndivs->count(), 3010);
  EXPECT_TRUE(list->LIndivs->isVisibleTo(list));
  EXPECT_EQ(list->LNumOfIndiv->text(), "3010 individual(s)");
  EXPECT_EQ(list->LNumOfUnion->text(), "1422 union(s)/family(ies)");
  kt::testing::SaveScreenshot(*list, "viewer_list_all");

  ChooseGroup(list, "I-J");
  QStringList entries = Entries(list);
  ASSERT_FALSE(entries.isEmpty());
  for (const QString& entry : entries)
    EXPECT_TRUE(entry[0] == 'I' || entry[0] == 'J') << entry.toStdString();
  QStringList sorted = entries;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(entries, sorted);

  // Surnames starting with W or Z, and those without surname (key "~ ~ ",
  // their entry starts with a space); never X or Y.
  ChooseGroup(list, "W-Z;~");
  entries = Entries(list);
  ASSERT_FALSE(entries.isEmpty());
  bool withoutSurname = false;
  for (const QString& entry : entries) {
    EXPECT_TRUE(QString("WZ~-; ").contains(entry[0])) << entry.toStdString();
    withoutSurname = withoutSurname || entry[0] == ' ';
  }
  EXPECT_TRUE(withoutSurname);
  kt::testing::SaveScreenshot(*list, "viewer_list_wz");
}

TEST_F(ListWindowTest, EntriesAndPicking) {
  std::string g = FamilyFixture();
  // Two people whose entries differ after the surname, the later one first in
  // the file, and surnames starting with X and with a small letter.
  g.insert(g.find("0 @F1@ FAM"),
           "0 @P2@ INDI\n1 NAME Zoe /Abel/\n1 BIRT\n2 DATE 1850\n1 DEAT\n2 DATE 1920\n"
           "0 @P1@ INDI\n1 NAME Anna /Abel/\n1 BIRT\n2 DATE 1855\n"
           "0 @P3@ INDI\n1 NAME Max /Xavier/\n"
           // Names as written: accents, small letters and Roman numerals kept,
           // ordered by the folded name among the others.
           "0 @P4@ INDI\n1 NAME \xC3\x89lodie /\xC3\x81" "bel/\n"
           "0 @P5@ INDI\n1 NAME George III /of Hanover/\n");
  FListIndivs* list = OpenList(WriteGedcom("list.ged", g));
  ASSERT_NE(list, nullptr);
  ChooseGroup(list, "A");
  EXPECT_EQ(Entries(list), QStringList({"Abel Anna  ( o 1855)", QString::fromUtf8("Ábel Élodie"),
                                        "Abel Zoe  ( o 1850 + 1920)"}));
  ChooseGroup(list, "O");
  EXPECT_EQ(Entries(list), QStringList({"of Hanover George III"}));
  ChooseGroup(list, "W-Z;~");
  EXPECT_TRUE(Entries(list).filter("Xavier").isEmpty());
  ChooseGroup(list, "All");
  EXPECT_EQ(Entries(list).filter("Xavier").size(), 1);

  // Pick without a selection: the message; with one: that very individual.
  ChooseGroup(list, "A");
  list->LIndivs->clearSelection();
  list->LIndivs->setCurrentItem(nullptr);
  list->BSeeIndiv->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Please select first an individual in the list");
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  list->LIndivs->setCurrentRow(2);
  list->BSeeIndiv->click();
  EXPECT_EQ(PrimaryId(), "P2");
  QListWidgetItem* anna = list->LIndivs->item(0);
  emit list->LIndivs->itemDoubleClicked(anna);
  EXPECT_EQ(PrimaryId(), "P1");
  EXPECT_TRUE(list->isVisible());  // the list stays open
  EXPECT_EQ(messages.size(), 1u);

  // List again only shows the same window; Close unloads it.
  window.MListIndivs->trigger();
  EXPECT_EQ(window.listWindow(), list);
  list->BClose->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.listWindow(), nullptr);
}

// The search box filters the listed entries as one types, folding letter
// case and accents as the library folds names, within the letter group.
TEST_F(ListWindowTest, SearchBoxFiltersAsOneTypes) {
  FListIndivs* list = OpenList(WriteGedcom(
      "search.ged",
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Marie-Thérèse /Brontë/\n"
      "0 @I2@ INDI\n1 NAME Jean /Dupont/\n"
      "0 @I3@ INDI\n1 NAME Jeanne /Bronte/\n"
      "0 @I4@ INDI\n1 NAME Æthelred /Dupond/\n"
      "0 @I5@ INDI\n1 NAME .../.../\n1 FAMS @F1@\n"
      "0 @F1@ FAM\n1 HUSB @I5@\n1 CHIL @I2@\n0 TRLR\n"));
  ASSERT_NE(list, nullptr);
  auto shown = [list] {
    QStringList texts;
    for (int i = 0; i < list->LIndivs->count(); ++i)
      if (!list->LIndivs->item(i)->isHidden()) texts << list->LIndivs->item(i)->text();
    return texts;
  };
  struct Case {
    const char* typed;
    QStringList expected;
  };
  const QString marie = QString::fromUtf8("Brontë Marie-Thérèse");
  const Case cases[] = {
      {"", {}},  // everything
      {"bront", {"Bronte Jeanne", marie}},
      {"BRONTË", {"Bronte Jeanne", marie}},
      {"thérese", {marie}},
      {"jean dup", {"Dupont Jean"}},
      {"dupont jean", {"Dupont Jean"}},
      {"aethelred", {QString::fromUtf8("Dupond Æthelred")}},
      {"jean  ", {"Bronte Jeanne", "Dupont Jean"}},
      {"nobody", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    list->ESearch->setText(QString::fromUtf8(c.typed));
    if (QString::fromUtf8(c.typed).isEmpty()) {
      EXPECT_EQ(shown().size(), 5);
    } else {
      EXPECT_EQ(shown(), c.expected);
    }
  }
  // The stub of an answer says it is not in the file.
  list->ESearch->clear();
  EXPECT_TRUE(shown().contains("... ...  (Not in this file)")) << shown().join('|').toStdString();

  // The group stays: in "D" only the D surnames are searched, and a new
  // group keeps the typed words.
  list->ESearch->setText("jean");
  ChooseGroup(list, "D");
  EXPECT_EQ(shown(), QStringList({"Dupont Jean"}));
  ChooseGroup(list, "B");
  EXPECT_EQ(shown(), QStringList({"Bronte Jeanne"}));
  // Enter picks the first entry left.
  QTest::keyClick(list->ESearch, Qt::Key_Return);
  EXPECT_EQ(PrimaryId(), "I3");
  kt::testing::SaveScreenshot(*list, "viewer_list_search");
}

TEST_F(ListWindowTest, AllGroupRefusedAboveLimit) {
  std::string g = "0 HEAD\n";
  g.reserve(31001 * 40);
  for (int i = 0; i < 31001; ++i)
    g += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME N" + std::to_string(i) +
         (i % 2 ? " /Adam/\n" : " /Brun/\n");
  g += "0 TRLR\n";
  FListIndivs* list = OpenList(WriteGedcom("big.ged", g));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Combo1->currentIndex(), 1);
  EXPECT_EQ(list->Combo1->currentText(), "A");
  EXPECT_EQ(list->LIndivs->count(), 15500);
  list->Combo1->setCurrentIndex(2);
  EXPECT_EQ(list->LIndivs->count(), 15501);
  list->Combo1->setCurrentIndex(0);  // "All" again: refused again
  EXPECT_EQ(list->Combo1->currentIndex(), 1);
  EXPECT_EQ(list->LIndivs->count(), 15500);
}

TEST_F(ListWindowTest, StaleEntriesAfterAnotherFile) {
  FListIndivs* list = OpenList(TestData("royal92.ged"));
  ASSERT_NE(list, nullptr);
  window.LoadGedcomFile(TestData("bronte.ged"));
  // The list still shows royal92's entries; picking one beyond the new file
  // does nothing instead of reading outside it.
  int row = 0;
  while (list->LIndivs->item(row)->data(Qt::UserRole).toInt() < window.document().IndividualCount())
    ++row;
  list->LIndivs->setCurrentRow(row);
  const int32_t before = window.tree().ascendants()[0];
  list->BSeeIndiv->click();
  EXPECT_EQ(window.tree().ascendants()[0], before);
  EXPECT_TRUE(messages.empty());
}

// The designed size at first; the list grows with its window, the buttons
// and counts stay below it.
TEST_F(ListWindowTest, GrowsWithItsWindow) {
  FListIndivs* list = OpenList(TestData("bourbon.ged"));
  ASSERT_NE(list, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(list->size(), QSize(266, 370));
  const QRect listAtDefault = list->LIndivs->geometry();
  EXPECT_GT(listAtDefault.height(), 250);

  list->resize(600, 700);
  QApplication::processEvents();
  EXPECT_EQ(list->size(), QSize(600, 700));
  EXPECT_EQ(list->LIndivs->width(), listAtDefault.width() + 600 - 266);
  EXPECT_EQ(list->LIndivs->height(), listAtDefault.height() + 700 - 370);
  EXPECT_GT(list->BClose->geometry().top(), list->LIndivs->geometry().bottom());
  EXPECT_LE(list->BClose->geometry().right(), 600 - 8);
  EXPECT_GT(list->LNumOfUnion->geometry().top(), list->LNumOfIndiv->geometry().top());
  // Wide enough now: no entry needs sideways scrolling.
  EXPECT_FALSE(list->LIndivs->horizontalScrollBar()->isVisible());
  kt::testing::SaveScreenshot(*list, "viewer_list_large");
}

}  // namespace
}  // namespace ktviewer
