// The main window: the tree drawn from real files, click navigation, the
// union navigator, child paging, highlight, file commands, languages and the
// command line.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <kintrail/winnow/winnowgedcom.h>
#include "finfosviewer.h"
#include "fpersonpage.h"
#include "gedcomfixture.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform/folders.h"
#include "kintrail/testing/screenshot.h"
#include "texttable.h"
#include "windowtesting.h"

namespace ktviewer {
namespace {

using testing::FamilyFixture;
using testing::TestData;
using testing::WriteGedcom;

class MainWindowTest : public testing::WindowTest {
 protected:
  void Open(const QString& path) {
    window.Start(path);
    ASSERT_EQ(window.document().currentFileName(), path);
  }
  TreeBox* Box(const QString& name) { return window.findChild<TreeBox*>(name); }
  QPushButton* Button(const QString& name) { return window.findChild<QPushButton*>(name); }
  void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 10)); }
  void MoveMouse(QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }
  std::string PrimaryId() {
    auto individual = window.document().Individual(window.tree().ascendants()[0]);
    return individual ? individual->Id : "-";
  }
  int32_t Index(const char* id) { return window.document().FindIndiv(id); }
  QString Summary(int32_t index) { return Shown(window.tree().ShowIndividual(index)); }
  void ExpectBoxesMatchTree() {
    for (int k = 0; k < kShownAncestors; ++k)
      EXPECT_EQ(Box(QString("LIndiv(%1)").arg(k))->text(), Summary(window.tree().ascendants()[k]))
          << k;
    EXPECT_EQ(Box("LSpouse")->text(), Summary(window.tree().spouseShown()));
    for (int b = 0; b < window.tree().childPlacesFilled(); ++b)
      EXPECT_EQ(Box(QString("LChildren(%1)").arg(b))->text(), Summary(window.tree().shownChild(b)));
  }

  FPrincipal window;
};

TEST_F(MainWindowTest, RoyalTreeAndClickNavigation) {
  Open(TestData("royal92.ged"));
  EXPECT_EQ(window.windowTitle(), "Kintrail Viewer " + TestData("royal92.ged"));
  EXPECT_EQ(splashes, 0);
  EXPECT_EQ(PrimaryId(), window.document().Individual(0)->Id);
  // Victoria (I1): four lines, surname first, with her father and her
  // husband's children.
  window.SetInfos(Index("I1"));
  const QStringList lines = Lines(Box("LIndiv(0)"));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith(' ')) << lines[0].toStdString();
  ExpectBoxesMatchTree();
  EXPECT_TRUE(Button("BInfoIndiv")->isVisibleTo(&window));
  EXPECT_TRUE(Button("BinfoUnion")->isVisibleTo(&window));

  const int32_t father = window.tree().ascendants()[1];
  const int32_t grandmother = window.tree().ascendants()[4];
  const int32_t spouse = window.tree().spouseShown();
  const int32_t child = window.tree().shownChild(0);
  ASSERT_GE(father, 0);
  ASSERT_GE(grandmother, 0);
  ASSERT_GE(spouse, 0);
  ASSERT_GE(child, 0);

  Click(Box("LIndiv(0)"));  // the primary box does nothing
  EXPECT_EQ(PrimaryId(), "I1");
  Click(Box("LIndiv(1)"));
  EXPECT_EQ(window.tree().ascendants()[0], father);
  ExpectBoxesMatchTree();
  window.SetInfos(Index("I1"));
  Click(Box("LIndiv(4)"));
  EXPECT_EQ(window.tree().ascendants()[0], grandmother);
  window.SetInfos(Index("I1"));
  Click(Box("LSpouse"));
  EXPECT_EQ(window.tree().ascendants()[0], spouse);
  window.SetInfos(Index("I1"));
  Click(Box("LChildren(0)"));
  EXPECT_EQ(window.tree().ascendants()[0], child);
  ExpectBoxesMatchTree();
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, KennedyTree) {
  Open(TestData("kennedy.ged"));
  EXPECT_EQ(window.document().individualNumber(), 208);
  ExpectBoxesMatchTree();
  EXPECT_EQ(Lines(Box("LIndiv(0)")).size(), 4);
  // Walk up as long as there is a father, then down through the first child.
  int steps = 0;
  while (window.tree().ascendants()[1] >= 0 && steps++ < 10) Click(Box("LIndiv(1)"));
  ExpectBoxesMatchTree();
  if (window.tree().shownChild(0) >= 0) {
    const int32_t child = window.tree().shownChild(0);
    Click(Box("LChildren(0)"));
    EXPECT_EQ(window.tree().ascendants()[0], child);
  }
}

