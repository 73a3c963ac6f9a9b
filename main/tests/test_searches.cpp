// The world search and the advanced search: the documents they post, byte for
// byte, their year rules, the rows they read, and the page a search asks for.
#include <gtest/gtest.h>

#include "core/base/veskerrors.h"
#include "core/searches/advancedsearch.h"
#include "core/searches/worldsearch.h"
#include "core/transport/veskserver.h"
#include "sessionfixture.h"

namespace {

// SetUp installs an empty one-page reply before connecting, so the login and any post get an
// answer. It then connects and creates the one client that every test posts through.
class VeskSearchTest : public VeskSessionTest {
 protected:
  void SetUp() override {
    VeskSessionTest::SetUp();
    Reply("<r><rows page='1' pagecount='1'/></r>");
    Factory->Connect();
    Client = Factory->CreateWebClient();
  }
  // Every call replaces the handler. The connect page always gets a login reply with cookie S=1,
  // and every other page gets the given body, which the handler captures by value. Tests call
  // Reply before each search to choose the rows it reads.
  void Reply(const std::string& body) {
    Server.SetHandler([body](const RecordedRequest& r) {
      return r.Target == page::Connect ? LoginReply("S=1") : RecordingServer::Reply(body);
    });
  }
  // Returns the body of the latest request to the page. It needs at least one request to that page
  // to have been recorded.
  std::string LastBody(const std::string& page) { return Server.RequestsFor(page).back().Body; }

