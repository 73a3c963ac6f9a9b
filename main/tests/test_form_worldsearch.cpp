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
#include <QTextEdit>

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

// ann and cat live in Paris, bob in Lyon; dan's position is unreadable.
const char* const Genealogists =
    "<row latitude='485120' longitude='22107' accountid='12' login='ann' town='Paris' "
    "lastname='Dupont' minyear='0' maxyear='9999' lastnamecount='3'/>"
    "<row latitude='454500' longitude='45100' accountid='13' login='bob' town='Lyon' "
    "lastname='DUPONT' minyear='1701' maxyear='1890' lastnamecount='12'/>"
    "<row latitude='485120' longitude='22107' accountid='14' login='cat' town='Paris' "
    "lastname='Dupont' minyear='1650' maxyear='1700' lastnamecount='1'/>"
    "<row latitude='45N' longitude='4E' accountid='15' login='dan' town='Nowhere' "
    "lastname='Dupont' minyear='1' maxyear='2' lastnamecount='1'/>";

std::string PeopleOf(const std::string& body, int page, int& count) {
  count = 3;
  const size_t at = body.find("accountid='");
  const std::string account = body.substr(at + 11, 2);
  std::string rows;
  for (int i = 1; i <= 2; ++i)
    rows += "<row lastname='Dupont' firstname='P" + std::to_string(page) + "." + std::to_string(i) +
            "' birthyear='1800' birthlocation='Paris' deathyear='' " + "deathlocation='" +
            (i == 2 ? "Lyon" : "") + "' individualid='" + account + std::to_string(page * 10 + i) +
            "'/>";
  return rows;
}

class VeskWorldSearchTest : public VeskWindowTest {
 protected:
  void SetUp() override {
    VeskWindowTest::SetUp();
    Server.SetHandler([this](const RecordedRequest& request) {
      if (request.Target == page::WorldSearchIndividuals) {
        int count = 0;
        const size_t at = request.Body.find("page='");
        const int asked = std::atoi(request.Body.c_str() + at + 6);
        const std::string rows = PeopleOf(request.Body, asked, count);
        return RecordingServer::Reply("<r><rows page='" + std::to_string(asked) +
                                      "' pagecount='3'>" + rows + "</rows></r>");
      }
      return Pages.Handler()(request);
    });
    Pages.Set(page::SearchGenealogists, [](int, int& count) {
      count = 1;
      return std::string(Genealogists);
    });
    Start();
    OnDialog = [](QDialog& dialog) {
      dialog.findChild<QPushButton*>("ButtonConnect")->click();
      return dialog.result();
    };
    FormMain->ActionConnect->trigger();
    ASSERT_TRUE(Session().IsConnected());
    OnDialog = nullptr;
    Dialogs.clear();
    FormMain->ShowPage(FormWorldSearch);
    Form = FormWorldSearch;
    Map = Form->ActiveMap2;
  }
  std::string LastBody(const char* target) {
    const auto requests = Server.RequestsFor(target);
    return requests.empty() ? std::string() : requests.back().Body;
  }
  void PressEnter(QWidget* edit) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
  }
  QPoint PixelOf(float longitude, float latitude) const {
    const auto p =
        kt::activemap::GeoToClient(Map->View(), Map->width(), Map->height(), longitude, latitude);
    return {p.X, p.Y};
  }
  // Puts the mouse over client point `at` of the map for the blink timer.
  void MouseAt(QPoint at) {
    Form->CursorPosition = [this, at] { return Map->mapToGlobal(at); };
  }
  std::vector<std::string> MarkerNames() const {
    std::vector<std::string> names;
    for (const auto& location : Map->Locations()) names.push_back(location->LocationName);
    return names;
  }
  void Search(const char* name) {
    Form->EditName->setText(name);
    Form->ButtonSearch->click();
  }

  SearchPages Pages;
  TFormWorldSearch* Form = nullptr;
  TActiveMap2* Map = nullptr;
};

