// The search windows against the real server: genealogists in Paris, Lyon and
// London sharing the test files; the world search puts them on the map, its
// wizard pages through one genealogist's people and sends a request that both
// genealogists then see; the advanced search does the same without the map;
// asking oneself shows 3602.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/xmlresponse.h"
#include "forms/featurepages.h"
#include "forms/resultlist.h"
#include "forms/wizardadvancedsearch.h"
#include "forms/wizardsearchrequest.h"
#include "forms/wizardworldsearch.h"
#include "kintrail/activemap/activemap2.h"
#include "kintrail/testing/screenshot.h"
#include "mapgeometry.h"
#include "searchserver.h"
#include "windowfixture.h"

namespace {

// The towns of the three genealogists, as latitude and longitude in degrees. The same values go to
// the server and to PixelOf, so the pixel the tests click is the one where the map drew that
// genealogist's marker.
constexpr float ParisLat = 48.85341f, ParisLon = 2.3488f;
constexpr float LyonLat = 45.75f, LyonLon = 4.85f;
constexpr float LondonLat = 51.5085f, LondonLon = -0.1257f;

// Every test in the suite shares these two. SetUpTestSuite creates Real once and TearDownTestSuite
// deletes it. Started stays false if the server could not be launched, and each test's SetUp then
// reports Real->Error.
SearchServer* Real = nullptr;
bool Started = false;

class VeskSearchRealServerTest : public VeskWindowTest {
 protected:
  // Runs once before any test. When the server binary is not available it returns without starting
  // anything, and each SetUp skips its test. Each entry gives a login, a town, its coordinates and
  // the GEDCOM files that account shares.
  static void SetUpTestSuite() {
    Real = new SearchServer(KINTRAIL_SERVER_BINARY, VESK_CLI_BINARY);
    if (!Real->Available()) return;
    Started = Real->Start({{"ann", "Paris", ParisLat, ParisLon, {"kennedy.ged"}},
                           {"bob", "Lyon", LyonLat, LyonLon, {"EnglishTudorRoyalFamily.ged"}},
                           {"cat", "London", LondonLat, LondonLon, {"bach.ged"}}},
                          8);
  }
  // Resetting the pointer after the delete leaves no dangling server for anything that runs after
  // the suite.
  static void TearDownTestSuite() {
    delete Real;
    Real = nullptr;
  }

  // The skip check comes before the Started assertion, so a tree without the server skips its
  // tests instead of failing them. The written config makes the window log in as cat, with the
  // server's URL and cat's shared files, before Start opens the main window.
  void SetUp() override {
    VeskWindowTest::SetUp();
    if (!Real->Available()) GTEST_SKIP() << "kintrail-server is not built in this tree";
    ASSERT_TRUE(Started) << Real->Error;
    // The user is cat, in London.
    WriteConfig("<account><login>cat</login><password>secret123</password></account><server>" +
                Real->Url() + "</server>" + Real->SharedGedcomsOf("cat"));
    Start();
    // A window of a laptop's screen: the map beside the list of the
    // genealogists keeps Paris and Lyon apart at level 0.
    FormMain->resize(1280, 720);
    // Any dialog raised while connecting is answered by clicking its connect button. Afterwards
    // the hook is removed and the recorded Dialogs and Boxes are emptied, so each test checks only
    // the windows it opened itself.
    OnDialog = [](QDialog& dialog) {
      dialog.findChild<QPushButton*>("ButtonConnect")->click();
      return dialog.result();
    };
    FormMain->ActionConnect->trigger();
    ASSERT_TRUE(Session().IsConnected());
    OnDialog = nullptr;
    Dialogs.clear();
    Boxes.clear();
  }

  // The request list of `login` as the server keeps it: "1 ann type 0" for
  // one made to ann asking for ascendants, "0 cat ..." for one received.
  std::vector<std::string> RequestsOf(const std::string& login) {
    // Opens a separate session for the given login with the suite's shared password. The rows
    // therefore come from the server itself and not from the window's state. The session is
    // disconnected before the rows are returned.
    TAccount account;
    account.Login = login;
    account.Password = "secret123";
    TWebClientFactory factory(Globals().Parser.get(), Globals().VersInfo.get());
    factory.Server = Real->Url();
    factory.Account = &account;
    factory.Connect();
    auto client = factory.CreateWebClient();
    client->Post(page::GetQuestions, "", true);
    const auto reply = client->ReceivedDataToXMLDocument();
    TXMLResponse check(*reply);
    std::vector<std::string> rows;
    // Each row of the reply's rows element becomes one string of the form "mine login type
    // gedcom_type".
    for (auto row : reply->document_element().child("rows").children())
      rows.push_back(std::string(row.attribute("mine").value()) + " " +
                     row.attribute("login").value() + " type " +
                     row.attribute("gedcom_type").value());
    factory.Disconnect();
    return rows;
  }