  std::unique_ptr<TConnectedWebClient> Client;
};

// ann has account 12 and the fields the map reads. bob has an empty account number, which makes an
// individual search from his row fail.
const char* const GenealogistRows =
    "<r><rows page='1' pagecount='1'>"
    "<row latitude='485120' longitude='2106' accountid='12' login='ann' town='Paris' "
    "lastname='Dupont' minyear='0' maxyear='9999' lastnamecount='3'/>"
    "<row accountid='' login='bob'/></rows></r>";

TEST_F(VeskSearchTest, WorldSearchDocumentsAndYearRules) {
  // Each case gives the searched name, the years, the expected params of the genealogist search
  // and of the individual search, and whether variants are asked for.
  const struct {
    const char* Name;
    int32_t Min, Max;
    const char* Genealogists;
    const char* Individuals;
    bool Variants = false;
  } cases[] = {
      {"Dupont", 0, 10000, "<params lastname=\"Dupont\" minyear='0' maxyear='10000'/>",
       "<params lastname=\"Dupont\" accountid='12' minyear='0' maxyear='10000'/>"},
      // The genealogist search sends a negative year as no year; the
      // individual search sends the years as held.
      {"Dupont", -50, -1, "<params lastname=\"Dupont\" minyear='0' maxyear='10000'/>",
       "<params lastname=\"Dupont\" accountid='12' minyear='-50' maxyear='-1'/>"},
      {"Du\"p&o<n>t'", 1700, 1800,
       "<params lastname=\"Du&quot;p&amp;o&lt;n>t'\" minyear='1700' maxyear='1800'/>",
       "<params lastname=\"Du&quot;p&amp;o&lt;n>t'\" accountid='12' minyear='1700' "
       "maxyear='1800'/>"},
      // With variants, the genealogists of every spelling; their individuals
      // under the spelling of the row chosen (Dupont), searched exactly.
      {"Dupond", 1700, 1800, "<params lastname=\"Dupond\" minyear='1700' maxyear='1800' variants='1'/>",
       "<params lastname=\"Dupont\" accountid='12' minyear='1700' maxyear='1800'/>", true},
  };
  // Each case searches the genealogists, takes ann's row (account 12) and searches her
  // individuals. Both bodies are wrapped in getrows at page 1. In the attribute values " becomes
  // &quot;, & becomes &amp; and < becomes &lt;, while > and ' are sent as they are.
  for (const auto& c : cases) {
    TWorldSearch search;
    search.FLastName = c.Name;
    search.FMinYear = c.Min;
    search.FMaxYear = c.Max;
    search.FVariants = c.Variants;
    Reply(GenealogistRows);
    search.SearchGenealogists(*Client);
    EXPECT_EQ(LastBody(page::SearchGenealogists),
              std::string("<getrows page='1'>") + c.Genealogists + "</getrows>");
    // bob's row counts even though its account number is empty.
    ASSERT_EQ(search.FGenealogists.Count(), 2u);
    search.FGenealogistRecord = &search.FGenealogists.Record(0);
    Reply("<r><rows page='1' pagecount='1'/></r>");
    search.SearchIndividuals(*Client);
    EXPECT_EQ(LastBody(page::WorldSearchIndividuals),
              std::string("<getrows page='1'>") + c.Individuals + "</getrows>");
  }
}

// vesk-cli names the account itself: the same document as the search from a
// genealogist's row, at the page asked for.
TEST_F(VeskSearchTest, OneAccountsIndividualsPostTheDocumentOfARow) {
  // Each case gives the years, the page asked for and the exact body both routes must post.
  const struct {
    int32_t Min, Max;
    uint32_t Page;
    const char* Sent;
  } cases[] = {
      {0, 10000, 1,
       "<getrows page='1'><params lastname=\"Du&amp;pont\" accountid='12' minyear='0' "
       "maxyear='10000'/></getrows>"},
      {-50, -1, 3,
       "<getrows page='3'><params lastname=\"Du&amp;pont\" accountid='12' minyear='-50' "
       "maxyear='-1'/></getrows>"},
  };
  // Two routes are compared. fromRow finds account 12 through a genealogist row. byAccount gives
  // the number directly. fromRow stores its own IndividualParams before setting CurrentPage, so
  // its search sees unchanged criteria and keeps page 3 instead of restarting at 1.
  for (const auto& c : cases) {
    TWorldSearch fromRow;
    fromRow.FLastName = "Du&pont";
    fromRow.FMinYear = c.Min;
    fromRow.FMaxYear = c.Max;
    Reply(GenealogistRows);
    fromRow.SearchGenealogists(*Client);
    fromRow.FGenealogistRecord = &fromRow.FGenealogists.Record(0);
    fromRow.FIndividuals.Params = fromRow.IndividualParams();
    fromRow.FIndividuals.CurrentPage = c.Page;
    Reply("<r><rows page='1' pagecount='1'/></r>");
    fromRow.SearchIndividuals(*Client);
    const std::string rowDocument = LastBody(page::WorldSearchIndividuals);

    TWorldSearch byAccount;
    byAccount.FLastName = "Du&pont";
    byAccount.FMinYear = c.Min;
    byAccount.FMaxYear = c.Max;
    byAccount.SearchAccountIndividuals(*Client, 12, c.Page);
    EXPECT_EQ(LastBody(page::WorldSearchIndividuals), c.Sent);
    EXPECT_EQ(rowDocument, c.Sent);
  }
}

TEST_F(VeskSearchTest, WorldSearchRowsAndRefusedIndividualSearches) {
  TWorldSearch search;
  search.FLastName = "Dupont";
  // With no genealogist chosen, the individual search throws EAssertionFailed.
  EXPECT_EQ(search.FGenealogistRecord, nullptr);
  EXPECT_THROW(search.SearchIndividuals(*Client), EAssertionFailed);

  Reply(GenealogistRows);
  search.SearchGenealogists(*Client);
  const TXMLRecord& ann = search.FGenealogists.Record(0);
  // Fields come back as the raw attribute strings; the latitude is not converted.
  EXPECT_EQ(ann.Field("latitude"), "485120");
  EXPECT_EQ(ann.Field("lastnamecount"), "3");
  search.FGenealogistRecord = &ann;
  Reply(
      "<r><rows page='1' pagecount='1'><row lastname='Dupont' firstname='Jean' birthyear='1801' "
      "individualid='77'/></rows></r>");
  search.SearchIndividuals(*Client);
  ASSERT_EQ(search.FIndividuals.Count(), 1u);
  EXPECT_EQ(search.FIndividuals.Record(0).Field("individualid"), "77");
  // A field the row lacks reads as an empty string.
  EXPECT_EQ(search.FIndividuals.Record(0).Field("deathyear"), "");

  // bob has no account number: nothing is sent and the individuals stay.
  const size_t sent = Server.RequestCount();
  search.FGenealogistRecord = &search.FGenealogists.Record(1);
  EXPECT_THROW(search.SearchIndividuals(*Client), EConvertError);
  EXPECT_EQ(Server.RequestCount(), sent);
  EXPECT_EQ(search.FIndividuals.Count(), 1u);

  // A reply with no rows leaves the genealogist list empty.
  Reply("<r><rows page='0' pagecount='0'/></r>");
  search.SearchGenealogists(*Client);
  EXPECT_EQ(search.FGenealogists.Count(), 0u);
}

// Without other criteria the defaults are sent: an empty first name and location, years 0 to
// 10000, and nbindividuals 0.
TEST_F(VeskSearchTest, AdvancedSearchDocuments) {
  TAdvancedSearch search;
  search.FLastName = "Martin";
  search.SearchLocations(*Client);
  EXPECT_EQ(LastBody(page::SearchLocations),
            "<getrows page='1'><params lastname=\"Martin\" firstname=\"\" minyear='0' "
            "maxyear='10000' location=\"\" nbindividuals='0'/></getrows>");

  search.FFirstName = "Jean & \"Jo\"";
  search.FMinYear = -50;
  search.FMaxYear = -1;
  search.FNbIndividuals = 3;
  search.FLocationFilter = "<Lyon>";
  search.FLocation = "Saint-\"Jean\" & l'Est <Nord>";
  // The locations search sends FLocationFilter as its location and also sends nbindividuals. The
  // individuals search sends FLocation instead and leaves nbindividuals out. Negative years are
  // sent as held.
  search.SearchLocations(*Client);
  EXPECT_EQ(LastBody(page::SearchLocations),
            "<getrows page='1'><params lastname=\"Martin\" firstname=\"Jean &amp; "
            "&quot;Jo&quot;\" minyear='-50' maxyear='-1' location=\"&lt;Lyon>\" "
            "nbindividuals='3'/></getrows>");
  search.SearchIndividuals(*Client);
  EXPECT_EQ(LastBody(page::AdvancedSearchIndividuals),
            "<getrows page='1'><params lastname=\"Martin\" firstname=\"Jean &amp; "
            "&quot;Jo&quot;\" minyear='-50' maxyear='-1' location=\"Saint-&quot;Jean&quot; "
            "&amp; l'Est &lt;Nord>\"/></getrows>");
}

// The advanced search asks for variants on both of its searches; the
// individuals of a genealogist given by number, with no row naming the
// spelling that matched, are asked for with variants too.
TEST_F(VeskSearchTest, VariantsOnEverySearchByNumber) {
  // variants='1' comes last in the params of both advanced searches.
  TAdvancedSearch advanced;
  advanced.FLastName = "Martin";
  advanced.FLocation = "Lyon";
  advanced.FVariants = true;
  advanced.SearchLocations(*Client);
  EXPECT_EQ(LastBody(page::SearchLocations),
            "<getrows page='1'><params lastname=\"Martin\" firstname=\"\" minyear='0' "
            "maxyear='10000' location=\"\" nbindividuals='0' variants='1'/></getrows>");
  advanced.SearchIndividuals(*Client);
  EXPECT_EQ(LastBody(page::AdvancedSearchIndividuals),
            "<getrows page='1'><params lastname=\"Martin\" firstname=\"\" minyear='0' "
            "maxyear='10000' location=\"Lyon\" variants='1'/></getrows>");

  TWorldSearch world;
  world.FLastName = "Martin";
  world.FVariants = true;
  // This row carries only an account number. IndividualLastName therefore falls back to FLastName,
  // and the individual search keeps variants='1'.
  Reply("<r><rows page='1' pagecount='1'><row accountid='12'/></rows></r>");
  world.SearchGenealogists(*Client);
  world.FGenealogistRecord = &world.FGenealogists.Record(0);
  EXPECT_EQ(world.IndividualLastName(), "Martin");
  world.SearchIndividuals(*Client);
  EXPECT_EQ(LastBody(page::WorldSearchIndividuals),
            "<getrows page='1'><params lastname=\"Martin\" accountid='12' minyear='0' "
            "maxyear='10000' variants='1'/></getrows>");
}

// Paging keeps the criteria and the page; other criteria, or another
// genealogist, start again at page 1.
TEST_F(VeskSearchTest, NewCriteriaStartAtPageOne) {
  // The reply claims page 3 of 5. The first search still posts page 1 because its criteria are
  // new. Repeating the same criteria with CurrentPage 3 posts page 3. Changing the last name goes
  // back to page 1.
  TAdvancedSearch advanced;
  advanced.FLastName = "Martin";
  Reply("<r><rows page='3' pagecount='5'/></r>");
  advanced.FLocationResults.CurrentPage = 3;
  advanced.SearchLocations(*Client);
  EXPECT_EQ(LastBody(page::SearchLocations).substr(0, 19), "<getrows page='1'><");
  advanced.FLocationResults.CurrentPage = 3;
  advanced.SearchLocations(*Client);
  EXPECT_EQ(LastBody(page::SearchLocations).substr(0, 19), "<getrows page='3'><")
      << "the same criteria page on";
  advanced.FLastName = "Durand";
  advanced.SearchLocations(*Client);
  EXPECT_EQ(LastBody(page::SearchLocations).substr(0, 19), "<getrows page='1'><");

  TWorldSearch world;
  world.FLastName = "Dupont";
  // These rows carry no page attributes. They give ann account 12 and bob account 13.
  Reply("<r><rows><row accountid='12' login='ann'/><row accountid='13' login='bob'/></rows></r>");
  world.SearchGenealogists(*Client);
  world.FGenealogistRecord = &world.FGenealogists.Record(0);
  Reply("<r><rows page='2' pagecount='3'/></r>");
  // The first individual search for ann sets the criteria. Setting page 2 and searching again for
  // the same genealogist keeps page 2, and switching to bob restarts at page 1.
  world.SearchIndividuals(*Client);
  world.FIndividuals.CurrentPage = 2;
  world.SearchIndividuals(*Client);
  EXPECT_EQ(LastBody(page::WorldSearchIndividuals).substr(0, 19), "<getrows page='2'><");
  world.FGenealogistRecord = &world.FGenealogists.Record(1);
  world.SearchIndividuals(*Client);
  EXPECT_EQ(LastBody(page::WorldSearchIndividuals).substr(0, 19), "<getrows page='1'><")
      << "another genealogist starts at page 1";
}

TEST(VeskSearchDetails, DeathLinesOnlyWhenSomethingIsKnownOfTheDeath) {
  // Declaring all seven fields lets an attribute a row lacks read as empty instead of failing.
  TXMLRecordset set;
  for (const char* field : {"lastname", "firstname", "birthyear", "birthlocation", "deathyear",
                            "deathlocation", "login"})
    set.AddField(field);
  pugi::xml_document document;
  const struct {
    const char* Row;
    const char* Details;
    size_t RequestLines;
  } cases[] = {
      {"<row lastname='Dupont' firstname='Jean' birthyear='1801' birthlocation='Lyon' "
       "login='ann'/>",
       "Dupont Jean\nBirth year : 1801\nBirth place : Lyon\n", 6},
      {"<row lastname='Dupont' firstname='Jean' deathlocation='Paris' login='ann'/>",
       "Dupont Jean\nBirth year : \nBirth place : \nDeath year : \nDeath place : Paris\n", 9},
      {"<row lastname='Dupont' deathyear='1850' login='ann'/>",
       "Dupont \nBirth year : \nBirth place : \nDeath year : 1850\nDeath place : \n", 9},
  };
  // A row with neither a death year nor a death place gets no death lines: the details have three
  // lines and the request has 6 (name, blank, birth year, birth place, blank, genealogist). A row
  // with either one gets both death lines and 9 request lines, with a blank between the birth and
  // death blocks.
  for (const auto& c : cases) {
    document.load_string(c.Row);
    const TXMLRecord row(set, document.first_child());
    EXPECT_EQ(IndividualDetails(row), c.Details) << c.Row;
    const auto lines = RequestDetailLines(row, row);
    ASSERT_EQ(lines.size(), c.RequestLines) << c.Row;
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines.back(), "Genealogist : ann");
    EXPECT_EQ(lines[lines.size() - 2], "") << "an empty line before the genealogist";
  }
  document.load_string(cases[1].Row);
  // The request lines put the first name first ("Jean Dupont"), while IndividualDetails puts the
  // last name first.
  EXPECT_EQ(
      RequestDetailLines(TXMLRecord(set, document.first_child()),
                         TXMLRecord(set, document.first_child())),
      (std::vector<std::string>{"Jean Dupont", "", "Birth year : ", "Birth place : ", "",
                                "Death year : ", "Death place : Paris", "", "Genealogist : ann"}));
  // For these inputs, both years equal at 0 or at 9999 show "?", and 0 with 9999 shows "0".
  EXPECT_EQ(ShownYear("0", "0", 3600), "?");
  EXPECT_EQ(ShownYear("9999", "9999", 3601), "?");
  EXPECT_EQ(ShownYear("0", "9999", 3601), "0");
}

}  // namespace