TEST_F(MainWindowTest, UnionNavigatorAndChildPaging) {
  Open(WriteGedcom("family.ged", FamilyFixture()));
  window.SetInfos(Index("I7"));
  QLabel* counter = window.findChild<QLabel*>("LprevnextSpouse");
  EXPECT_EQ(counter->text(), "Union 1/2");
  EXPECT_TRUE(counter->isVisibleTo(&window));
  EXPECT_TRUE(Button("BprevnextSpouse(0)")->isVisibleTo(&window));
  EXPECT_EQ(Lines(Box("LSpouse"))[1], "Louis");

  auto childNames = [this] {
    QStringList names;
    for (int b = 0; b < kChildPlaces; ++b) {
      const QString text = Box(QString("LChildren(%1)").arg(b))->text();
      names << (text.isEmpty() ? QString("-") : Lines(Box(QString("LChildren(%1)").arg(b)))[1]);
    }
    return names.join(',');
  };
  EXPECT_EQ(childNames(), "Child1,Child2,Child3,Child4,Child5,Child6");
  QPushButton* other = Button("Botherchildren");
  EXPECT_TRUE(other->isVisibleTo(&window));
  Click(other);
  EXPECT_EQ(childNames(), "Child7,Child8,Child9,Child10,Child11,Child12");
  Click(other);
  EXPECT_EQ(childNames(), "Child13,-,-,-,-,-");
  // Empty places are drawn as such, and the vertical line stops at the spouse.
  auto* emptyFrame = window.findChild<FilledShape*>("SlblBG(9)");
  EXPECT_EQ(emptyFrame->FillColour(), QColor(221, 221, 238));
  EXPECT_EQ(emptyFrame->BorderColour(), QColor(42, 139, 158));
  EXPECT_FALSE(window.findChild<QWidget*>("SLineChild(1)")->isVisibleTo(&window));
  EXPECT_EQ(window.findChild<QWidget*>("SLine(12)")->geometry(), QRect(195, 45, 3, 337 - 45));
  Click(other);
  EXPECT_EQ(childNames(), "Child1,Child2,Child3,Child4,Child5,Child6");
  EXPECT_EQ(window.findChild<FilledShape*>("SlblBG(13)")->FillColour(), QColor(Qt::white));
  EXPECT_EQ(window.findChild<QWidget*>("SLine(12)")->geometry(), QRect(195, 45, 3, 445 - 45 + 2));

  Click(Button("BprevnextSpouse(0)"));  // previous on the first union
  EXPECT_EQ(counter->text(), "Union 1/2");
  Click(other);
  Click(Button("BprevnextSpouse(1)"));
  EXPECT_EQ(counter->text(), "Union 2/2");
  EXPECT_EQ(Lines(Box("LSpouse"))[1], "Henri");
  EXPECT_EQ(childNames(), "Lea,-,-,-,-,-");
  EXPECT_FALSE(other->isVisibleTo(&window));

  // One union: navigator hidden. Nobody at all: only "See all info".
  window.SetInfos(Index("I1"));
  EXPECT_FALSE(counter->isVisibleTo(&window));
  window.SetInfos(Index("I12"));
  EXPECT_TRUE(Button("BInfoIndiv")->isVisibleTo(&window));
  EXPECT_FALSE(Button("BinfoUnion")->isVisibleTo(&window));
  EXPECT_EQ(Box("LSpouse")->text(), "");
  EXPECT_EQ(window.findChild<QWidget*>("SLine(12)")->geometry(), QRect(195, 185, 3, 152));
  Click(Box("LSpouse"));  // no union: nothing happens, no message
  EXPECT_EQ(PrimaryId(), "I12");
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, HighlightFollowsTheMouse) {
  Open(WriteGedcom("family.ged", FamilyFixture()));
  TreeBox* father = Box("LIndiv(1)");
  TreeBox* mother = Box("LIndiv(2)");
  MoveMouse(father);
  EXPECT_EQ(window.highlightedLabel(), father);
  EXPECT_TRUE(father->font().italic());
  EXPECT_EQ(father->palette().color(QPalette::WindowText), QColor(64, 64, 128));
  MoveMouse(mother);
  EXPECT_EQ(window.highlightedLabel(), mother);
  EXPECT_FALSE(father->font().italic());
  EXPECT_EQ(father->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  MoveMouse(Box("LIndiv(0)"));  // never highlighted, and the highlight stays
  EXPECT_FALSE(Box("LIndiv(0)")->font().italic());
  EXPECT_EQ(window.highlightedLabel(), mother);
  MoveMouse(window.canvas);
  EXPECT_EQ(window.highlightedLabel(), nullptr);
  EXPECT_FALSE(mother->font().italic());
}

TEST_F(MainWindowTest, NoFileLoaded) {
  window.Start(QString());
  EXPECT_EQ(splashes, 1);
  EXPECT_EQ(window.windowTitle(), "Kintrail Viewer");
  EXPECT_EQ(Box("LIndiv(0)")->text(), " Current Primary Individual");
  EXPECT_EQ(Box("LChildren(2)")->text(), "Child #3");
  EXPECT_EQ(Box("LIndiv(1)")->toolTip(), "Click on the father to move him to the primary position");
  EXPECT_FALSE(Button("BInfoIndiv")->isVisibleTo(&window));
  EXPECT_FALSE(Button("Botherchildren")->isVisibleTo(&window));
  window.MFirstIndiv->trigger();
  EXPECT_TRUE(messages.empty());
  window.SetInfos(0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Please load a file first");
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  EXPECT_EQ(messages[0].caption, "Kintrail Viewer");
  window.MSaveAs->trigger();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].text, "No current file");
  EXPECT_TRUE(dialogs.empty());
}