  // Projects a geographic point through the map's current view and its widget size. The result
  // therefore holds only after the window has been resized and the search has set the view.
  QPoint PixelOf(TActiveMap2* map, float longitude, float latitude) const {
    const auto p =
        kt::activemap::GeoToClient(map->View(), map->width(), map->height(), longitude, latitude);
    return {p.X, p.Y};
  }
};

// cat searches for "Kennedy" on the world map, opens ann's marker, pages through her people, and
// sends an ascendant request. The test then reads the request from both sides on the server.
TEST_F(VeskSearchRealServerTest, WorldSearchMapWizardAndRequest) {
  FormMain->ShowPage(FormWorldSearch);
  TFormWorldSearch& form = *FormWorldSearch;
  // Stopping the blink timer keeps it from firing while the markers are probed.
  form.TimerBlink->stop();
  TActiveMap2* map = form.ActiveMap2;
  form.EditName->setText("Kennedy");
  form.ButtonSearch->click();
  // A message box here would mean the search failed; the assertion prints its text.
  ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text;
  // Two genealogists have a Kennedy, in Paris and in Lyon. cat's London marker is absent because
  // bach.ged has none.
  ASSERT_EQ(map->Locations().size(), 2u);
  const QPoint paris = PixelOf(map, ParisLon, ParisLat);
  const QPoint lyon = PixelOf(map, LyonLon, LyonLat);
  ASSERT_NE(map->GetLocationAtPos(paris.x(), paris.y()), nullptr);
  EXPECT_EQ(map->GetLocationAtPos(paris.x(), paris.y())->LocationName, "ann");
  ASSERT_NE(map->GetLocationAtPos(lyon.x(), lyon.y()), nullptr);
  EXPECT_EQ(map->GetLocationAtPos(lyon.x(), lyon.y())->LocationName, "bob");
  kt::testing::SaveScreenshot(*FormMain, "main_search_realserver_map");

  // The wizard runs modally, so the test drives it from inside the dialog hook. The steps are:
  // choose the only genealogist, page forward to the last page and back one, select a row, check
  // the request details, choose the ascendant request and send it.
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardWorldSearch&>(dialog);
    wizard.show();
    TWizardWorldSearchGenealogist& first = *wizard.PageGenealogist;
    EXPECT_EQ(first.LabelNbGenealogists->text(), "1 genealogist");
    first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(0));
    wizard.ButtonNext->click();
    TWizardWorldSearchIndividual& second = *wizard.PageIndividual;
    // At 8 rows a page, 21 individuals give pages of 8, 8 and 5. That is why page 3 must show 5
    // rows and leave ActionNext disabled.
    EXPECT_EQ(second.LabelPages->text(), "Page 1/3") << "21 Kennedys, 8 a page";
    second.ActionNext->trigger();
    second.ActionNext->trigger();
    EXPECT_EQ(second.LabelPages->text(), "Page 3/3");
    EXPECT_EQ(second.List->topLevelItemCount(), 5);
    // The enabled state is read only after ActionListUpdate has been called by hand.
    second.ActionListUpdate();
    EXPECT_FALSE(second.ActionNext->isEnabled());
    second.ActionPrevious->trigger();
    EXPECT_EQ(second.LabelPages->text(), "Page 2/3");
    second.List->setCurrentItem(second.List->topLevelItem(0));
    second.ActionListUpdate();
    const std::string name = second.List->Texts(0)[1] + " " + second.List->Texts(0)[0];
    kt::testing::SaveScreenshot(wizard, "main_search_realserver_wizard_2");
    wizard.ButtonNext->click();
    // The request page's details must name ann as the genealogist the request goes to.
    EXPECT_NE(
        wizard.PageRequest->RichEditDetails->toPlainText().toStdString().find("Genealogist : ann"),
        std::string::npos);
    wizard.PageRequest->RequestItems[1]->click();  // Ascendant Gedcom
    kt::testing::SaveScreenshot(wizard, "main_search_realserver_wizard_3");
    wizard.ButtonNext->click();  // Send
    return wizard.result();
  };
  // Clicking at Paris's pixel opens the wizard. Exactly one dialog, the world search wizard, must
  // have been recorded, along with one box confirming the send.
  form.ActiveMap2ClickOnLocation(paris.x(), paris.y());
  EXPECT_EQ(Dialogs, std::vector<std::string>{"WizardWorldSearch"});
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Gedcom request has been sent"});
  // cat's list shows the request as its own ("1") made to ann. ann's list shows it as received
  // ("0") from cat. Both carry type 0.
  const auto asked = RequestsOf("cat");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "1 ann type 0");
  const auto received = RequestsOf("ann");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "0 cat type 0");
}

