// The request list and its objects: rows to requests (status, subject,
// dates), load and refresh; the exchanges of each kind of request and the
// sender's document, as the server receives them.
#include <gtest/gtest.h>

#include <map>

#include "core/base/veskerrors.h"
#include "core/requests/gedcomextract.h"
#include "core/requests/gedcomquestionasker.h"
#include "core/requests/questions.h"
#include "core/sharing/gedcom.h"
#include "core/transport/veskserver.h"
#include "core/transport/xmlresponse.h"
#include "sessionfixture.h"

namespace {

// One row of the request list; `changes` replaces or adds attributes.
std::string Row(const std::map<std::string, std::string>& changes = {}) {
  // Checks how the request list turns server rows into request objects and back, how it sorts
  // requests and which actions each status allows. It also checks what each request operation
  // sends to a recording server and reads from its reply. Row builds one XML row from default
  // attributes overridden per case, and Load wraps rows in a root element before TQuestions reads
  // them. The first fixture works offline. The exchange fixture logs in through the session
  // fixture, answers every other page with one configurable body, and inspects the last recorded
  // request.
  std::map<std::string, std::string> fields = {{"mine", "1"},
                                               {"questionid", "45"},
                                               {"accountid", "12"},
                                               {"login", "bob"},
                                               {"posteddate", "2026-12-01T10:20:30"},
                                               {"readdate", ""},
                                               {"answereddate", ""},
                                               {"status", "0"},
                                               {"gedcom_type", "0"},
                                               {"gedcom_gedcomid", "17"},
                                               {"gedcom_gedcomindividualid", "I12"},
                                               {"gedcom_individualfullname", "John Smith"}};
  // An override replaces a default with the same name, and an unknown name adds an attribute.
  // std::map keeps names sorted, so the row's attributes come out in alphabetical order, not
  // insertion order.
  for (const auto& [name, value] : changes) fields[name] = value;
  std::string row = "<row";
  // Values go between single quotes without escaping, so test values must not contain quotes or
  // ampersands.
  for (const auto& [name, value] : fields) row += " " + name + "='" + value + "'";
  return row + "/>";
}

class VeskQuestionsTest : public ::testing::Test {
 protected:
  void Load(const std::string& rows) {
    // load_string discards the previous document, so LoadFromXML sees only the rows passed to this
    // call.
    Document.load_string(("<saved>" + rows + "</saved>").c_str());
    Questions.LoadFromXML(Document.document_element());
  }
  // Dereferences the first item without checking, so callers assert the item count first.
  const TGedcomQuestion& First() const { return **Questions.Items.begin(); }