// Without a file the splash greets the user over a window that already
// works: nothing modal, and the first key or click in the window closes it.
TEST_F(MainWindowTest, SplashBlocksNothing) {
  FPrincipal::SplashHook().Reset();
  window.Start(QString());
  ASSERT_NE(window.splash(), nullptr);
  EXPECT_TRUE(window.splash()->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(window.isVisible());
  // A key in the window closes it.
  QTest::keyClick(window.canvas, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_TRUE(window.splash() == nullptr || !window.splash()->isVisible());

  // With a file there is no splash at all.
  FPrincipal second;
  second.Start(TestData("kennedy.ged"));
  EXPECT_EQ(second.splash(), nullptr);
}

TEST_F(MainWindowTest, OpenAndSaveAs) {
  window.Start(QString());
  nextFileName = TestData("kennedy.ged");
  window.MOpen->trigger();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, kt::FileDialogRequest::Open);
  EXPECT_EQ(dialogs[0].caption, "Select a GEDCOM file (genealogical file) you want to see...");
  // The first dialog starts in the home folder, the next ones where the last file was.
  EXPECT_EQ(dialogs[0].folder, QDir::homePath() + "/");
  EXPECT_EQ(window.document().currentFileName(), TestData("kennedy.ged"));
  EXPECT_EQ(Setting("path/gedpath"), QFileInfo(TestData("kennedy.ged")).absolutePath());

  // A typed name that does not exist changes nothing; a cancelled dialog neither.
  nextFileName = QDir::currentPath() + "/nothing-here.ged";
  window.MOpen->trigger();
  window.MOpen->trigger();
  EXPECT_EQ(window.document().currentFileName(), TestData("kennedy.ged"));
  EXPECT_EQ(dialogs[1].folder, QFileInfo(TestData("kennedy.ged")).absolutePath() + "/");

  const QString copy = QDir::currentPath() + "/copy.ged";
  QFile::remove(copy);
  nextFileName = copy;
  window.MSaveAs->trigger();
  EXPECT_EQ(dialogs.back().kind, kt::FileDialogRequest::Save);
  EXPECT_EQ(dialogs.back().caption, "Save in GEDCOM format as ...");
  EXPECT_EQ(kt::ReadWholeFile(copy.toStdString()),
            kt::ReadWholeFile(TestData("kennedy.ged").toStdString()));

  // Onto the loaded file itself: refused without a word (the test data is
  // read-only, but the refusal comes first). A name without extension gets .ged.
  window.MOpen->trigger();
  nextFileName = copy;
  window.MOpen->trigger();
  ASSERT_EQ(window.document().currentFileName(), copy);
  const std::string before = kt::ReadWholeFile(copy.toStdString());
  nextFileName = QDir::currentPath() + "/./copy.ged";
  window.MSaveAs->trigger();
  EXPECT_EQ(kt::ReadWholeFile(copy.toStdString()), before);
  nextFileName = QDir::currentPath() + "/second";
  window.MSaveAs->trigger();
  EXPECT_TRUE(QFile::exists(QDir::currentPath() + "/second.ged"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, LanguageSwitch) {
  window.Start(QString());
  window.MLang[1]->trigger();
  EXPECT_EQ(Setting("options/language"), "1");
  EXPECT_TRUE(window.MLang[1]->isChecked());
  EXPECT_FALSE(window.MLang[0]->isChecked());
  EXPECT_EQ(window.MFile->title(), "&Fichier");
  EXPECT_EQ(window.MEdit->title(), "&Navigation");
  EXPECT_EQ(window.MLang[1]->text(), QString::fromUtf8("Français"));
  EXPECT_EQ(Box("LIndiv(0)")->text(), "Personne principale");  // no file: role texts too
  EXPECT_EQ(Box("LChildren(0)")->text(), QString::fromUtf8("Enfant n°1"));

  nextFileName = WriteGedcom("family.ged", FamilyFixture());
  window.MOpen->trigger();
  EXPECT_EQ(dialogs.back().caption,
            QString::fromUtf8("Sélectionnez le fichier GEDCOM (fichier généalogique) à ouvrir"));
  window.SetInfos(Index("I7"));
  QLabel* counter = window.findChild<QLabel*>("LprevnextSpouse");
  EXPECT_EQ(counter->text(), "Union 1/2");
  const QString primary = Box("LIndiv(0)")->text();
  window.MLang[0]->trigger();
  EXPECT_EQ(Box("LIndiv(0)")->text(), primary);  // the summaries stay
  EXPECT_EQ(Box("LIndiv(1)")->toolTip(), "Click on the father to move him to the primary position");
  EXPECT_EQ(Button("BInfoIndiv")->text(), "See all info");
  EXPECT_EQ(counter->text(), "");  // emptied until the next step
  Click(Button("BprevnextSpouse(1)"));
  EXPECT_EQ(counter->text(), "Union 2/2");
  EXPECT_EQ(Setting("options/language"), "0");
}

TEST_F(MainWindowTest, StoredLanguageAtStartUp) {
  StoreSetting("options/language", "7");
  window.Start(QString());
  EXPECT_EQ(window.languageIndex(), 1);
  EXPECT_TRUE(window.MLang[1]->isChecked());
  EXPECT_EQ(window.MQuit->text(), "&Quitter");
}

TEST_F(MainWindowTest, RelativeNameInProgramFolder) {
  const QString name = "viewer-test-relative.ged";
  const QString inProgramFolder = QString::fromStdString(kt::ProgramFolder()) + name;
  WriteGedcom(inProgramFolder, FamilyFixture());
  ASSERT_FALSE(QFile::exists(name));  // not in the current folder
  window.Start(name);
  EXPECT_EQ(window.document().currentFileName(), inProgramFolder);
  EXPECT_EQ(splashes, 0);
  EXPECT_TRUE(dialogs.empty());
  QFile::remove(inProgramFolder);
}

TEST_F(MainWindowTest, NameThatExistsNowhereOpensTheDialog) {
  window.Start("no/such/file.ged");
  EXPECT_EQ(splashes, 0);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, kt::FileDialogRequest::Open);
  EXPECT_TRUE(window.document().currentFileName().isEmpty());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, RawDataWindows) {
  Open(TestData("bourbon.ged"));
  // An individual whose record holds accented letters (the file is UTF-8).
  int32_t found = -1;
  for (int32_t i = 0; i < window.document().IndividualCount() && found < 0; ++i)
    if (window.document().Individual(i)->gedcomString.find("Thérèse") != std::string::npos)
      found = i;
  ASSERT_GE(found, 0);
  window.SetInfos(found);
  const auto individual = window.document().Individual(found);
  QString caption, label, text;
  onModal = [&](QDialog& dialog) {
    caption = dialog.windowTitle();
    if (auto* page = qobject_cast<FPersonPage*>(&dialog)) {
      // The person page keeps the raw lines one click away.
      EXPECT_TRUE(page->TInfos->isHidden());
      page->BRawLines->click();
      EXPECT_FALSE(page->TInfos->isHidden());
      label = page->BRawLines->text();
      text = page->TInfos->toPlainText();
      EXPECT_EQ(page->BClose->text(), "&Close");
      return;
    }
    auto& infos = static_cast<FInfosViewer&>(dialog);
    label = infos.Label1->text();
    text = infos.TInfos->toPlainText();
    EXPECT_EQ(infos.BClose->text(), "&Close");
    EXPECT_EQ(infos.BOnlineHelp->text(), "Online &Help");
  };
  Click(Button("BInfoIndiv"));
  ASSERT_EQ(modalNames.size(), 1u);
  EXPECT_EQ(modalNames[0], "FPersonPage");
  // The name as the file writes it, not the library's folded one.
  EXPECT_EQ(caption, QString::fromUtf8("GEDCOM data for Marie-Thérèse HABSBOURG"));
  EXPECT_EQ(individual->firstNames, "MARIE-THERESE");
  EXPECT_EQ(label, "Hide the GEDCOM lines");
  EXPECT_TRUE(text.startsWith("  1 ")) << text.left(40).toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Thérèse"))) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains("\n    2 ")) << "level-2 lines indented";

  if (window.tree().currentUnion() >= 0) {
    Click(Button("BinfoUnion"));
    ASSERT_EQ(modalNames.size(), 2u);
    EXPECT_EQ(modalNames[1], "FInfosViewer");
    EXPECT_EQ(caption, "Kintrail Viewer");
    EXPECT_EQ(label, "Raw GEDCOM information for current union");
    // Partners and children are named beside their pointers.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Marie-Thérèse HABSBOURG (@"))) << text.toStdString();
  }
}

TEST_F(MainWindowTest, AccentedPlacesInBoxes) {
  Open(TestData("bourbon.ged"));  // UTF-8 with a byte-order mark, LF line ends
  // Places are kept in Windows-1252 by the library; "Î" survives its folding.
  int32_t found = -1;
  for (int32_t i = 0; i < window.document().IndividualCount() && found < 0; ++i) {
    const auto individual = window.document().Individual(i);
    if ((individual->birthPlace + individual->deathPlace).find('\xCE') != std::string::npos)
      found = i;
  }
  ASSERT_GE(found, 0);
  window.SetInfos(found);
  EXPECT_TRUE(Box("LIndiv(0)")->text().contains(QString::fromUtf8("Île")))
      << Box("LIndiv(0)")->text().toStdString();
}

TEST_F(MainWindowTest, LinksAboutAndResize) {
  window.Start(QString());
  window.MOnlineHelp->trigger();
  Click(window.Image1);
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], "http://127.0.0.1:8080/web/_client/softlinks.asp?folder=ktviewer/help.asp");
  EXPECT_EQ(urls[1], "http://127.0.0.1:8080/");
  window.MAbout->trigger();
  ASSERT_EQ(modalNames.size(), 1u);
  EXPECT_EQ(modalNames[0], "frmAbout");

}