// This test runs the same flow through the advanced search, which lists places instead of a map.
TEST_F(VeskSearchRealServerTest, AdvancedSearchPlacesPeopleAndRequest) {
  FormMain->ShowPage(FormAdvancedSearch);
  TFormAdvancedSearch& form = *FormAdvancedSearch;
  form.EditLastName->setText("Kennedy");
  form.EditFirstNameContains->setText("john");
  form.EditMinYear->setText("1800");
  form.EditMaxYear->setText("2000");
  form.ButtonSearch->click();
  ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text;
  // With all four criteria set, everything fits on one page, and Boston comes first.
  EXPECT_EQ(form.LabelPages->text(), "Page 1/1");
  ASSERT_GE(form.ListViewResults->topLevelItemCount(), 4);
  EXPECT_EQ(form.ListViewResults->Texts(0)[0], "BOSTON, , SUFFOLK COUNTY, MA, USA");
  kt::testing::SaveScreenshot(*FormMain, "main_search_realserver_advanced");

  // With only the last name left, the first place becomes East Boston. The wizard then opens on
  // that place once it is the current row.
  form.EditFirstNameContains->clear();
  form.EditMinYear->clear();
  form.EditMaxYear->clear();
  form.ButtonSearch->click();
  ASSERT_EQ(form.ListViewResults->Texts(0)[0], "EAST BOSTON, , SUFFOLK COUNTY, MA, USA");
  form.ListViewResults->setCurrentItem(form.ListViewResults->topLevelItem(0));
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardAdvancedSearch&>(dialog);
    wizard.show();
    TWizardAdvancedSearchIndividual& step = *wizard.PageIndividual;
    // Per the message, 9 people at 8 a page leave a single row on page 2. Column 4 of that row
    // names its genealogist, ann.
    EXPECT_EQ(step.LabelPages->text(), "Page 1/2") << "9 people in East Boston, 8 a page";
    step.ActionNext->trigger();
    EXPECT_EQ(step.LabelPages->text(), "Page 2/2");
    step.List->setCurrentItem(step.List->topLevelItem(0));
    step.ActionListUpdate();
    EXPECT_EQ(step.List->Texts(0)[4], "ann");
    wizard.ButtonNext->click();
    wizard.PageRequest->RequestItems[2]->click();  // Descendant Gedcom
    wizard.ButtonNext->click();
    return wizard.result();
  };
  // Button1 opens the wizard for the selected place. The hook answers it and the send is confirmed
  // by the box.
  form.Button1->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Gedcom request has been sent"});
  const auto received = RequestsOf("ann");
  // Only a non-empty list is required, because the same server runs for every test in the suite.
  // The first row must be cat's request with type 1, the descendant choice.
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0], "0 cat type 1");
}

TEST_F(VeskSearchRealServerTest, AskingOneselfShows3602) {
  // On the map, one's own marker answers at once instead of opening the wizard.
  FormMain->ShowPage(FormWorldSearch);
  TFormWorldSearch& form = *FormWorldSearch;
  form.TimerBlink->stop();
  form.EditName->setText("Bach");
  form.ButtonSearch->click();
  // Only cat's bach.ged has a Bach, so the one marker is cat's own in London.
  ASSERT_EQ(form.ActiveMap2->Locations().size(), 1u);
  const QPoint london = PixelOf(form.ActiveMap2, LondonLon, LondonLat);
  form.ActiveMap2ClickOnLocation(london.x(), london.y());
  EXPECT_TRUE(Dialogs.empty()) << "no wizard for oneself";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This is you"});

  // Should a request to oneself still be made (the wizard run on one's own
  // row), the server refuses it and the wizard says so.
  Boxes.clear();
  // The wizard is built directly over the form's search, with cat's own marker record as its only
  // genealogist. This bypasses the map's refusal and reaches the server. ShowModal runs the
  // OnDialog hook, which drives the pages.
  TWizardWorldSearch wizard(&form, *form.FWorldSearch);
  wizard.Genealogists = {
      static_cast<const TXMLRecord*>(form.ActiveMap2->Locations().front()->Data)};
  OnDialog = [&](QDialog&) {
    wizard.show();
    TWizardWorldSearchGenealogist& first = *wizard.PageGenealogist;
    // Column 4 of the genealogist list holds the login, here cat.
    EXPECT_EQ(first.ListViewGenealogists->Texts(0)[4], "cat");
    first.ListViewGenealogists->setCurrentItem(first.ListViewGenealogists->topLevelItem(0));
    wizard.ButtonNext->click();
    wizard.PageIndividual->List->setCurrentItem(wizard.PageIndividual->List->topLevelItem(0));
    wizard.PageIndividual->ActionListUpdate();
    // The first Next moves to the request page and the second sends with the default request
    // choice.
    wizard.ButtonNext->click();
    wizard.ButtonNext->click();
    return wizard.result();
  };
  wizard.ShowModal();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You can't send a request to yourself."});
  // The server must have refused the request without logging a 500 for askgedcomquestion.asp. The
  // refusal reaches the user as the box text above.
  EXPECT_EQ(Real->Log().find("askgedcomquestion.asp 500"), std::string::npos);
}

}  // namespace
