// The world search page and its wizard against a recording server: the
// document sent, the markers on the map, the blinking marker, the wizard's
// genealogist and individual steps.
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include "core/configuration/veskconfig.h"
#include "forms/featurepages.h"
#include "forms/resultlist.h"
#include "forms/wizardsearchrequest.h"
#include "forms/wizardworldsearch.h"
#include "kintrail/activemap/activemap2.h"
#include "kintrail/testing/screenshot.h"
#include "mapgeometry.h"
#include "searchpages.h"
#include "windowfixture.h"

namespace {

// eve and cat live in Paris, bob in Lyon; dan's position is unreadable. The
// user (ann) is not among them.
const char* const Genealogists =
    "<row latitude='485120' longitude='22107' accountid='12' login='eve' town='Paris' "
    "lastname='Dupont' minyear='0' maxyear='9999' lastnamecount='3'/>"
    "<row latitude='454500' longitude='45100' accountid='13' login='bob' town='Lyon' "
    "lastname='DUPONT' minyear='1701' maxyear='1890' lastnamecount='12'/>"
    "<row latitude='485120' longitude='22107' accountid='14' login='cat' town='Paris' "
    "lastname='Dupont' minyear='1650' maxyear='1700' lastnamecount='1'/>"
    "<row latitude='45N' longitude='4E' accountid='15' login='dan' town='Nowhere' "
    "lastname='Dupont' minyear='1' maxyear='2' lastnamecount='1'/>";

// Builds the two individual rows of the requested page for the account named in the request body.
// The account is the two characters after accountid=', so the tests' ids 12 to 16 fit. The
// individualid is the account followed by page*10+i: account 12, page 3, row 2 gives "1232", with
// the first name "P3.2". Only the second row of a page has a death place, Lyon.
std::string PeopleOf(const std::string& body, int page, int& count) {
  count = 3;
  const size_t at = body.find("accountid='");
  // 11 is the length of "accountid='". For a body holding accountid='12', this yields "12".
  const std::string account = body.substr(at + 11, 2);
  std::string rows;
  for (int i = 1; i <= 2; ++i)
    rows += "<row lastname='Dupont' firstname='P" + std::to_string(page) + "." + std::to_string(i) +
            "' birthyear='1800' birthlocation='Paris' deathyear='' " + "deathlocation='" +
            (i == 2 ? "Lyon" : "") + "' individualid='" + account + std::to_string(page * 10 + i) +
            "'/>";
  return rows;
}

// Fixture that connects a session through the connect dialog and shows the world search page at a
// fixed window size. Requests for individuals are answered here from the request's own page
// number. Every other target goes to Pages, which each test may reprogram between searches.
class VeskWorldSearchTest : public VeskWindowTest {
 protected:
  void SetUp() override {
    VeskWindowTest::SetUp();
    // The handler reads Pages on every request, so a later Pages.Set or Pages.Fail changes the
    // replies of searches that follow.
    Server.SetHandler([this](const RecordedRequest& request) {
      if (request.Target == page::WorldSearchIndividuals) {
        int count = 0;
        const size_t at = request.Body.find("page='");
        // 6 is the length of "page='". A body "<getrows page='3'>…" gives 3, so the reply carries
        // P3.1 and P3.2 and says page 3 of 3.
        const int asked = std::atoi(request.Body.c_str() + at + 6);
        const std::string rows = PeopleOf(request.Body, asked, count);
        return RecordingServer::Reply("<r><rows page='" + std::to_string(asked) +
                                      "' pagecount='3'>" + rows + "</rows></r>");
      }
      return Pages.Handler()(request);
    });
    // One page holding the four genealogists. dan's position cannot be read, so at most three
    // markers come from it.
    Pages.Set(page::SearchGenealogists, [](int, int& count) {
      count = 1;
      return std::string(Genealogists);
    });
    Start();
    // The connect dialog is accepted by clicking its connect button; the dialog's result is
    // returned as the modal result.
    OnDialog = [](QDialog& dialog) {
      dialog.findChild<QPushButton*>("ButtonConnect")->click();
      return dialog.result();
    };
    FormMain->ActionConnect->trigger();
    ASSERT_TRUE(Session().IsConnected());
    // Cleared so that later dialogs reach each test's own handler and Dialogs and Boxes hold only
    // what the test itself causes.
    OnDialog = nullptr;
    Dialogs.clear();
    FormMain->ShowPage(FormWorldSearch);
    // A window of a laptop's screen: at level 0 the markers of Paris and
    // Lyon stand apart beside the list of the genealogists.
    FormMain->resize(1280, 720);
    // Lets the resize lay the form out before the map's geometry and view are read.
    QApplication::processEvents();
    Form = FormWorldSearch;
    Map = Form->ActiveMap2;
  }
  // Body of the most recent request to `target`, or an empty string when none was made. This lets
  // an assertion fail on a mismatch instead of crashing.
  std::string LastBody(const char* target) {
    const auto requests = Server.RequestsFor(target);
    return requests.empty() ? std::string() : requests.back().Body;
  }
  // Only a key press is sent, delivered synchronously, so the edit's Enter handling has run when
  // this returns.
  void PressEnter(QWidget* edit) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
  }
  // Converts through the map's current view and size. A point must be computed again after any
  // zoom or pan, as the loop in the side list test does.
  QPoint PixelOf(float longitude, float latitude) const {
    const auto p =
        kt::activemap::GeoToClient(Map->View(), Map->width(), Map->height(), longitude, latitude);
    return {p.X, p.Y};
  }
  // Puts the mouse over client point `at` of the map for the blink timer.
  void MouseAt(QPoint at) {
    // The form asks this hook for the cursor's screen position on each blink tick, so a tick sees
    // `at` whatever the real mouse does.
    Form->CursorPosition = [this, at] { return Map->mapToGlobal(at); };
  }
  // Login names of the markers, in the map's order, which follows the order of the server's rows.
  std::vector<std::string> MarkerNames() const {
    std::vector<std::string> names;
    for (const auto& location : Map->Locations()) names.push_back(location->LocationName);
    return names;
  }
  // Goes through the search button rather than Enter, so it bypasses the Enter handling tested
  // separately.
  void Search(const char* name) {
    Form->EditName->setText(name);
    Form->ButtonSearch->click();
  }