// The designed positions at the default size; a larger window widens the
// boxes and centres the tree, and the default size brings the design back.
TEST_F(MainWindowTest, ResizeWidensBoxesAndCentresTheTree) {
  Open(TestData("bourbon.ged"));
  ASSERT_EQ(window.canvas->size(), QSize(782, 506));
  const QRect box = Box("LIndiv(3)")->geometry();
  EXPECT_EQ(box, QRect(602, 12, 166, 67));
  const QSize defaultSize = window.size();

  window.resize(window.width() + 400, window.height() + 200);
  QApplication::processEvents();
  ASSERT_EQ(window.canvas->size(), QSize(1182, 706));
  // Each column is 100 pixels wider, the boxes taller.
  EXPECT_NEAR(Box("LIndiv(3)")->geometry().width(), 266, 3);
  EXPECT_NEAR(Box("LChildren(0)")->geometry().width(), 265, 3);
  EXPECT_GT(Box("LIndiv(3)")->geometry().height(), 67 * 14 / 10);
  EXPECT_EQ(window.findChild<QWidget*>("SlblBG(0)")->geometry().width(), 271);
  EXPECT_EQ(window.SBottom->geometry(),
            QRect(0, window.canvas->height() - 19, window.canvas->width() + 4, 20));
  // Centred: the same margin left of the children and right of the grandparents.
  const int leftMargin = window.findChild<QWidget*>("SlblBG(8)")->geometry().left();
  const int rightMargin =
      window.canvas->width() - 1 - window.findChild<QWidget*>("SlblBG(3)")->geometry().right();
  EXPECT_NEAR(leftMargin, rightMargin, 2);

  // As a maximised window on a common screen: every line of every box shows whole.
  window.resize(1920, 1040);
  QApplication::processEvents();
  int cut = 0;
  for (int32_t i = 0; i < window.document().IndividualCount(); ++i) {
    window.SetInfos(i);
    for (const TreeBox* shown : window.findChildren<TreeBox*>()) {
      if (!shown->ShowsWhole()) {
        ADD_FAILURE() << "cut: " << shown->text().toStdString();
        if (++cut > 5) return;
      }
    }
  }
  window.SetInfos(0);
  kt::testing::SaveScreenshot(window, "viewer_bourbon_large");

  window.resize(defaultSize);
  QApplication::processEvents();
  EXPECT_EQ(Box("LIndiv(3)")->geometry(), box);
  EXPECT_EQ(window.findChild<QWidget*>("SLine(26)")->geometry(), QRect(390, 185, 9, 3));
  kt::testing::SaveScreenshot(window, "viewer_bourbon_default");
}

