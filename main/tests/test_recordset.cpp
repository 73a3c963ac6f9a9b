// Record sets: fields, conversions, row format, and the web and paged
// exchanges; the document helpers every request builder uses.
#include <gtest/gtest.h>

#include "core/base/veskerrors.h"
#include "core/transport/veskserver.h"
#include "core/transport/xmlrecordset.h"
#include "core/transport/xmlresponse.h"
#include "sessionfixture.h"

namespace {

// Loads the text into the given document and returns its root element. The node lives inside that
// document, so the document must outlive it, and loading into the same document again (as the
// empty `<rows/>` does below) replaces what the node pointed at.
pugi::xml_node Rows(pugi::xml_document& document, const char* text) {
  document.load_string(text);
  return document.document_element();
}

TEST(VeskRecordset, FieldsConversionsAndRowFormat) {
  TXMLRecordset set;
  set.AddField("id");
  set.AddField("flag");
  pugi::xml_document document;
  // Three children: a row with an undeclared attribute, an element not named row, and an XML
  // comment. The count of 3 shows that the comment is not counted, while the `anything` element
  // becomes record 1 with no id.
  set.LoadFromXML(Rows(document,
                       "<rows><row id='7' flag='1' extra='x'/><anything flag='true'/>"
                       "<!-- comment --><row id='-2' flag='0'/></rows>"));
  ASSERT_EQ(set.Count(), 3u);
  // A record holds one value per declared field, here 2, so the attribute `extra` is dropped on
  // load.
  EXPECT_EQ(set.Record(0).size(), 2u) << "only the fields are kept";
  EXPECT_EQ(set.Record(0).FieldAsInteger("id"), 7);
  EXPECT_TRUE(set.Record(0).FieldAsBoolean("flag"));
  EXPECT_FALSE(set.Record(2).FieldAsBoolean("flag"));
  // Record 1 is the `anything` element, which has a flag but no id.
  EXPECT_EQ(set.Record(1).Field("id"), "") << "a missing attribute is the empty text";
  // The defaulting conversion turns the empty text of a missing attribute into the fallback
  // instead of throwing as the plain conversion does below.
  EXPECT_EQ(set.Record(1).FieldAsIntegerDef("id", 99), 99);
  EXPECT_THROW(set.Record(1).FieldAsInteger("id"), EConvertError);
  // Index 3 equals Count(), so it is one past the last record and throws.
  EXPECT_THROW(set.Record(3), std::out_of_range);

  // Only '1' and '0' are shown to convert; each of these four, including 'true' and the empty
  // text, throws with the value quoted in the message.
  for (const std::string value : {"true", "yes", "2", ""}) {
    TXMLRecordset one;
    one.AddField("flag");
    pugi::xml_document row;
    // The row is a direct child of the document, so LoadFromXML reads the children of whatever
    // node it is given; no `<rows>` wrapper is needed.
    row.append_child("row").append_attribute("flag") = value.c_str();
    one.LoadFromXML(row);
    try {
      one.Record(0).FieldAsBoolean("flag");
      ADD_FAILURE() << value;
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.what(), "Can't convert '" + value + "' to boolean");
    }
  }
  try {
    // Field lookup is case-sensitive: "ID" fails although "id" is declared.
    set.Record(0).Field("ID");
    FAIL();
  } catch (const EFieldNotFoundError& error) {
    EXPECT_STREQ(error.what(), "Field 'ID' not found");
  }

  pugi::xml_document saved;
  // SaveToXML appends one `row` element per record under the given node, with attributes in field
  // order, as the checks on the first child's name and first attribute show.
  set.SaveToXML(saved.append_child("saved"));
  TXMLRecordset copy;
  // The copy needs the same declared fields before loading, because LoadFromXML keeps only
  // attributes named by its fields.
  copy.Fields = set.Fields;
  copy.LoadFromXML(saved.document_element());
  ASSERT_EQ(copy.Count(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<const std::vector<std::string>&>(copy.Record(i)),
              static_cast<const std::vector<std::string>&>(set.Record(i)));
  EXPECT_STREQ(saved.document_element().first_child().name(), "row");
  EXPECT_STREQ(saved.document_element().first_child().first_attribute().name(), "id");

  // Loading replaces the records instead of appending to them: three records before, none after.
  set.LoadFromXML(Rows(document, "<rows/>"));
  EXPECT_EQ(set.Count(), 0u);
}

class VeskWebRecordsetTest : public VeskSessionTest {
 protected:
  // Installs a handler that answers the Connect page with a login reply and every other page with
  // `body`. Each call replaces the previous handler, which lets one test change the server's reply
  // between opens.
  void Reply(const std::string& body) {
    Server.SetHandler([body](const RecordedRequest& r) {
      return r.Target == page::Connect ? LoginReply("S=1") : RecordingServer::Reply(body);
    });
  }
};

TEST_F(VeskWebRecordsetTest, PagedOpenSendsGetrowsAndTakesTheServersNumbers) {
  Reply("<r><rows page='3' pagecount='9'><row a='x'/><row a='y'/></rows></r>");
  Factory->Connect();
  auto client = Factory->CreateWebClient();
  TXMLPagedWebRecordset set("/worldsearch/searchgenealogists.asp");
  set.AddField("a");
  set.CurrentPage = 4;
  set.Params = "<params surname=\"X\"/>";
  set.Open(*client);
  // The paged set wraps Params in a getrows element carrying the CurrentPage set before Open, 4
  // here.
  EXPECT_EQ(Server.Requests().back().Body, "<getrows page='4'><params surname=\"X\"/></getrows>");
  // After the reply, CurrentPage and PageCount are overwritten with the numbers the server gave
  // (page 3 of 9), not kept from the request.
  EXPECT_EQ(set.CurrentPage, 3u);
  EXPECT_EQ(set.PageCount, 9u);
  ASSERT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.Record(1).Field("a"), "y");