  // Replies per target for the requests not handled in SetUp.
  SearchPages Pages;
  TFormWorldSearch* Form = nullptr;
  TActiveMap2* Map = nullptr;
};

TEST_F(VeskWorldSearchTest, SearchPutsMarkersWhereTheGenealogistsLive) {
  // With the timer stopped, markers change only on the explicit TimerBlinkTimer calls, so sizes
  // and colours can be asserted.
  Form->TimerBlink->stop();
  EXPECT_EQ(Map->SelectPrecision(), 2);
  // Checking one zoom action unchecks the other, and each sets the map's zoom state.
  Form->ActionZoomOut->trigger();
  EXPECT_EQ(Map->ZoomState(), zsZoomOut);
  EXPECT_FALSE(Form->ActionZoomIn->isChecked()) << "the two buttons are grouped";
  Form->ActionZoomIn->trigger();
  EXPECT_EQ(Map->ZoomState(), zsZoomIn);
  // The map fills its panel, whatever the window's size.
  EXPECT_EQ(Map->geometry(), Form->PanelMap->rect().adjusted(4, 1, -2, -2));
  const QSize before = Map->size();
  // Growing the window by 200×150 must grow the map by exactly as much, with the same margins
  // inside its panel.
  FormMain->resize(FormMain->size() + QSize(200, 150));
  QApplication::processEvents();
  EXPECT_EQ(Map->size(), before + QSize(200, 150));
  // Enter in the year field with an empty name is refused with a box before any request is made.
  PressEnter(Form->EditMaxYear);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must fill at least the last name"});
  EXPECT_TRUE(Server.RequestsFor(page::SearchGenealogists).empty());

  Boxes.clear();
  Form->EditName->setText("Du\"pont");
  // "19x0" is not a year, and the body below shows it sent as minyear='0'; the empty max year goes
  // as 10000.
  Form->EditMinYear->setText("19x0");
  // Enter is honoured only while the search action is enabled, which is how a running search
  // blocks a second one.
  Form->ActionSearch->setEnabled(false);  // a search under way: Enter does nothing
  PressEnter(Form->EditMaxYear);
  EXPECT_TRUE(Server.RequestsFor(page::SearchGenealogists).empty());
  Form->ActionSearch->setEnabled(true);
  PressEnter(Form->EditMaxYear);
  // The double quote in the name is escaped as &quot; inside the double-quoted lastname attribute.
  EXPECT_EQ(LastBody(page::SearchGenealogists),
            "<getrows page='1'><params lastname=\"Du&quot;pont\" minyear='0' "
            "maxyear='10000'/></getrows>");
  // dan's row is skipped and counted in the warning below; the three others keep the server's
  // order.
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"eve", "bob", "cat"}));
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"1 of the genealogists found could not be placed on the "
                                     "map: their position is unreadable."});
  // The search action is enabled again once the reply has been handled.
  EXPECT_TRUE(Form->ActionSearch->isEnabled());

  // Each marker stands at its town's pixel.
  const QPoint paris = PixelOf(2.3519f, 48.8533f);
  const QPoint lyon = PixelOf(4.85f, 45.75f);
  EXPECT_EQ(Map->GetLocationAtPos(paris.x(), paris.y())->LocationName, "eve");
  EXPECT_EQ(Map->GetLocationAtPos(lyon.x(), lyon.y())->LocationName, "bob");
  EXPECT_NE(lyon, paris);
  kt::testing::SaveScreenshot(*FormMain, "main_worldsearch_markers");

  // No results: the warning, and no markers.
  Pages.Set(page::SearchGenealogists, [](int, int& count) {
    count = 0;
    return std::string();
  });
  Boxes.clear();
  Search("Nobody");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Your search returned no results."});
  EXPECT_TRUE(Map->Locations().empty());
}