  TGedcoms Gedcoms;
  // Questions is built on Gedcoms, which gives a received request's subject the name of the file
  // whose id matches its gedcom id.
  TQuestions Questions{Gedcoms};
  pugi::xml_document Document;
};

TEST_F(VeskQuestionsTest, RowsBecomeRequestsWithStatusSubjectAndDates) {
  // Registers the user's file under id 17, which is Row's default gedcom_gedcomid, so received
  // rows can name it.
  Gedcoms.push_back(std::make_unique<TGedcom>("/home/ann/genealogy/smith.ged")).GedcomId = 17;
  const struct {
    const char* Name;
    std::map<std::string, std::string> Changes;
    bool Mine;
    const char* Subject;
    const char* Status;
  } cases[] = {
      {"made, ascendants", {}, true, "Ascendants of John Smith", "Waiting"},
      {"made, descendants, accepted",
       {{"gedcom_type", "1"}, {"status", "1"}},
       true,
       "Descendants of John Smith",
       "Accepted"},
      {"made, close family, refused",
       {{"gedcom_type", "2"}, {"status", "2"}},
       true,
       "Close family of John Smith",
       "Refused"},
      {"status 3", {{"status", "3"}}, true, "Ascendants of John Smith", "Unavailable"},
      {"status 5 is waiting", {{"status", "5"}}, true, "Ascendants of John Smith", "Waiting"},
      {"status not a number", {{"status", "x"}}, true, "Ascendants of John Smith", "Waiting"},
      {"received names the user's file",
       {{"mine", "0"}},
       false,
       "Ascendants of John Smith (smith.ged)",
       "Waiting"},
      {"received about a file the user no longer shares",
       {{"mine", "0"}, {"gedcom_gedcomid", "18"}},
       false,
       "Ascendants of John Smith (Unknown gedcom)",
       "Waiting"},
      {"received, unavailable data",
       {{"mine", "0"}, {"gedcom_gedcomid", ""}, {"gedcom_type", "2"}},
       false,
       "Unavailable data",
       "Waiting"},
      {"made, unavailable data", {{"gedcom_gedcomid", ""}}, true, "Unavailable data", "Waiting"},
      {"unknown kind", {{"gedcom_type", "7"}}, true, "John Smith", "Waiting"},
  };
  // gedcom_type 0, 1 and 2 choose the ascendants, descendants and close-family subjects, and an
  // unknown type leaves only the person's name. Status 1, 2 and 3 read as Accepted, Refused and
  // Unavailable, while 5 and a non-number read as Waiting. Only received rows append the file
  // name, and an empty gedcom id gives Unavailable data for both kinds.
  for (const auto& c : cases) {
    Load(Row(c.Changes));
    ASSERT_EQ(Questions.Items.size(), 1u) << c.Name;
    EXPECT_EQ(First().IsMine(), c.Mine) << c.Name;
    EXPECT_EQ(First().Subject, c.Subject) << c.Name;
    EXPECT_EQ(StatusText(First()), c.Status) << c.Name;
  }

  // A full row also fills the id, login, individual, gedcom id, type and both dates.
  Load(Row({{"answereddate", "2026-12-02T08:00:00"}}));
  EXPECT_EQ(First().QuestionId, 45);
  EXPECT_EQ(First().Login, "bob");
  EXPECT_EQ(First().IndividualId, "I12");
  EXPECT_EQ(First().SharedGedcomId, "17");
  EXPECT_EQ(First().RequestType, rtAscendants);
  EXPECT_EQ(First().PostedDate, kt::DateTime::FromFields(2026, 12, 1, 10, 20, 30));
  EXPECT_EQ(First().AnsweredDate, kt::DateTime::FromFields(2026, 12, 2, 8, 0, 0));
  // A posted date is kept only in the T-separated form with valid fields. A space separator, an
  // empty value, free text or month 13 each leave an empty DateTime and raise no error.
  for (const char* date : {"2026-12-01 10:20:30", "", "yesterday", "2026-13-40T10:20:30"}) {
    Load(Row({{"posteddate", date}}));
    EXPECT_EQ(First().PostedDate, kt::DateTime()) << date;
  }
}

TEST_F(VeskQuestionsTest, SavedRowsGiveObjectsBeforeAnyConnectionAndBadRowsStopTheBuild) {
  // FindMine and FindOther each look only at their own kind, so id 2, a received row, is found by
  // FindOther but not by FindMine.
  Load(Row({{"questionid", "1"}}) + Row({{"questionid", "2"}, {"mine", "0"}}));
  ASSERT_EQ(Questions.Items.size(), 2u);
  EXPECT_NE(Questions.FindMine(1), nullptr);
  EXPECT_NE(Questions.FindOther(2), nullptr);
  EXPECT_EQ(Questions.FindMine(2), nullptr);

  // Each of these rows holds a value that fails conversion: a mine flag of yes, a non-numeric id,
  // an empty type, or a non-numeric gedcom id on a received row.
  for (const auto& bad :
       {Row({{"mine", "yes"}}), Row({{"questionid", "x"}}), Row({{"gedcom_type", ""}}),
        Row({{"mine", "0"}, {"gedcom_gedcomid", "a"}})}) {
    // The bad row sits between two good ones. Loading keeps all three rows but builds objects only
    // up to the bad row and raises no error; Rebuild then throws EConvertError and still leaves
    // only the first object.
    Load(Row({{"questionid", "1"}}) + bad + Row());
    EXPECT_EQ(Questions.Items.size(), 1u) << "loading stops quietly at the bad row";
    EXPECT_THROW(Questions.Rebuild(), EConvertError) << bad;
    EXPECT_EQ(Questions.Items.size(), 1u) << "the objects built before the bad row stay";
    EXPECT_EQ(Questions.Count(), 3u) << "the rows themselves are kept";
  }

  // Saving writes one child per stored row with its attributes as read.
  pugi::xml_document saved;
  Load(Row());
  Questions.SaveToXML(saved.append_child("saved"));
  EXPECT_EQ(std::distance(saved.document_element().begin(), saved.document_element().end()), 1);
  EXPECT_STREQ(
      saved.document_element().first_child().attribute("gedcom_individualfullname").value(),
      "John Smith");
}

TEST_F(VeskQuestionsTest, WindowOrderAndActionsByStatus) {
  // Ids 1 and 2 are the user's: 1 is accepted with both dates, and 2 is waiting with no posted
  // date and the close-family type. Ids 3 and 4 are received: 3 is refused and 4 is waiting.
  Load(Row({{"questionid", "1"},
            {"login", "amy"},
            {"posteddate", "2026-12-02T00:00:00"},
            {"status", "1"},
            {"answereddate", "2026-12-03T00:00:00"}}) +
       Row({{"questionid", "2"}, {"login", "Bob"}, {"posteddate", ""}, {"gedcom_type", "2"}}) +
       Row({{"questionid", "3"}, {"mine", "0"}, {"status", "2"}}) +
       Row({{"questionid", "4"}, {"mine", "0"}}));
  const TGedcomQuestion& amy = *Questions.FindMine(1);
  const TGedcomQuestion& bob = *Questions.FindMine(2);
  const struct {
    int Column;
    int Sign;  // of CompareQuestions(amy, bob, column)
  } order[] = {
      {0, -1},  // "amy" before "Bob" without regard to case
      {1, -1},  // "Ascendants..." before "Close family..."
      {2, 1},   // bob has no posted date: it comes first
      {3, 1},   // likewise the answered date
      {4, -1},  // "Accepted" before "Waiting"
  };
  for (const auto& o : order) {
    // Only the sign of CompareQuestions is checked, so the result is reduced to -1, 0 or 1 first.
    const int sign = [](int v) { return (v > 0) - (v < 0); }(CompareQuestions(amy, bob, o.Column));
    EXPECT_EQ(sign, o.Sign) << o.Column;
    EXPECT_EQ(CompareQuestions(amy, amy, o.Column), 0) << o.Column;
  }

  // Each predicate is false for a null request. In the cases below, saving an answer needs an
  // accepted request, and a received request can be accepted or refused while waiting but not once
  // refused.
  EXPECT_FALSE(CanDeleteQuestion(nullptr));
  EXPECT_FALSE(CanSaveAnswer(nullptr));
  EXPECT_FALSE(CanAcceptOrRefuse(nullptr));
  EXPECT_TRUE(CanDeleteQuestion(Questions.FindMine(2)));
  EXPECT_TRUE(CanSaveAnswer(Questions.FindMine(1))) << "accepted";
  EXPECT_FALSE(CanSaveAnswer(Questions.FindMine(2))) << "waiting";
  EXPECT_FALSE(CanAcceptOrRefuse(Questions.FindOther(3))) << "refused";
  EXPECT_TRUE(CanAcceptOrRefuse(Questions.FindOther(4))) << "waiting";
}

class VeskQuestionExchangeTest : public VeskSessionTest {
 protected:
  // The handler is set before Connect so that the list page returns two rows, id 45 as the user's
  // and id 46 as received; each test then gets its own connected client.
  void SetUp() override {
    VeskSessionTest::SetUp();
    Answer("<questions><rows>" + Row() + Row({{"mine", "0"}, {"questionid", "46"}}) +
           "</rows></questions>");
    Factory->Connect();
    Client = Factory->CreateWebClient();
  }
  // The server answers every page but the login with `body`.
  void Answer(const std::string& body) {
    // The body is captured by value, so each Answer call replaces the whole handler; the connect
    // page always gets LoginReply.
    Server.SetHandler([body](const RecordedRequest& r) {
      return r.Target == page::Connect ? LoginReply("S=1") : RecordingServer::Reply(body);
    });
  }
  // Returns a copy of the newest recorded request and assumes at least one was made.
  RecordedRequest Last() const { return Server.Requests().back(); }

