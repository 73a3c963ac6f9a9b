// The advanced search page and its wizard against a recording server: the
// documents sent, the lists, paging, "View..." and the wizard's steps.
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "core/configuration/veskconfig.h"
#include "forms/featurepages.h"
#include "forms/resultlist.h"
#include "forms/wizardadvancedsearch.h"
#include "forms/wizardsearchrequest.h"
#include "kintrail/testing/screenshot.h"
#include "searchpages.h"
#include "windowfixture.h"

namespace {

// Generator for the places search: it sets count to 3, which the form shows as the page total
// ("Page 1/3"), and returns two rows for any page asked. The first row has minyear 0 and maxyear
// 9999, which the list shows as "?". The second has 1700 to 1800. nbindividuals is 10 times the
// row number, so page 1 yields "Place 1-1" with 10 and "Place 1-2" with 20.
std::string PlaceRows(int page, int& count) {
  count = 3;
  std::string rows;
  for (int i = 1; i <= 2; ++i)
    rows += "<row location='Place " + std::to_string(page) + "-" + std::to_string(i) +
            "' minyear='" + (i == 1 ? "0" : "1700") + "' maxyear='" + (i == 1 ? "9999" : "1800") +
            "' nbindividuals='" + std::to_string(10 * i) + "'/>";
  return rows;
}

// Generator for the people of a place: two pages of three rows. individualid is 100*page+i, so
// page 2 row 3 is 203. accountid is 10+i and login is "genealogist" plus i. Only the first row of
// a page has a death year (1810), so the other rows' details carry no death lines.
std::string PeopleRows(int page, int& count) {
  count = 2;
  std::string rows;
  for (int i = 1; i <= 3; ++i)
    rows += "<row individualid='" + std::to_string(100 * page + i) +
            "' lastname='Martin' firstname='Jean " + std::to_string(page) + "." +
            std::to_string(i) + "' birthyear='1750' birthlocation='Lyon' deathyear='" +
            (i == 1 ? "1810" : "") + "' deathlocation='' accountid='" + std::to_string(10 + i) +
            "' login='genealogist" + std::to_string(i) + "'/>";
  return rows;
}

// Fixture that connects through the login dialog and then shows the advanced search page. Every
// test starts online, with no dialog recorded.
class VeskAdvancedSearchTest : public VeskWindowTest {
 protected:
  void SetUp() override {
    VeskWindowTest::SetUp();
    // Every target is answered from Pages' generators unless a test installs its own handler.
    Server.SetHandler(Pages.Handler());
    Pages.Set(page::SearchLocations, PlaceRows);
    Pages.Set(page::AdvancedSearchIndividuals, PeopleRows);
    Start();
    // The login dialog is answered by pressing Connect. The hook is dropped after the connect so
    // that later dialogs reach each test's own handler.
    OnDialog = [](QDialog& dialog) {
      dialog.findChild<QPushButton*>("ButtonConnect")->click();
      return dialog.result();
    };
    FormMain->ActionConnect->trigger();
    ASSERT_TRUE(Session().IsConnected());
    OnDialog = nullptr;
    // Dialogs is cleared so the login dialog does not count in the tests' expectations.
    Dialogs.clear();
    FormMain->ShowPage(FormAdvancedSearch);
    Form = FormAdvancedSearch;
  }
  // Body of the latest request the server recorded for target, or an empty string when none came.
  std::string LastBody(const char* target) {
    const auto requests = Server.RequestsFor(target);
    return requests.empty() ? std::string() : requests.back().Body;
  }
  // Only a key press is sent, with no release. It goes straight to the widget, so focus does not
  // matter.
  void PressEnter(QWidget* edit) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
  }

  SearchPages Pages;
  TFormAdvancedSearch* Form = nullptr;
};