TEST_F(VeskWorldSearchTest, TheMarkerUnderTheMouseBlinksAndIsForgottenWithTheMarkers) {
  // The timer is stopped; each TimerBlinkTimer call below is one blink step.
  Form->TimerBlink->stop();
  Search("Dupont");
  const QPoint lyon = PixelOf(4.85f, 45.75f);
  TLocation* bob = Map->GetLocationAtPos(lyon.x(), lyon.y());
  ASSERT_NE(bob, nullptr);
  MouseAt(lyon);
  // Expected state after each of three ticks with the mouse over bob: the size goes 5, 4, 5 while
  // the colour alternates with it.
  const struct {
    int32_t Size;
    uint32_t Color;
  } looks[] = {{5, 0x007FFF}, {4, 0x0000FF}, {5, 0x007FFF}};
  for (const auto& look : looks) {
    Form->TimerBlinkTimer();
    EXPECT_EQ(Form->FBlinkLocation, bob);
    EXPECT_EQ(bob->Size, look.Size);
    EXPECT_EQ(bob->Color, look.Color);
  }
  kt::testing::SaveScreenshot(*Map, "main_worldsearch_blink");
  // (2, 2) is a corner with no marker. Moving off puts bob back at rest, size 4 with the resting
  // colour, and drops the blink target.
  MouseAt({2, 2});
  Form->TimerBlinkTimer();
  EXPECT_EQ(Form->FBlinkLocation, nullptr);
  EXPECT_EQ(bob->Size, 4);
  EXPECT_EQ(bob->Color, 0xFFFFFFu);

  // A new search removes the markers and forgets the blinking one.
  MouseAt(lyon);
  Form->TimerBlinkTimer();
  ASSERT_NE(Form->FBlinkLocation, nullptr);
  // The search deletes the markers, so the form must drop its pointer to the blinking one before
  // the next tick.
  Search("Dupont");
  EXPECT_EQ(Form->FBlinkLocation, nullptr);
  MouseAt({2, 2});
  Form->TimerBlinkTimer();  // would touch the deleted marker
  EXPECT_EQ(Form->FBlinkLocation, nullptr);

  // A failing search keeps markers whose rows are still there...
  Pages.Fail(page::SearchGenealogists);
  Boxes.clear();
  Search("Dupont");
  EXPECT_EQ(Boxes.size(), 1u);
  // The failed search leaves the three markers, since the genealogist rows they come from are
  // still held.
  EXPECT_EQ(Map->Locations().size(), 3u);
  // ...and removes those whose rows are gone.
  MouseAt(lyon);
  Form->TimerBlinkTimer();
  // Emptying the held rows makes the next failing search remove every marker and the blink target.
  Form->FWorldSearch->FGenealogists.Clear();
  Search("Dupont");
  EXPECT_TRUE(Map->Locations().empty());
  EXPECT_EQ(Form->FBlinkLocation, nullptr);
}