// The library lets window messages run while it reads: clicks, a second Open
// and closing the window meanwhile must neither crash nor mix two files.
TEST_F(MainWindowTest, CommandsWhileAFileLoads) {
  // A primary individual near the end of royal92, whose relatives' indexes
  // lie beyond what the next file holds when the first events come.
  Open(TestData("royal92.ged"));
  for (int32_t i = window.document().IndividualCount() - 1; i > 0; --i) {
    window.SetInfos(i);
    if (window.tree().ascendants()[1] > 100 && window.tree().shownChild(0) > 100) break;
  }
  ASSERT_GT(window.tree().ascendants()[1], 100);
  std::function<void()> duringLoad = [&] {
    duringLoad = nullptr;  // once
    Click(Box("LIndiv(1)"));
    Click(Box("LSpouse"));
    Click(Box("LChildren(0)"));
    Click(Button("Botherchildren"));
    nextFileName = TestData("bourbon.ged");
    window.MOpen->trigger();
    window.MListIndivs->trigger();
    window.close();
  };
  kt::winnow::SetProcessMessagesCallback(
      [](void* context) {
        auto& callback = *static_cast<std::function<void()>*>(context);
        if (callback) callback();
      },
      &duringLoad);
  EXPECT_TRUE(window.LoadGedcomFile(TestData("kennedy.ged")));
  kt::winnow::SetProcessMessagesCallback(nullptr);
  EXPECT_FALSE(duringLoad);  // the callback ran
  EXPECT_EQ(window.document().currentFileName(), TestData("kennedy.ged"));
  EXPECT_EQ(window.document().individualNumber(), 208);
  EXPECT_EQ(window.document().IndividualCount(), 208);  // closing did not empty it mid-way
  EXPECT_EQ(window.tree().ascendants()[0], 0);
}