  TGedcoms Gedcoms;
  TQuestions Questions{Gedcoms};
  std::unique_ptr<TConnectedWebClient> Client;
};

TEST_F(VeskQuestionExchangeTest, RefreshReplacesTheListOnlyOnSuccess) {
  Questions.Refresh(*Client);
  EXPECT_EQ(Last().Target, "/question/getquestions.asp");
  EXPECT_EQ(Last().Body, "");
  ASSERT_EQ(Questions.Items.size(), 2u);

  // An error element, an empty questions element and a not_connected reply each throw. Neither the
  // built objects nor the stored rows change, so the previous list survives a failed refresh.
  for (const char* failing : {"<questions><error code='3'>down</error></questions>", "<questions/>",
                              "<not_connected/>"}) {
    Answer(failing);
    EXPECT_ANY_THROW(Questions.Refresh(*Client)) << failing;
    EXPECT_EQ(Questions.Items.size(), 2u) << failing;
    EXPECT_EQ(Questions.Count(), 2u) << failing;
  }
}

TEST_F(VeskQuestionExchangeTest, OperationsPostTheirDocumentsToTheirPages) {
  Questions.Refresh(*Client);
  const TMyGedcomQuestion& mine = *Questions.FindMine(45);
  const TOtherGedcomQuestion& other = *Questions.FindOther(46);
  // Delete and Refuse post a params document with the question id, and an empty question element
  // in reply counts as success.
  Answer("<question/>");
  mine.Delete(*Client);
  EXPECT_EQ(Last().Target, "/question/deletequestion.asp");
  EXPECT_EQ(Last().Body, "<params questionid='45'/>");
  other.Refuse(*Client);
  EXPECT_EQ(Last().Target, "/question/refusequestion.asp");
  EXPECT_EQ(Last().Body, "<params questionid='46'/>");
  // The string is built from the first 51 bytes of the literal, so the embedded NUL byte is kept
  // rather than ending the string; Answer must post those bytes unchanged.
  const std::string extract("<result questionid='46'><data><![CDATA[0 HEAD\r\n\xe9\0]]></data>",
                            51);
  other.Answer(*Client, extract);
  EXPECT_EQ(Last().Target, "/question/answergedcomquestion.asp");
  EXPECT_EQ(Last().Body, extract) << "the extract travels unchanged";

  // A response carrying error code 1003 raises EXMLResponseError from each of the three
  // operations.
  Answer("<response><error code='1003' vbcode='0'>No such request</error></response>");
  EXPECT_THROW(mine.Delete(*Client), EXMLResponseError);
  EXPECT_THROW(other.Refuse(*Client), EXMLResponseError);
  EXPECT_THROW(other.Answer(*Client, extract), EXMLResponseError);
}

TEST_F(VeskQuestionExchangeTest, GetAnswerReadsTheExtractOrSaysItCannot) {
  Questions.Refresh(*Client);
  const TMyGedcomQuestion& mine = *Questions.FindMine(45);
  // The reply declares ISO-8859-1 and holds non-ASCII bytes. The extract must come back byte for
  // byte, with each CR LF kept once and not doubled.
  Answer(
      "<?xml version='1.0' encoding='ISO-8859-1'?><answer><gedcomextract><![CDATA[0 HEAD\r\n"
      "1 NAME Ren\xe9 /\x80/\r\n0 TRLR\r\n]]></gedcomextract></answer>");
  const auto extract = mine.GetAnswer(*Client);
  EXPECT_EQ(Last().Target, "/question/getgedcomanswer.asp");
  EXPECT_EQ(Last().Body, "<params questionid='45'/>");
  EXPECT_EQ(extract->Text, "0 HEAD\r\n1 NAME Ren\xe9 /\x80/\r\n0 TRLR\r\n")
      << "the bytes come back as they were sent, CR LF once";

  // A "]]>" inside the answer reaches the client as two sections.
  Answer("<answer><gedcomextract><![CDATA[1 NOTE a]]]]><![CDATA[>b\n]]></gedcomextract></answer>");
  // The two CDATA sections are joined and the lone LF becomes CR LF, giving "1 NOTE a]]>b"
  // followed by CR LF.
  EXPECT_EQ(mine.GetAnswer(*Client)->Text, "1 NOTE a]]>b\r\n");

  // A missing element, an empty one, and plain text instead of CDATA each raise
  // EAnswerUnreadableError with a fixed message, while a server error code raises
  // EXMLResponseError.
  for (const char* unreadable : {"<answer/>", "<answer><gedcomextract/></answer>",
                                 "<answer><gedcomextract>0 HEAD</gedcomextract></answer>"}) {
    Answer(unreadable);
    try {
      mine.GetAnswer(*Client);
      ADD_FAILURE() << unreadable;
    } catch (const EAnswerUnreadableError& error) {
      EXPECT_STREQ(error.what(), "The answer could not be read from the server's reply");
    }
  }
  Answer("<response><error code='1004' vbcode='0'>This request has no answer</error></response>");
  EXPECT_THROW(mine.GetAnswer(*Client), EXMLResponseError);
}

TEST_F(VeskQuestionExchangeTest, AskerEscapesItsValuesAndTurnsCode1001IntoItsOwnError) {
  // Values are escaped into single-quoted attributes: the apostrophe, less-than sign, ampersand
  // and double quote become entities, while '>' stays literal. Parsing the document gives back the
  // original value.
  const struct {
    const char* Account;
    int Type;
    const char* Individual;
    const char* Document;
  } cases[] = {
      {"12", 0, "I5", "<params dstid='12' type='0' individualid='I5'/>"},
      {"12", 2, "O'Neil <1>", "<params dstid='12' type='2' individualid='O&apos;Neil &lt;1>'/>"},
      {"a&b\"", 1, "x", "<params dstid='a&amp;b&quot;' type='1' individualid='x'/>"},
  };
  Answer("<question questionid='77'/>");
  for (const auto& c : cases) {
    TGedcomQuestionAsker asker(c.Account, c.Type, c.Individual);
    EXPECT_EQ(asker.Document, c.Document);
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(asker.Document.c_str())) << "well-formed";
    EXPECT_STREQ(parsed.document_element().attribute("individualid").value(), c.Individual);
    // Ask returns the new id taken from the questionid attribute of the reply.
    EXPECT_EQ(asker.Ask(*Client), 77);
    EXPECT_EQ(Last().Target, "/question/askgedcomquestion.asp");
    EXPECT_EQ(Last().Body, c.Document);
  }

  TGedcomQuestionAsker asker("12", 0, "I5");
  // Code 1001 becomes ECantAskToSelfError carrying the server's message text. Code 1002 must not
  // match that catch and arrives as EXMLResponseError with its code.
  Answer("<response><error code='1001' vbcode='0'>Can't ask to self</error></response>");
  try {
    asker.Ask(*Client);
    FAIL();
  } catch (const ECantAskToSelfError& error) {
    EXPECT_STREQ(error.what(), "Can't ask to self");
  }
  Answer("<response><error code='1002' vbcode='0'>Not shared</error></response>");
  try {
    asker.Ask(*Client);
    FAIL();
  } catch (const ECantAskToSelfError&) {
    FAIL() << "only 1001 means asking oneself";
  } catch (const EXMLResponseError& error) {
    EXPECT_EQ(error.Code, 1002);
  }
}

}  // namespace