TEST_F(VeskWorldSearchTest, WizardFromAClickOnTheMap) {
  Form->TimerBlink->stop();
  // The minimum year is carried into the individuals request below as minyear='-50'.
  Form->EditMinYear->setText("-50");
  Search("Dupont");
  const QPoint paris = PixelOf(2.3519f, 48.8533f);
  const QPoint lyon = PixelOf(4.85f, 45.75f);
  // Counts wizard runs. The first run comes from the click on Paris, the second from the click on
  // Lyon.
  int runs = 0;
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardWorldSearch&>(dialog);
    wizard.show();
    ++runs;
    // Step 1 of 3. The caption names the searched surname, and Next waits for a genealogist to be
    // picked.
    EXPECT_EQ(wizard.windowTitle(), "World search wizard (1/3)");
    TWizardWorldSearchGenealogist& first = *wizard.PageGenealogist;
    EXPECT_EQ(first.PanelCaption->text(),
              "People living in this area who have the name 'Dupont' in their data.");
    EXPECT_FALSE(wizard.ActionNext->isEnabled());
    if (runs == 1) {
      // Two genealogists under the click in Paris.
      EXPECT_EQ(first.LabelNbGenealogists->text(), "2 genealogists");
      // eve's years 0 and 9999 are shown as "?"; the columns are surname, min and max year, count,
      // login and town.
      EXPECT_EQ(first.ListViewGenealogists->Texts(0),
                (std::vector<std::string>{"Dupont", "?", "?", "3", "eve", "Paris"}));
      EXPECT_EQ(first.ListViewGenealogists->Texts(1)[4], "cat");
      kt::testing::SaveScreenshot(wizard, "main_worldsearch_wizard_1");
      first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(0));
      EXPECT_TRUE(wizard.ActionNext->isEnabled());
      // Next asks for page 1 of eve's individuals with her account 12 and the form's year range.
      wizard.ButtonNext->click();
      TWizardWorldSearchIndividual& second = *wizard.PageIndividual;
      EXPECT_EQ(LastBody(page::WorldSearchIndividuals),
                "<getrows page='1'><params lastname=\"Dupont\" accountid='12' minyear='-50' "
                "maxyear='10000'/></getrows>");
      EXPECT_EQ(second.PanelCaption->text(), "The name 'Dupont' in eve's data.");
      // The page count comes from pagecount='3' in the reply.
      EXPECT_EQ(second.LabelPages->text(), "Page 1/3");
      // Action states are checked after an explicit update, since triggering the actions does not
      // refresh them here.
      second.ActionListUpdate();
      EXPECT_FALSE(second.ActionPrevious->isEnabled());
      second.ActionNext->trigger();
      second.ActionNext->trigger();
      EXPECT_EQ(second.LabelPages->text(), "Page 3/3");
      second.ActionListUpdate();
      // On the last page Next is off and Previous on. The wizard's own Next stays off until an
      // individual is picked.
      EXPECT_FALSE(second.ActionNext->isEnabled());
      EXPECT_TRUE(second.ActionPrevious->isEnabled());
      EXPECT_FALSE(wizard.ActionNext->isEnabled());
      // P3.2 is the row with a death place and an empty death year, so both show in the detail.
      second.List->setCurrentItem(second.List->topLevelItem(1));
      EXPECT_EQ(second.RichEditDetail->toPlainText().toStdString(),
                "Dupont P3.2\nBirth year : 1800\nBirth place : Paris\nDeath year : \n"
                "Death place : Lyon\n");
      second.ActionListUpdate();
      EXPECT_TRUE(wizard.ActionNext->isEnabled());
      kt::testing::SaveScreenshot(wizard, "main_worldsearch_wizard_2");
      // Step 3 prepares the request, so the wizard's Next button becomes Send.
      wizard.ButtonNext->click();
      EXPECT_EQ(wizard.windowTitle(), "World search wizard (3/3)");
      EXPECT_EQ(wizard.ButtonNext->text(), "Send");
      EXPECT_NE(wizard.PageRequest->RichEditDetails->toPlainText().toStdString().find(
                    "Genealogist : eve"),
                std::string::npos);
      kt::testing::SaveScreenshot(wizard, "main_worldsearch_wizard_3");
      // Back to the genealogists: another one starts at page 1.
      wizard.ButtonPrevious->click();
      wizard.ButtonPrevious->click();
      EXPECT_EQ(first.ListViewGenealogists->SelectedRow()->Field("login"), "eve");
      EXPECT_TRUE(wizard.ActionNext->isEnabled());
      first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(1));
      wizard.ButtonNext->click();
      // Picking cat restarts at page 1, not at page 3 where eve's list was left.
      EXPECT_EQ(LastBody(page::WorldSearchIndividuals).substr(0, 19), "<getrows page='1'><");
      EXPECT_EQ(second.PanelCaption->text(), "The name 'Dupont' in cat's data.");
      second.ActionNext->trigger();
      wizard.ButtonCancel->click();
    } else {
      // The click on Lyon finds only bob, and his real years are shown.
      EXPECT_EQ(first.LabelNbGenealogists->text(), "1 genealogist");
      EXPECT_EQ(first.ListViewGenealogists->Texts(0),
                (std::vector<std::string>{"DUPONT", "1701", "1890", "12", "bob", "Lyon"}));
      first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(0));
      // A double-click on a genealogist moves to the individuals step as Next would.
      emit first.ListViewGenealogists->itemDoubleClicked(
          first.ListViewGenealogists->topLevelItem(0), 0);
      EXPECT_EQ(wizard.FCurrentPage, 1);
      EXPECT_EQ(LastBody(page::WorldSearchIndividuals).substr(0, 19), "<getrows page='1'><")
          << "bob's individuals start at page 1, not where cat's were left";
      wizard.ButtonCancel->click();
    }
    return wizard.result();
  };
  // A real press and release on eve's marker goes through the map's own mouse handling, not the
  // form's handler.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(paris), QPointF(Map->mapToGlobal(paris)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(paris), QPointF(Map->mapToGlobal(paris)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Map, &press);
  QApplication::sendEvent(Map, &release);
  ASSERT_EQ(runs, 1) << "a click on a marker opens the wizard";
  // Level 0 shows that the click was taken as a marker click and did not zoom.
  EXPECT_EQ(Map->Level(), 0) << "and does not zoom";
  Form->ActiveMap2ClickOnLocation(lyon.x(), lyon.y());
  EXPECT_EQ(runs, 2);
  // A disabled search action stands for a search whose reply will replace the rows the wizard
  // would show.
  Form->ActionSearch->setEnabled(false);  // a search under way replaces the rows
  Form->ActiveMap2ClickOnLocation(lyon.x(), lyon.y());
  EXPECT_EQ(runs, 2) << "no wizard while a search runs";
  Form->ActionSearch->setEnabled(true);
  // Every wizard run was cancelled, so no question was sent.
  EXPECT_TRUE(Server.RequestsFor(page::AskGedcomQuestion).empty());
  // The one box is the warning about dan from this test's search.
  EXPECT_TRUE(Boxes.size() == 1u) << "only the unplaced genealogist's warning";
}

