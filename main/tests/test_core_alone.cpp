// The core library on its own: linked with nothing but vesk_core and the
// loopback test server, as vesk-cli is. The exchange every feature uses and
// the one failure family it raises.
#if __has_include(<QGuiApplication>) || __has_include(<QWidget>)
#error "vesk_core hands Qt Gui or Qt Widgets on to its users; the core is Qt Core only"
#endif

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/base/veskerrors.h"
#include "core/base/xmlparser.h"
#include "core/transport/exchange.h"
#include "core/transport/webclient.h"
#include "core/transport/xmlresponse.h"
#include "recordingserver.h"

namespace {

struct Outcome {
  bool Raised = false;
  // Raised only for a connection failure; an error from the server sets Raised alone.
  bool Connection = false;  // an EConnectionError: a run over several entries stops
  int32_t Code = 0;         // the server's code the failure carries
  std::string Message;
};

// Posts the body through Exchange; on success Message holds the reply's root element name, on
// failure the exception's code and text, with EConnectionError caught first so it is told apart
// from other EVeskError failures.
Outcome Post(TWebClient& client, const std::string& body) {
  Outcome outcome;
  try {
    const auto reply = Exchange(client, "/page.asp", body);
    outcome.Message = reply->document_element().name();
  } catch (const EConnectionError& error) {
    outcome = {true, true, error.Code, error.what()};
  } catch (const EVeskError& error) {
    outcome = {true, false, error.Code, error.what()};
  }
  return outcome;
}

}  // namespace

TEST(CoreAloneTest, TheExchangePostsTheBytesAndRaisesOneFamilyWithTheServersCode) {
  std::string reply;
  int status = 200;
  // The handler reads reply and status by reference, so each case changes what the server answers.
  RecordingServer server([&](const RecordedRequest&) { return RecordingServer::Reply(reply, status); });
  TXMLParser parser;
  TWebClient client;
  client.SetBaseURL(server.Url());
  client.XMLParser = &parser;

  struct Case {
    std::string reply;
    int status;
    Outcome expected;
  };
  // A good document, an error with a code, one without, text that is not XML, and HTTP 500; only
  // the last counts as a connection failure.
  const Case cases[] = {
      {"<gedcom gedcomid='7'/>", 200, {false, false, 0, "gedcom"}},
      {"<response><error code='1001' vbcode='5'>Can't ask to self</error></response>", 200,
       {true, false, 1001, "Error : 1001\nServer error : 5\nDescription : Can't ask to self"}},
      {"<response><error>no code</error></response>", 200, {true, false, 0, "Description : no code"}},
      {"not a document", 200, {true, false, 0, "Invalid XML data received"}},
      {"", 500, {true, true, 0, ""}},
  };
  // The length, 35, is given so the zero byte and everything after it stay in the body.
  const std::string body("<gedcoms>\0<gedcom id='1'/></gedcoms>", 35);
  for (const Case& c : cases) {
    reply = c.reply;
    status = c.status;
    const Outcome got = Post(client, body);
    EXPECT_EQ(got.Raised, c.expected.Raised) << c.reply;
    EXPECT_EQ(got.Connection, c.expected.Connection) << c.reply;
    EXPECT_EQ(got.Code, c.expected.Code) << c.reply;
    // The expected message need only be part of the actual one; an empty one always matches.
    EXPECT_NE(got.Message.find(c.expected.Message), std::string::npos) << got.Message;
  }
  for (const RecordedRequest& request : server.Requests())
    EXPECT_EQ(request.Body, body) << "sent as it is, zero byte included";

  // A server that is gone: the connection's failure, which ends a run.
  std::string address = server.Url();
  {
    // This server is destroyed at the end of the block, leaving an address where nothing listens.
    RecordingServer gone([](const RecordedRequest&) { return RecordingServer::Reply(""); });
    address = gone.Url();
  }
  client.SetBaseURL(address);
  const Outcome refused = Post(client, body);
  EXPECT_TRUE(refused.Raised);
  EXPECT_TRUE(refused.Connection) << refused.Message;
}

TEST(CoreAloneTest, TheEnvelopeCheckAloneRefusesAnEmptyDocument) {
  // A default-constructed document has no root element, which CheckReply refuses.
  const pugi::xml_document empty;
  EXPECT_THROW(CheckReply(empty), EXMLResponseEmptyDocument);
  pugi::xml_document fine;
  fine.load_string("<rows/>");
  EXPECT_NO_THROW(CheckReply(fine));
}