TEST_F(MainWindowTest, Screenshots) {
  window.Start(TestData("royal92.ged"));
  window.SetInfos(Index("I1"));
  QApplication::processEvents();
  kt::testing::SaveScreenshot(window, "viewer_main_english");
  window.MLang[1]->trigger();
  window.SetInfos(Index("I1"));
  QApplication::processEvents();
  kt::testing::SaveScreenshot(window, "viewer_main_french");
  window.MLang[0]->trigger();
}

// A file that is not GEDCOM is refused with a message; the loaded file, its
// tree and the title stay.
TEST_F(MainWindowTest, FileThatIsNotGedcom) {
  Open(TestData("kennedy.ged"));
  window.SetInfos(5);
  const QString title = window.windowTitle();
  const QString primary = Box("LIndiv(0)")->text();
  const QString notGedcom = WriteGedcom("letter.txt", "Dear cousin,\nhere is our tree.\n");
  nextFileName = notGedcom;
  window.MOpen->trigger();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "This file is not a GEDCOM file:\n" + QDir::toNativeSeparators(notGedcom));
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  EXPECT_EQ(window.windowTitle(), title);
  EXPECT_EQ(Box("LIndiv(0)")->text(), primary);
  EXPECT_EQ(window.document().currentFileName(), TestData("kennedy.ged"));
  EXPECT_TRUE(Button("BInfoIndiv")->isVisibleTo(&window));

  // On the command line: the message, and no Open dialog over it.
  FPrincipal second;
  second.Start(notGedcom);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(second.windowTitle(), "Kintrail Viewer");
}

// The raw-data window starts at its designed size and its text grows with it.
TEST_F(MainWindowTest, RawDataWindowGrows) {
  Open(TestData("bourbon.ged"));
  // Someone with a union: the union's raw data.
  for (int32_t i = 0; i < window.document().IndividualCount() && window.tree().currentUnion() < 0; ++i)
    window.SetInfos(i);
  ASSERT_GE(window.tree().currentUnion(), 0);
  QSize atDefault, textAtDefault, textLarger;
  onModal = [&](QDialog& dialog) {
    auto& infos = static_cast<FInfosViewer&>(dialog);
    dialog.show();
    QApplication::processEvents();
    atDefault = dialog.size();
    textAtDefault = infos.TInfos->size();
    dialog.resize(800, 600);
    QApplication::processEvents();
    textLarger = infos.TInfos->size();
    kt::testing::SaveScreenshot(dialog, "viewer_rawdata_large");
  };
  Click(Button("BinfoUnion"));
  EXPECT_EQ(atDefault, QSize(417, 330));
  EXPECT_EQ(textLarger, textAtDefault + QSize(800 - 417, 600 - 330));
}

// Back and Forward, from the menu and with Alt+Left and Alt+Right; the
// arrows move to the father, the mother, the spouse and the first child.
class KeysTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Open(WriteGedcom("keys.ged", FamilyFixture()));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
  }
};