// The check box asks for every spelling and is remembered in the
// configuration; the wizard then searches the genealogist's own spelling.
TEST_F(VeskWorldSearchTest, SpellingVariantsAndTheMatchedSpelling) {
  Form->TimerBlink->stop();
  // The check box starts unchecked, and toggling it writes the configuration at once.
  EXPECT_FALSE(Form->CheckBoxVariants->isChecked()) << "off in a configuration without it";
  Form->CheckBoxVariants->setChecked(true);
  EXPECT_TRUE(Config().SpellingVariants);
  Search("Dupond");
  // With variants on, the request carries variants='1'.
  EXPECT_EQ(LastBody(page::SearchGenealogists),
            "<getrows page='1'><params lastname=\"Dupond\" minyear='0' maxyear='10000' "
            "variants='1'/></getrows>");
  // bob matched under his own spelling, and the individuals request uses that spelling "DUPONT"
  // rather than the searched "Dupond".
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardWorldSearch&>(dialog);
    TWizardWorldSearchGenealogist& first = *wizard.PageGenealogist;
    first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(0));
    wizard.ButtonNext->click();
    EXPECT_EQ(LastBody(page::WorldSearchIndividuals),
              "<getrows page='1'><params lastname=\"DUPONT\" accountid='13' minyear='0' "
              "maxyear='10000'/></getrows>");
    EXPECT_EQ(wizard.PageIndividual->PanelCaption->text(), "The name 'DUPONT' in bob's data.");
    wizard.ButtonCancel->click();
    return wizard.result();
  };
  const QPoint lyon = PixelOf(4.85f, 45.75f);
  Form->ActiveMap2ClickOnLocation(lyon.x(), lyon.y());
  Form->CheckBoxVariants->setChecked(false);
  EXPECT_FALSE(Config().SpellingVariants);
  Search("Dupont");
  // Unchecked, the attribute is left out entirely rather than sent as '0'.
  EXPECT_EQ(LastBody(page::SearchGenealogists).find("variants"), std::string::npos);
}