TEST_F(VeskAdvancedSearchTest, SearchPagesWithItsOwnCriteria) {
  // Enter with no last name only warns: the places page receives no request.
  PressEnter(Form->EditMinYear);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must fill at least the last name"});
  EXPECT_TRUE(Server.RequestsFor(page::SearchLocations).empty());

  Form->EditLastName->setText("Martin");
  // Text values go out in double quotes with XML escaping (" becomes &quot;, & becomes &amp;).
  // Numbers go out in single quotes.
  Form->EditFirstNameContains->setText("Je\"an");
  Form->EditMinYear->setText("1700");
  // A maximum year that is not a number goes out as 10000, the same value an empty edit sends.
  Form->EditMaxYear->setText("17x0");
  Form->EditLocationContains->setText("L&on");
  Form->EditNbIndividuals->setText("2");
  PressEnter(Form->EditLocationContains);
  EXPECT_EQ(LastBody(page::SearchLocations),
            "<getrows page='1'><params lastname=\"Martin\" firstname=\"Je&quot;an\" "
            "minyear='1700' maxyear='10000' location=\"L&amp;on\" nbindividuals='2'/></getrows>");
  ASSERT_EQ(Form->ListViewResults->topLevelItemCount(), 2);
  EXPECT_EQ(Form->ListViewResults->Texts(0),
            (std::vector<std::string>{"Place 1-1", "?", "?", "10"}));
  EXPECT_EQ(Form->ListViewResults->Texts(1),
            (std::vector<std::string>{"Place 1-2", "1700", "1800", "20"}));
  EXPECT_EQ(Form->LabelPages->text(), "Page 1/3");
  // The enabled states are refreshed explicitly before they are read.
  Form->ActionListUpdate();
  EXPECT_FALSE(Form->ActionPrevious->isEnabled());
  EXPECT_TRUE(Form->ActionNext->isEnabled());
  // View stays disabled until a row of the list is selected.
  EXPECT_FALSE(Form->ActionView->isEnabled());
  EXPECT_TRUE(Form->ActionSearch->isEnabled());

  // Paging keeps the criteria of the list it pages, whatever the edits say now.
  Form->EditLastName->setText("Durand");
  // Two Nexts from page 1 reach page 3. The first 43 characters cover exactly the page attribute
  // and the last name, which is still Martin, not Durand.
  Form->ActionNext->trigger();
  Form->ActionNext->trigger();
  EXPECT_EQ(LastBody(page::SearchLocations).substr(0, 43),
            "<getrows page='3'><params lastname=\"Martin\"");
  EXPECT_EQ(Form->LabelPages->text(), "Page 3/3");
  Form->ActionListUpdate();
  EXPECT_FALSE(Form->ActionNext->isEnabled());
  EXPECT_TRUE(Form->ActionPrevious->isEnabled());
  // Selecting a row is what enables View, even on the last page.
  Form->ListViewResults->setCurrentItem(Form->ListViewResults->topLevelItem(0));
  Form->ActionListUpdate();
  EXPECT_TRUE(Form->ActionView->isEnabled());
  kt::testing::SaveScreenshot(*FormMain, "main_advancedsearch_results");

  // A new search with other criteria starts at page 1.
  Form->ButtonSearch->click();
  EXPECT_EQ(LastBody(page::SearchLocations).substr(0, 43),
            "<getrows page='1'><params lastname=\"Durand\"");

  // A search without its last name sends nothing and leaves no list behind
  // that would not answer it.
  ASSERT_GT(Form->ListViewResults->topLevelItemCount(), 0);
  // The request count is taken before the search so that the check shows that nothing more was
  // sent.
  const size_t sent = Server.RequestsFor(page::SearchLocations).size();
  Form->EditLastName->clear();
  Boxes.clear();
  Form->ButtonSearch->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must fill at least the last name"});
  EXPECT_EQ(Server.RequestsFor(page::SearchLocations).size(), sent);
  EXPECT_EQ(Form->ListViewResults->topLevelItemCount(), 0);
  // After the refused search the empty last name edit shows "required" as its placeholder.
  EXPECT_EQ(Form->EditLastName->placeholderText(), "required");
  Form->EditLastName->setText("Durand");

  // No places: the warning, an empty list, the label updated.
  Pages.Set(page::SearchLocations, [](int, int& count) {
    count = 0;
    return std::string();
  });
  Boxes.clear();
  Form->ButtonSearch->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Your search returned no results."});
  EXPECT_EQ(Form->ListViewResults->topLevelItemCount(), 0);
  EXPECT_EQ(Form->LabelPages->text(), "Page 0/0");

  // A failing exchange: the general error display, Search enabled again,
  // the label as it was.
  Pages.Fail(page::SearchLocations);
  Boxes.clear();
  Form->ButtonSearch->click();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find("Internal error"), std::string::npos) << Boxes[0].Text;
  EXPECT_TRUE(Form->ActionSearch->isEnabled());
  EXPECT_EQ(Form->LabelPages->text(), "Page 0/0");
}

// The check box asks for every spelling, on the places and on the people of
// a place, and is remembered in the configuration (shared with the world search).
TEST_F(VeskAdvancedSearchTest, SpellingVariantsAreAskedForAndRemembered) {
  // Ticking the box writes Config().SpellingVariants at once, without any search.
  EXPECT_FALSE(Form->CheckBoxVariants->isChecked());
  Form->CheckBoxVariants->setChecked(true);
  EXPECT_TRUE(Config().SpellingVariants);
  Form->EditLastName->setText("Martin");
  Form->ButtonSearch->click();
  // With only the last name filled, the defaults go out: empty texts, minyear 0, maxyear 10000 and
  // nbindividuals 0, with variants='1' added at the end.
  EXPECT_EQ(LastBody(page::SearchLocations),
            "<getrows page='1'><params lastname=\"Martin\" firstname=\"\" minyear='0' "
            "maxyear='10000' location=\"\" nbindividuals='0' variants='1'/></getrows>");
  Form->CheckBoxVariants->setChecked(false);
  EXPECT_FALSE(Config().SpellingVariants);
  Form->ButtonSearch->click();
  // Unticked, the attribute is left out entirely rather than sent as 0.
  EXPECT_EQ(LastBody(page::SearchLocations).find("variants"), std::string::npos);
}