  // Each reply has an empty rows element, so each Open also leaves Count() at 0; a successful Open
  // replaces the two earlier records.
  const struct {
    const char* Body;
    uint32_t Page, Count;
  } numbers[] = {{"<r><rows/></r>", 1, 1},
                 {"<r><rows page='x' pagecount=''/></r>", 1, 1},
                 {"<r><rows page='0' pagecount='-1'/></r>", 0, 0xFFFFFFFFu}};
  for (const auto& n : numbers) {
    Reply(n.Body);
    set.Open(*client);
    EXPECT_EQ(set.CurrentPage, n.Page) << n.Body;
    EXPECT_EQ(set.PageCount, n.Count) << n.Body;
    EXPECT_EQ(set.Count(), 0u);
  }
}

TEST_F(VeskWebRecordsetTest, FailedOpensKeepOrClearAsTheirStepLeftThem) {
  Reply("<r><rows><row a='1'/></rows></r>");
  Factory->Connect();
  auto client = Factory->CreateWebClient();
  TXMLWebRecordset set("/question/getquestions.asp");
  set.AddField("a");
  set.Open(*client);
  // The plain web set posts Params unchanged as the whole body, with no getrows wrapper.
  EXPECT_EQ(Server.Requests().back().Body, "") << "Params is empty by default";
  ASSERT_EQ(set.Count(), 1u);

  Reply("<r><error code='5'>no</error></r>");
  // An error element in the reply throws before the records are touched, so the one record from
  // the earlier Open is still there.
  EXPECT_THROW(set.Open(*client), EXMLResponseError);
  EXPECT_EQ(set.Count(), 1u);
  Reply("<r><nothing/></r>");
  try {
    set.Open(*client);
    FAIL();
  } catch (const ERowsNotFoundError& error) {
    EXPECT_STREQ(error.what(), "The server's reply from /question/getquestions.asp holds no rows");
  }
  EXPECT_EQ(set.Count(), 1u) << "a reply without rows leaves the set as it was";
  // A reply whose root is `not_connected` is reported as its own exception type, separate from the
  // server's error replies.
  Reply("<not_connected/>");
  EXPECT_THROW(set.Open(*client), ENotConnectedError);
}

TEST(VeskDocuments, QuoteAttribute) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"R&D <team> \"x\"", "\"R&amp;D &lt;team> &quot;x&quot;\""},
      {"it's > ok", "\"it's > ok\""},
      {"", "\"\""},
      {"a\tb\nc\rd", "\"a&#9;b&#10;c&#13;d\""},
      {std::string("x\x01y\0z", 5), "\"xyz\""},
      {"Ren\xc3\xa9", "\"Ren\xc3\xa9\""},
      {"Ren\xe9\x80", "\"Ren&#233;&#8364;\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteAttribute(c.In), c.Out) << c.In;
  // Whatever the text, the document stays well-formed and reads back.
  pugi::xml_document document;
  // Seven bytes mixing characters that need escaping, a control byte and a byte that is invalid
  // UTF-8; the explicit length keeps every byte.
  const std::string text("<a\x02&\"\t\xff", 7);
  ASSERT_TRUE(document.load_string(("<p v=" + QuoteAttribute(text) + "/>").c_str()));
}

TEST(VeskDocuments, ServerDateTime) {
  // A default no parse below produces, so a returned default is easy to tell apart.
  const kt::DateTime def(-1.0);
  EXPECT_EQ(ServerDateTime("2026-12-11T14:05:09", def),
            kt::DateTime::FromFields(2026, 12, 11, 14, 5, 9));
  // Anything after the seconds is ignored, so the suffix gives the same time as the plain form.
  EXPECT_EQ(ServerDateTime("2026-12-11T14:05:09Z+02", def),
            kt::DateTime::FromFields(2026, 12, 11, 14, 5, 9));
  // A date without a time part and an empty text both return the default instead of throwing; only
  // a well-formed text with an out-of-range month or hour throws.
  EXPECT_EQ(ServerDateTime("2026-12-11", def), def);
  EXPECT_EQ(ServerDateTime("", def), def);
  EXPECT_THROW(ServerDateTime("2026-13-01T00:00:00", def), EConvertError);
  EXPECT_THROW(ServerDateTime("2026-01-01T25:00:00", def), EConvertError);
}

}  // namespace