// The user (ann) in Edinburgh, eve in Paris, fay in Boston.
const char* const WithTheUser =
    "<row latitude='555700' longitude='-31133' accountid='11' login='ann' town='Edinburgh' "
    "lastname='Kennedy' minyear='1800' maxyear='1900' lastnamecount='1'/>"
    "<row latitude='485120' longitude='22107' accountid='12' login='eve' town='Paris' "
    "lastname='KENNEDY' minyear='0' maxyear='9999' lastnamecount='3'/>"
    "<row latitude='422136' longitude='-70336' accountid='16' login='fay' town='Boston' "
    "lastname='Kennedy' minyear='1650' maxyear='1700' lastnamecount='25'/>";

// Same fixture, but searching returns ann (the user), eve and fay, and every one of them is
// placed.
class VeskWorldSearchListTest : public VeskWorldSearchTest {
 protected:
  void SetUp() override {
    VeskWorldSearchTest::SetUp();
    Pages.Set(page::SearchGenealogists, [](int, int& count) {
      count = 1;
      return std::string(WithTheUser);
    });
    Form->TimerBlink->stop();
    Search("Kennedy");
    ASSERT_EQ(Map->Locations().size(), 3u);
  }
  // The marker is owned by the map and is deleted by the next search; nullptr when no marker has
  // that login.
  TLocation* MarkerOf(const std::string& login) const {
    for (const auto& location : Map->Locations())
      if (location->LocationName == login) return location.get();
    return nullptr;
  }
  // The login must have a marker, as the result of MarkerOf is used without a check.
  QPoint PixelOfMarker(const std::string& login) const {
    const TLocation* marker = MarkerOf(login);
    return PixelOf(marker->Longitude, marker->Latitude);
  }
  // Column texts in the list's current row order, so the result reflects any sorting.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    for (int i = 0; i < Form->ListViewFound->topLevelItemCount(); ++i)
      texts.push_back(Form->ListViewFound->Texts(i)[static_cast<size_t>(column)]);
    return texts;
  }
  // Clicks the middle of the section in the header's viewport, whose coordinates
  // sectionViewportPosition uses.
  void ClickHeader(int column) {
    QHeaderView* header = Form->ListViewFound->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Row index by login, which is column 0 of the side list; -1 when absent.
  int RowOf(const std::string& login) const {
    for (int i = 0; i < Form->ListViewFound->topLevelItemCount(); ++i)
      if (Form->ListViewFound->Texts(i)[0] == login) return i;
    return -1;
  }
};