TEST_F(VeskAdvancedSearchTest, WizardListsPeopleOfThePlaceAndCancelSendsNothing) {
  Form->EditLastName->setText("Martin");
  Form->ButtonSearch->click();
  // Row 1 is "Place 1-2", the location the wizard's people request must carry.
  Form->ListViewResults->setCurrentItem(Form->ListViewResults->topLevelItem(1));
  std::vector<std::string> seen;
  OnDialog = [&](QDialog& dialog) {
    // The dialog handed over here is the wizard. It is shown so that its size and screenshots are
    // those of a window on screen.
    auto& wizard = dynamic_cast<TWizardAdvancedSearch&>(dialog);
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Advanced search wizard (1/2)");
    EXPECT_EQ(wizard.size(), QSize(630, 390));
    TWizardAdvancedSearchIndividual& step = *wizard.PageIndividual;
    // The people of the place are asked for before the handler runs. The request carries the
    // search's criteria and the selected place, with no nbindividuals.
    EXPECT_EQ(LastBody(page::AdvancedSearchIndividuals),
              "<getrows page='1'><params lastname=\"Martin\" firstname=\"\" minyear='0' "
              "maxyear='10000' location=\"Place 1-2\"/></getrows>");
    EXPECT_EQ(step.List->Texts(0),
              (std::vector<std::string>{"Martin", "Jean 1.1", "1750", "1810", "genealogist1"}));
    EXPECT_EQ(step.LabelPages->text(), "Page 1/2");
    step.ActionListUpdate();
    // The wizard's Next stays disabled until a person is selected.
    EXPECT_FALSE(wizard.ActionNext->isEnabled());
    EXPECT_FALSE(step.ActionPrevious->isEnabled());
    step.ActionNext->trigger();
    // Page 2, row 2 is "Jean 2.3": its id is 100*2+3, which gives the 203 checked below.
    EXPECT_EQ(step.List->Texts(2)[1], "Jean 2.3");
    step.ActionListUpdate();
    EXPECT_FALSE(step.ActionNext->isEnabled());
    EXPECT_TRUE(step.ActionPrevious->isEnabled());

    step.List->setCurrentItem(step.List->topLevelItem(2));
    step.ActionListUpdate();
    EXPECT_TRUE(wizard.ActionNext->isEnabled());
    EXPECT_EQ(wizard.FIndividualRecord->Field("individualid"), "203");
    // Row 3 has an empty death year, so the detail ends after the birth lines.
    EXPECT_EQ(step.RichEditDetail->toPlainText().toStdString(),
              "Martin Jean 2.3\nBirth year : 1750\nBirth place : Lyon\n");
    kt::testing::SaveScreenshot(wizard, "main_advancedsearch_wizard_1");
    step.List->clearSelection();
    step.ActionListUpdate();
    EXPECT_FALSE(wizard.ActionNext->isEnabled());
    // Clearing the selection drops the chosen record as well as disabling Next.
    EXPECT_EQ(wizard.FIndividualRecord, nullptr) << "deselecting clears the chosen individual";

    // Row 0 of page 2 has id 201, the selection that Back must keep.
    step.List->setCurrentItem(step.List->topLevelItem(0));
    step.ActionListUpdate();
    wizard.ButtonNext->click();
    EXPECT_EQ(wizard.windowTitle(), "Advanced search wizard (2/2)");
    EXPECT_EQ(wizard.ButtonNext->text(), "Send");
    const std::string details = wizard.PageRequest->RichEditDetails->toPlainText().toStdString();
    // The request page puts the first name first. Its empty death place still prints its own line,
    // and the genealogist's login comes last.
    EXPECT_EQ(details,
              "Jean 2.1 Martin\n\nBirth year : 1750\nBirth place : Lyon\n\nDeath year : 1810\n"
              "Death place : \n\nGenealogist : genealogist1");
    // The first request kind is ticked when the page opens.
    EXPECT_TRUE(wizard.PageRequest->RequestItems[0]->isChecked());
    kt::testing::SaveScreenshot(wizard, "main_advancedsearch_wizard_2");

    // Back keeps the list, its page and its selection.
    const size_t asked = Server.RequestsFor(page::AdvancedSearchIndividuals).size();
    wizard.ButtonPrevious->click();
    EXPECT_EQ(wizard.FCurrentPage, 0);
    EXPECT_EQ(Server.RequestsFor(page::AdvancedSearchIndividuals).size(), asked);
    EXPECT_EQ(step.LabelPages->text(), "Page 2/2");
    EXPECT_EQ(step.List->SelectedRow()->Field("individualid"), "201");
    wizard.ButtonNext->click();
    wizard.ButtonCancel->click();
    return wizard.result();
  };
  // Button1 opens the wizard for the selected place. Cancel on the request page must send no
  // question and show no box.
  Form->Button1->click();
  EXPECT_EQ(Dialogs, std::vector<std::string>{"WizardAdvancedSearch"});
  EXPECT_TRUE(Server.RequestsFor(page::AskGedcomQuestion).empty()) << "Cancel sends nothing";
  // Google Test streams the message only when the check fails, so front() is read only when Boxes
  // is not empty.
  EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
}