TEST_F(KeysTest, HistoryBackAndForward) {
  EXPECT_FALSE(window.MBack->isEnabled());
  Click(Box("LIndiv(1)"));  // father
  EXPECT_EQ(PrimaryId(), "I2");
  Click(Box("LIndiv(1)"));  // his father
  EXPECT_EQ(PrimaryId(), "I4");
  EXPECT_TRUE(window.MBack->isEnabled());
  EXPECT_FALSE(window.MForward->isEnabled());
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(PrimaryId(), "I2");
  window.MBack->trigger();
  EXPECT_EQ(PrimaryId(), "I1");
  EXPECT_FALSE(window.MBack->isEnabled());
  window.MBack->trigger();  // nothing further back
  EXPECT_EQ(PrimaryId(), "I1");
  Key(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(PrimaryId(), "I2");
  EXPECT_TRUE(window.MForward->isEnabled());
  ExpectBoxesMatchTree();
  // A move after Back drops what lay ahead.
  Click(Box("LIndiv(2)"));  // mother of I2
  EXPECT_EQ(PrimaryId(), "I5");
  EXPECT_FALSE(window.MForward->isEnabled());
  Key(Qt::Key_Left, Qt::AltModifier);
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(PrimaryId(), "I1");
  // Opening a file starts a new history.
  Open(WriteGedcom("keys2.ged", FamilyFixture()));
  EXPECT_FALSE(window.MBack->isEnabled());
  EXPECT_FALSE(window.MForward->isEnabled());
}

TEST_F(KeysTest, ArrowsMoveToRelatives) {
  struct Move {
    Qt::Key key;
    const char* from;
    const char* to;
  };
  const Move moves[] = {
      {Qt::Key_Up, "I1", "I2"},      // father
      {Qt::Key_Right, "I1", "I3"},   // mother
      {Qt::Key_Down, "I1", "I6"},    // spouse
      {Qt::Key_Left, "I1", "I13"},   // first child
      {Qt::Key_Up, "I12", "I12"},    // nobody there: nothing moves
      {Qt::Key_Left, "I7", "C1"},    // first child of the first union
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.from);
    window.SetInfos(Index(m.from));
    Key(m.key);
    EXPECT_EQ(PrimaryId(), m.to);
  }
  EXPECT_TRUE(messages.empty());
  // The arrows go back as well.
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(PrimaryId(), "I7");
}

TEST_F(KeysTest, FileAndFindShortcuts) {
  EXPECT_EQ(window.MQuit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  Key(Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, kt::FileDialogRequest::Open);
  EXPECT_EQ(dialogs[0].labels.accept, "&Open");
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].kind, kt::FileDialogRequest::Save);
  EXPECT_EQ(dialogs[1].labels.accept, "&Save");
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(window.listWindow(), nullptr);
  EXPECT_TRUE(window.listWindow()->isVisible());
  EXPECT_EQ(window.listWindow()->focusWidget(), window.listWindow()->ESearch);

  // The French dialog: its title spelled right and its own buttons in French.
  window.MLang[1]->trigger();
  window.MOpen->trigger();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[2].caption,
            QString::fromUtf8("Sélectionnez le fichier GEDCOM (fichier généalogique) à ouvrir"));
  EXPECT_EQ(dialogs[2].labels.accept, "&Ouvrir");
  EXPECT_EQ(dialogs[2].labels.reject, "Annuler");
  window.MLang[0]->trigger();
}

// Cut texts carry the whole text in their tooltip; the stubs of an answer
// are drawn as persons not in the file; no button crosses a box.
TEST_F(MainWindowTest, TooltipsStubsAndButtonsInsideTheirBoxes) {
  Open(WriteGedcom(
      "answer.ged",
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Bob /Smith/\n1 BIRT\n2 DATE 21 NOV 1840\n"
      "2 PLAC Saint-Bauzile-de-Montmel, Hérault, Languedoc-Roussillon, France\n1 FAMC @F1@\n"
      "0 @I2@ INDI\n1 NAME Ann /Smith/\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME .../.../\n1 FAMS @F1@\n"
      "0 @F1@ FAM\n1 HUSB @I3@\n1 WIFE @I2@\n1 CHIL @I1@\n0 TRLR\n"));
  window.show();
  QApplication::processEvents();
  TreeBox* primary = Box("LIndiv(0)");
  EXPECT_FALSE(primary->ShowsWhole());
  EXPECT_TRUE(primary->toolTip().startsWith(primary->text())) << primary->toolTip().toStdString();
  EXPECT_TRUE(primary->toolTip().contains("Saint-Bauzile-de-Montmel, ")) << primary->toolTip().toStdString();
  EXPECT_TRUE(primary->toolTip().endsWith("Primary individual"));
  EXPECT_TRUE(primary->text().contains("21 Nov 1840 - Saint-Bauzile-de-Montmel"));
  // A box that shows its text whole has only its own tooltip.
  EXPECT_TRUE(Box("LIndiv(2)")->ShowsWhole());
  EXPECT_EQ(Box("LIndiv(2)")->toolTip(), "Click on the mother to move her to the primary position");

  TreeBox* father = Box("LIndiv(1)");
  EXPECT_TRUE(father->IsOutsideFile());
  EXPECT_EQ(father->text(), "Not in this file");
  EXPECT_TRUE(father->toolTip().startsWith("This person is named in the file but their data is not"));
  EXPECT_EQ(window.findChild<FilledShape*>("SlblBG(1)")->BorderColour(), QColor(160, 160, 160));
  window.MLang[1]->trigger();
  EXPECT_EQ(father->text(), "Absent de ce fichier");
  EXPECT_TRUE(primary->text().contains(QString::fromUtf8("21 nov. 1840")));
  window.MLang[0]->trigger();
  // Moving to the mother clears the look from the box that showed the stub.
  Click(Box("LIndiv(2)"));
  EXPECT_FALSE(Box("LIndiv(1)")->IsOutsideFile());

  // The buttons at the designed size and at the height left by a 768-pixel
  // screen at scale 1.5: each inside the canvas, clear of every frame and of
  // the bottom band, and wide enough for its text in both languages.
  for (int height : {506, 470}) {
    window.resize(782, height + window.menuBar()->height());
    QApplication::processEvents();
    for (int language : {1, 0}) {
      window.MLang[language]->trigger();
      for (const char* name : {"BInfoIndiv", "BinfoUnion", "Botherchildren"}) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(height));
        QPushButton* button = Button(name);
        const QRect area = button->geometry();
        EXPECT_TRUE(window.canvas->rect().contains(area));
        EXPECT_FALSE(area.intersects(window.SBottom->geometry()));
        for (FilledShape* frame : window.SlblBG) EXPECT_FALSE(area.intersects(frame->geometry()));
        QString caption = button->text();
        caption.remove(u'&');
        EXPECT_LE(button->fontMetrics().horizontalAdvance(caption) + 8, area.width())
            << caption.toStdString();
      }
    }
  }
}