TEST_F(VeskWorldSearchListTest, MarkersSayWhoTheyAreAndTheUsersOwnAnswersThisIsYou) {
  // The tooltip names the genealogist, the town, the surname as written, its count and years.
  QHelpEvent help(QEvent::ToolTip, PixelOfMarker("eve"), Map->mapToGlobal(PixelOfMarker("eve")));
  QApplication::sendEvent(Map, &help);
  // Years 0 and 9999 are written "?", as in the wizard's list, and the surname keeps the row's
  // spelling.
  EXPECT_EQ(QToolTip::text().toStdString(), "eve, Paris: KENNEDY \u00d7 3, ?\u2013?");
  EXPECT_EQ(Form->MarkerTip(PixelOfMarker("fay").x(), PixelOfMarker("fay").y()).toStdString(),
            "fay, Boston: Kennedy \u00d7 25, 1650\u20131700");
  // No marker under the point yields an empty tip.
  EXPECT_EQ(Form->MarkerTip(2, 2), "");
  // The count grows on the marker; a single one carries none.
  EXPECT_EQ(MarkerOf("fay")->Badge, "25");
  EXPECT_EQ(MarkerOf("eve")->Badge, "3");
  EXPECT_EQ(MarkerOf("ann")->Badge, "");

  // The user's own marker is drawn apart and answers without the wizard.
  EXPECT_EQ(MarkerOf("ann")->Color, 0x00C800u);
  EXPECT_EQ(MarkerOf("eve")->Color, 0xFFFFFFu);
  const QPoint edinburgh = PixelOfMarker("ann");
  EXPECT_NE(Form->MarkerTip(edinburgh.x(), edinburgh.y()).indexOf("This is you"), -1);
  // Clicking the user's marker raises the box and opens no wizard.
  QTest::mouseClick(Map, Qt::LeftButton, Qt::NoModifier, edinburgh);
  EXPECT_TRUE(Dialogs.empty()) << Dialogs.front();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This is you"});
  EXPECT_EQ(Map->Level(), 0) << "the click does not zoom either";
  // Blinking and back, the own marker keeps its colour at rest.
  MouseAt(edinburgh);
  Form->TimerBlinkTimer();
  EXPECT_EQ(MarkerOf("ann")->Color, 0x007FFFu);
  MouseAt({2, 2});
  Form->TimerBlinkTimer();
  EXPECT_EQ(MarkerOf("ann")->Color, 0x00C800u);
  EXPECT_TRUE(Server.RequestsFor(page::WorldSearchIndividuals).empty());
}