TEST_F(VeskWorldSearchTest, SearchPutsMarkersWhereTheGenealogistsLive) {
  Form->TimerBlink->stop();
  EXPECT_EQ(Map->SelectPrecision(), 2);
  Form->ActionZoomOut->trigger();
  EXPECT_EQ(Map->ZoomState(), zsZoomOut);
  EXPECT_FALSE(Form->ActionZoomIn->isChecked()) << "the two buttons are grouped";
  Form->ActionZoomIn->trigger();
  EXPECT_EQ(Map->ZoomState(), zsZoomIn);
  EXPECT_EQ(Map->geometry(), QRect(4, 1, 760, 395));
  PressEnter(Form->EditMaxYear);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must fill at least the last name"});
  EXPECT_TRUE(Server.RequestsFor(page::SearchGenealogists).empty());

  Boxes.clear();
  Form->EditName->setText("Du\"pont");
  Form->EditMinYear->setText("19x0");
  Form->ActionSearch->setEnabled(false);  // a search under way: Enter does nothing
  PressEnter(Form->EditMaxYear);
  EXPECT_TRUE(Server.RequestsFor(page::SearchGenealogists).empty());
  Form->ActionSearch->setEnabled(true);
  PressEnter(Form->EditMaxYear);
  EXPECT_EQ(LastBody(page::SearchGenealogists),
            "<getrows page='1'><params lastname=\"Du&quot;pont\" minyear='0' "
            "maxyear='10000'/></getrows>");
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"ann", "bob", "cat"}));
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"1 of the genealogists found could not be placed on the "
                                     "map: their position is unreadable."});
  EXPECT_TRUE(Form->ActionSearch->isEnabled());

  // Each marker stands at its town's pixel.
  const QPoint paris = PixelOf(2.3519f, 48.8533f);
  const QPoint lyon = PixelOf(4.85f, 45.75f);
  EXPECT_EQ(Map->GetLocationAtPos(paris.x(), paris.y())->LocationName, "ann");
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
  Form->TimerBlink->stop();
  Search("Dupont");
  const QPoint lyon = PixelOf(4.85f, 45.75f);
  TLocation* bob = Map->GetLocationAtPos(lyon.x(), lyon.y());
  ASSERT_NE(bob, nullptr);
  MouseAt(lyon);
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
  MouseAt({2, 2});
  Form->TimerBlinkTimer();
  EXPECT_EQ(Form->FBlinkLocation, nullptr);
  EXPECT_EQ(bob->Size, 4);
  EXPECT_EQ(bob->Color, 0xFFFFFFu);

  // A new search removes the markers and forgets the blinking one.
  MouseAt(lyon);
  Form->TimerBlinkTimer();
  ASSERT_NE(Form->FBlinkLocation, nullptr);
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
  EXPECT_EQ(Map->Locations().size(), 3u);
  // ...and removes those whose rows are gone.
  MouseAt(lyon);
  Form->TimerBlinkTimer();
  Form->FWorldSearch->FGenealogists.Clear();
  Search("Dupont");
  EXPECT_TRUE(Map->Locations().empty());
  EXPECT_EQ(Form->FBlinkLocation, nullptr);
}