// The person page: names, events with dates and places, families whose
// links move the tree and the page, notes and sources in full.
TEST_F(MainWindowTest, PersonPageAndItsLinks) {
  Open(WriteGedcom(
      "page.ged",
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Jean /Dupont/\n1 NAME Johann /Dupont/\n1 SEX M\n"
      "1 BIRT\n2 DATE ABT 1840\n2 PLAC Saint-Bauzile\n2 SOUR @S1@\n3 PAGE folio 12\n"
      "1 OCCU Tonnelier\n1 NOTE A cooper\n2 CONT who moved to Lyon.\n1 NOTE @N1@\n"
      "1 FAMC @F1@\n1 FAMS @F2@\n"
      "0 @I2@ INDI\n1 NAME Pierre /Dupont/\n1 SEX M\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME Louise /Martin/\n1 SEX F\n1 FAMS @F2@\n"
      "0 @I4@ INDI\n1 NAME Emile /Dupont/\n1 FAMC @F2@\n"
      "0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n"
      "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 DIV N\n1 MARR\n2 DATE 3 FEB 1865\n2 PLAC Lyon\n1 CHIL @I4@\n"
      "0 @N1@ NOTE The parish register\n1 CONC  is torn.\n"
      "0 @S1@ SOUR\n1 TITL Registres paroissiaux\n0 TRLR\n"));
  QString html, plain, titleAfter;
  int32_t pageAfter = -1;
  std::string primaryAfter;
  onModal = [&](QDialog& dialog) {
    auto* page = qobject_cast<FPersonPage*>(&dialog);
    ASSERT_NE(page, nullptr);
    html = page->TPage->toHtml();
    plain = page->TPage->toPlainText();
    EXPECT_TRUE(page->TInfos->isHidden());
    // The spouse's link: the tree and the page move to her.
    page->TPageLinkClick(QUrl(QString("person:%1").arg(Index("I3"))));
    primaryAfter = PrimaryId();
    pageAfter = page->person();
    titleAfter = page->windowTitle();
    kt::testing::SaveScreenshot(dialog, "viewer_person_page");
    page->TPageLinkClick(QUrl("person:99999"));  // nobody: nothing moves
    page->TPageLinkClick(QUrl("https://example.org/"));
    EXPECT_EQ(page->person(), Index("I3"));
  };
  Click(Button("BInfoIndiv"));
  ASSERT_EQ(modalNames.size(), 1u);
  for (const char* expected :
       {"Jean Dupont", "Johann Dupont", "Birth: about 1840, Saint-Bauzile", "Occupation: Tonnelier",
        "A cooper\nwho moved to Lyon.", "The parish register is torn.",
        "Registres paroissiaux, folio 12", "Parents: Pierre Dupont", "Spouse: Louise Martin",
        "Marriage: 3 Feb 1865, Lyon", "Children:\nEmile Dupont"})
    EXPECT_TRUE(plain.contains(QString::fromUtf8(expected))) << expected << "\n" << plain.toStdString();
  EXPECT_FALSE(plain.contains("Divorce")) << "a family that did not divorce";
  for (const char* id : {"I2", "I3", "I4"})
    EXPECT_TRUE(html.contains(QString("person:%1").arg(Index(id)))) << id;
  EXPECT_EQ(primaryAfter, "I3");
  EXPECT_EQ(pageAfter, Index("I3"));
  EXPECT_EQ(titleAfter, "GEDCOM data for Louise Martin");
  EXPECT_EQ(PrimaryId(), "I3");
  // The move is one step of the history.
  window.MBack->trigger();
  EXPECT_EQ(PrimaryId(), "I1");
}

}  // namespace
}  // namespace ktviewer