// The request goes out when the request page is left forward ("Send"):
// the kind chosen, the row's genealogist and individual; the reply decides
// the message. Previous and Cancel send nothing.
TEST_F(VeskAdvancedSearchTest, RequestPageSendsWhenLeftForward) {
  Form->EditLastName->setText("Martin");
  Form->ButtonSearch->click();
  Form->ListViewResults->setCurrentItem(Form->ListViewResults->topLevelItem(0));
  // The Kind is the index of the request choice clicked, and it does not equal the type sent:
  // index 1 sends 0, index 0 sends 2 and index 2 sends 1. dstid 12 and individualid 102 come from
  // row 1 of page 1 (accountid 10+2, id 100*1+2).
  const struct {
    int Kind;  // 0 close family, 1 ascendants, 2 descendants
    const char* Reply;
    const char* Document;
    QMessageBox::Icon Icon;
    const char* Message;
  } cases[] = {
      {1, "<question questionid='7'/>", "<params dstid='12' type='0' individualid='102'/>",
       QMessageBox::Information, "Gedcom request has been sent"},
      {0, "<question questionid='8'/>", "<params dstid='12' type='2' individualid='102'/>",
       QMessageBox::Information, "Gedcom request has been sent"},
      {2, "<r><error code='1001'>Can't ask to self</error></r>",
       "<params dstid='12' type='1' individualid='102'/>", QMessageBox::Warning,
       "You can't send a request to yourself."},
      {1, "<r><error code='1002'>Not shared</error></r>",
       "<params dstid='12' type='0' individualid='102'/>", QMessageBox::Critical,
       "Error sending gedcom request"},
  };
  for (const auto& c : cases) {
    const size_t before = Server.RequestsFor(page::AskGedcomQuestion).size();
    // The handler answers only the question target with this case's reply and hands every other
    // target to Pages. The reply is copied into the closure so the handler does not depend on the
    // loop variable.
    Server.SetHandler([this, reply = std::string(c.Reply)](const RecordedRequest& request) {
      if (request.Target == page::AskGedcomQuestion) return RecordingServer::Reply(reply);
      return Pages.Handler()(request);
    });
    Boxes.clear();
    OnDialog = [&](QDialog& dialog) {
      auto& wizard = dynamic_cast<TWizardAdvancedSearch&>(dialog);
      wizard.show();
      TWizardAdvancedSearchIndividual& step = *wizard.PageIndividual;
      step.List->setCurrentItem(step.List->topLevelItem(1));
      step.ActionListUpdate();
      wizard.ButtonNext->click();
      // The kind is clicked, then Previous and Next are used, to show that the choice survives the
      // return and that nothing is sent on the way back.
      wizard.PageRequest->RequestItems[static_cast<size_t>(c.Kind)]->click();
      wizard.ButtonPrevious->click();  // back: nothing is sent
      EXPECT_EQ(Server.RequestsFor(page::AskGedcomQuestion).size(), before);
      wizard.ButtonNext->click();
      EXPECT_TRUE(wizard.PageRequest->RequestItems[static_cast<size_t>(c.Kind)]->isChecked());
      // On the request page Next is "Send": leaving forward sends the question.
      wizard.ButtonNext->click();  // Send
      return wizard.result();
    };
    // View opens the same wizard for the selected place as Button1 does.
    Form->ActionView->trigger();
    const auto sent = Server.RequestsFor(page::AskGedcomQuestion);
    // Exactly one question per case. Reply code 1001 gives the self-request warning, and 1002 the
    // generic critical error.
    ASSERT_EQ(sent.size(), before + 1) << c.Reply;
    EXPECT_EQ(sent.back().Body, c.Document);
    ASSERT_EQ(Boxes.size(), 1u) << c.Reply;
    EXPECT_EQ(Boxes[0].Text, c.Message);
    EXPECT_EQ(Boxes[0].Icon, c.Icon);
  }
}

}  // namespace