TEST_F(VeskWorldSearchListTest, SideListRevealsAndBlinksAMarkerOutOfView) {
  EXPECT_EQ(Column(0), (std::vector<std::string>{"ann", "eve", "fay"}));  // the server's order
  EXPECT_EQ(Form->ListViewFound->Texts(2),
            (std::vector<std::string>{"fay", "Boston", "25", "1650\u20131700"}));
  // Into Europe: Boston is out of sight.
  for (int i = 0; i < 3; ++i)
    QTest::mouseClick(Map, Qt::LeftButton, Qt::NoModifier, PixelOf(8.0f, 47.0f));
  ASSERT_EQ(Map->CurrentMap(), 2);
  TLocation* boston = MarkerOf("fay");
  ASSERT_FALSE(Map->LocationInView(*boston));
  // The mouse is moved away so the blink target comes from the list selection alone.
  MouseAt({2, 2});
  // Selecting fay's row moves the view to her marker and makes it blink.
  Form->ListViewFound->setCurrentItem(Form->ListViewFound->topLevelItem(RowOf("fay")));
  EXPECT_TRUE(Map->LocationInView(*boston));
  EXPECT_EQ(Form->FBlinkLocation, boston);
  EXPECT_EQ(boston->Color, 0x007FFFu);
  // The next tick keeps blinking the list's marker although the mouse is over no marker.
  Form->TimerBlinkTimer();
  EXPECT_EQ(boston->Color, 0x0000FFu) << "it goes on blinking away from the mouse";
  kt::testing::SaveScreenshot(*FormMain, "main_worldsearch_sidelist");

  // A double-click opens the wizard on that genealogist alone; on oneself, the answer.
  int runs = 0;
  // From the side list the wizard gets fay's row alone. Rejecting returns without driving its
  // pages.
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardWorldSearch&>(dialog);
    ++runs;
    EXPECT_EQ(wizard.Genealogists.size(), 1u);
    EXPECT_EQ(wizard.Genealogists.front()->Field("login"), "fay");
    return int(QDialog::Rejected);
  };
  Form->ListViewFoundDblClick();
  EXPECT_EQ(runs, 1);
  // Double-clicking the user's own row raises the box and does not open the wizard.
  Form->ListViewFound->setCurrentItem(Form->ListViewFound->topLevelItem(RowOf("ann")));
  Form->ListViewFoundDblClick();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This is you"});

  // A new search forgets the selected marker with the others.
  Search("Kennedy");
  EXPECT_EQ(Form->FListLocation, nullptr);
  EXPECT_EQ(Form->ListViewFound->topLevelItemCount(), 3);
}

TEST_F(VeskWorldSearchListTest, HeaderClickSortsNumbersAsNumbersAndUnknownYearsLast) {
  struct Case {
    int column;
    std::vector<std::string> logins;  // after the first click, then after the second
    std::vector<std::string> again;
  };
  // Column 2 holds counts 1, 3 and 25. Column 3 holds years ann 1800–1900, eve ?–?, fay 1650–1700.
  // Column 1 holds towns.
  const Case cases[] = {
      {2, {"ann", "eve", "fay"}, {"fay", "eve", "ann"}},  // 1, 3, 25: not "1", "25", "3"
      {3, {"fay", "ann", "eve"}, {"ann", "fay", "eve"}},  // "?" last both ways
      {1, {"fay", "ann", "eve"}, {"eve", "ann", "fay"}},  // Boston, Edinburgh, Paris
  };
  for (const Case& c : cases) {
    // The first click sorts ascending and the second descending, and the header's sort indicator
    // follows both.
    ClickHeader(c.column);
    EXPECT_EQ(Column(0), c.logins) << "column " << c.column;
    EXPECT_EQ(Form->ListViewFound->header()->sortIndicatorSection(), c.column);
    ClickHeader(c.column);
    EXPECT_EQ(Column(0), c.again) << "column " << c.column << ", second click";
    EXPECT_EQ(Form->ListViewFound->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  }
  // The wizard's lists sort the same way.
  EXPECT_LT(TResultList::CompareCells("3", "25"), 0);
  // "dupont" precedes "Durand" although a plain byte comparison puts lowercase 'd' after 'D'.
  EXPECT_LT(TResultList::CompareCells("dupont", "Durand"), 0);
  // A number sorts before text.
  EXPECT_LT(TResultList::CompareCells("1650", "Paris"), 0);
}

}  // namespace