TEST_F(VeskWorldSearchTest, WizardFromAClickOnTheMap) {
  Form->TimerBlink->stop();
  Form->EditMinYear->setText("-50");
  Search("Dupont");
  const QPoint paris = PixelOf(2.3519f, 48.8533f);
  const QPoint lyon = PixelOf(4.85f, 45.75f);
  int runs = 0;
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardWorldSearch&>(dialog);
    wizard.show();
    ++runs;
    EXPECT_EQ(wizard.windowTitle(), "World search wizard (1/3)");
    TWizardWorldSearchGenealogist& first = *wizard.PageGenealogist;
    EXPECT_EQ(first.PanelCaption->text(),
              "People living in this area who have the name 'Dupont' in their data.");
    EXPECT_FALSE(wizard.ActionNext->isEnabled());
    if (runs == 1) {
      // Two genealogists under the click in Paris.
      EXPECT_EQ(first.LabelNbGenealogists->text(), "2 genealogists");
      EXPECT_EQ(first.ListViewGenealogists->Texts(0),
                (std::vector<std::string>{"Dupont", "?", "?", "3", "ann", "Paris"}));
      EXPECT_EQ(first.ListViewGenealogists->Texts(1)[4], "cat");
      kt::testing::SaveScreenshot(wizard, "main_worldsearch_wizard_1");
      first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(0));
      EXPECT_TRUE(wizard.ActionNext->isEnabled());
      wizard.ButtonNext->click();
      TWizardWorldSearchIndividual& second = *wizard.PageIndividual;
      EXPECT_EQ(LastBody(page::WorldSearchIndividuals),
                "<getrows page='1'><params lastname=\"Dupont\" accountid='12' minyear='-50' "
                "maxyear='10000'/></getrows>");
      EXPECT_EQ(second.PanelCaption->text(), "The name 'Dupont' in ann's data.");
      EXPECT_EQ(second.LabelPages->text(), "Page 1/3");
      second.ActionListUpdate();
      EXPECT_FALSE(second.ActionPrevious->isEnabled());
      second.ActionNext->trigger();
      second.ActionNext->trigger();
      EXPECT_EQ(second.LabelPages->text(), "Page 3/3");
      second.ActionListUpdate();
      EXPECT_FALSE(second.ActionNext->isEnabled());
      EXPECT_TRUE(second.ActionPrevious->isEnabled());
      EXPECT_FALSE(wizard.ActionNext->isEnabled());
      second.List->setCurrentItem(second.List->topLevelItem(1));
      EXPECT_EQ(second.RichEditDetail->toPlainText().toStdString(),
                "Dupont P3.2\nBirth year : 1800\nBirth place : Paris\nDeath year : \n"
                "Death place : Lyon\n");
      second.ActionListUpdate();
      EXPECT_TRUE(wizard.ActionNext->isEnabled());
      kt::testing::SaveScreenshot(wizard, "main_worldsearch_wizard_2");
      wizard.ButtonNext->click();
      EXPECT_EQ(wizard.windowTitle(), "World search wizard (3/3)");
      EXPECT_EQ(wizard.ButtonNext->text(), "Send");
      EXPECT_NE(wizard.PageRequest->RichEditDetails->toPlainText().toStdString().find(
                    "Genealogist : ann"),
                std::string::npos);
      kt::testing::SaveScreenshot(wizard, "main_worldsearch_wizard_3");
      // Back to the genealogists: another one starts at page 1.
      wizard.ButtonPrevious->click();
      wizard.ButtonPrevious->click();
      EXPECT_EQ(first.ListViewGenealogists->SelectedRow()->Field("login"), "ann");
      EXPECT_TRUE(wizard.ActionNext->isEnabled());
      first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(1));
      wizard.ButtonNext->click();
      EXPECT_EQ(LastBody(page::WorldSearchIndividuals).substr(0, 19), "<getrows page='1'><");
      EXPECT_EQ(second.PanelCaption->text(), "The name 'Dupont' in cat's data.");
      second.ActionNext->trigger();
      wizard.ButtonCancel->click();
    } else {
      EXPECT_EQ(first.LabelNbGenealogists->text(), "1 genealogist");
      EXPECT_EQ(first.ListViewGenealogists->Texts(0),
                (std::vector<std::string>{"DUPONT", "1701", "1890", "12", "bob", "Lyon"}));
      first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(0));
      emit first.ListViewGenealogists->itemDoubleClicked(
          first.ListViewGenealogists->topLevelItem(0), 0);
      EXPECT_EQ(wizard.FCurrentPage, 1);
      EXPECT_EQ(LastBody(page::WorldSearchIndividuals).substr(0, 19), "<getrows page='1'><")
          << "bob's individuals start at page 1, not where cat's were left";
      wizard.ButtonCancel->click();
    }
    return wizard.result();
  };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(paris), QPointF(Map->mapToGlobal(paris)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(paris), QPointF(Map->mapToGlobal(paris)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Map, &press);
  QApplication::sendEvent(Map, &release);
  ASSERT_EQ(runs, 1) << "a click on a marker opens the wizard";
  EXPECT_EQ(Map->Level(), 0) << "and does not zoom";
  Form->ActiveMap2ClickOnLocation(lyon.x(), lyon.y());
  EXPECT_EQ(runs, 2);
  Form->ActionSearch->setEnabled(false);  // a search under way replaces the rows
  Form->ActiveMap2ClickOnLocation(lyon.x(), lyon.y());
  EXPECT_EQ(runs, 2) << "no wizard while a search runs";
  Form->ActionSearch->setEnabled(true);
  EXPECT_TRUE(Server.RequestsFor(page::AskGedcomQuestion).empty());
  EXPECT_TRUE(Boxes.size() == 1u) << "only the unplaced genealogist's warning";
}

// The check box asks for every spelling and is remembered in the
// configuration; the wizard then searches the genealogist's own spelling.
TEST_F(VeskWorldSearchTest, SpellingVariantsAndTheMatchedSpelling) {
  Form->TimerBlink->stop();
  EXPECT_FALSE(Form->CheckBoxVariants->isChecked()) << "off in a configuration without it";
  Form->CheckBoxVariants->setChecked(true);
  EXPECT_TRUE(Config().SpellingVariants);
  Search("Dupond");
  EXPECT_EQ(LastBody(page::SearchGenealogists),
            "<getrows page='1'><params lastname=\"Dupond\" minyear='0' maxyear='10000' "
            "variants='1'/></getrows>");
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
  EXPECT_EQ(LastBody(page::SearchGenealogists).find("variants"), std::string::npos);
}

}  // namespace
