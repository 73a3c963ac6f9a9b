// The wire form of the client's requests, the reading of replies and the
// envelope check, against a loopback server that records the raw bytes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <limits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/xmlparser.h"
#include "core/configuration/veskglobals.h"
#include "core/transport/webclient.h"
#include "core/transport/xmlresponse.h"
#include "recordingserver.h"

namespace {

const std::string Accept = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";

TEST(VeskWebClientWire, PostCarriesTheHeadersInOrderAndTheBodyUnchanged) {
  RecordingServer server;
  TWebClient client;
  client.SetBaseURL(server.Url() + "/");
  client.Agent = "Kintrail 0.2.1.0";
  client.Cookie = "A=1;B=2";
  const std::string body("<x>\0\xff</x>", 9);
  client.Post("/page.asp", body, true);

  EXPECT_EQ(client.BodyLength(), 9);
  ASSERT_EQ(server.RequestCount(), 1u);
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(server.Requests()[0].Raw, "POST /page.asp HTTP/1.0\r\n" + Accept +
                                          "Content-Type: application/x-www-form-urlencoded\r\n"
                                          "User-Agent: Kintrail 0.2.1.0\r\n"
                                          "Host: " +
                                          host +
                                          "\r\n"
                                          "Content-Length: 9\r\n"
                                          "Cookie: A=1;B=2\r\n\r\n" +
                                          body);
}

TEST(VeskWebClientWire, EmptyPostSendsAZeroContentLength) {
  RecordingServer server;
  TWebClient client;
  client.SetBaseURL(server.Url());
  client.Post("/question/getquestions.asp", "", true);
  const std::string raw = server.Requests().at(0).Raw;
  EXPECT_NE(raw.find("\r\nContent-Length: 0\r\n\r\n"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("Cookie:"), std::string::npos) << "no cookie header while Cookie is empty";
  EXPECT_EQ(client.BodyLength(), 0);
}

TEST(VeskWebClientWire, ProxyGetsTheFullAddressAndBasicAuthorization) {
  RecordingServer proxy;
  TWebClient client;
  client.SetBaseURL("kintrail.example");
  client.Agent = "Kintrail 0.2.1.0";
  client.Proxy = "127.0.0.1";
  client.ProxyPort = " " + std::to_string(proxy.Port());  // typed with a blank
  client.ProxyUsername = "proxyuser";
  client.ProxyPassword = "secret";
  client.Post("/ping.asp", "<ping login=\"ann\"/>", true);

  ASSERT_EQ(proxy.RequestCount(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Raw,
            "POST http://kintrail.example/ping.asp HTTP/1.0\r\n" + Accept +
                "Content-Type: application/x-www-form-urlencoded\r\n"
                "User-Agent: Kintrail 0.2.1.0\r\n"
                "Host: kintrail.example\r\n"
                "Content-Length: 19\r\n"
                "Proxy-Authorization: Basic cHJveHl1c2VyOnNlY3JldA==\r\n\r\n"
                "<ping login=\"ann\"/>");
}

TEST(VeskWebClientWire, ProxyWithItsOwnPortAndNoUserSendsNoAuthorization) {
  RecordingServer proxy;
  TWebClient client;
  client.SetBaseURL("http://kintrail.example");
  client.Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  client.ProxyPort = "1";  // ignored: the address carries the port
  client.Get("/disconnect.asp", true);
  const std::string raw = proxy.Requests().at(0).Raw;
  EXPECT_EQ(raw.rfind("GET http://kintrail.example/disconnect.asp HTTP/1.0\r\n", 0), 0u) << raw;
  EXPECT_EQ(raw.find("Proxy-Authorization"), std::string::npos);
  EXPECT_EQ(raw.find("Content-Length"), std::string::npos) << "GET has no body headers";
  EXPECT_EQ(raw.find("Content-Type"), std::string::npos);
}

TEST(VeskWebClientWire, SetBaseUrlRemovesOneTrailingSlash) {
  RecordingServer server;
  const struct {
    std::string Suffix, Stored, Target;
  } cases[] = {{"", "", "/ping.asp"}, {"/", "", "/ping.asp"}, {"//", "/", "//ping.asp"}};
  for (const auto& c : cases) {
    TWebClient client;
    client.SetBaseURL(server.Url() + c.Suffix);
    EXPECT_EQ(client.BaseURL(), server.Url() + c.Stored);
    client.Post("/ping.asp", "", true);
    EXPECT_EQ(server.Requests().back().Target, c.Target) << "suffix '" << c.Suffix << "'";
  }
}

TEST(VeskWebClientCookies, SetCookieHeadersAccumulateTheirNameValuePairs) {
  RecordingServer server([](const RecordedRequest&) {
    return RecordingServer::Reply(
        "<ok/>", 200, "OK",
        {"Set-Cookie: A=1; path=/", "Set-Cookie: B=2; path=/x", "Set-Cookie: C=3"});
  });
  TWebClient client;
  client.SetBaseURL(server.Url());
  client.Post("/p", "", true);
  EXPECT_EQ(client.Cookie, "A=1;B=2;C=3");
  client.Post("/p", "", true);  // the same cookies set again are appended again
  EXPECT_EQ(client.Cookie, "A=1;B=2;C=3;A=1;B=2;C=3");
  EXPECT_NE(server.Requests()[1].Raw.find("\r\nCookie: A=1;B=2;C=3\r\n"), std::string::npos);
}

TEST(VeskWebClientCopy, CopiesAddressCookieProxyAndParserOnly) {
  TXMLParser parser;
  TWebClient source;
  source.SetBaseURL("http://a.example/");
  source.Cookie = "S=1";
  source.Proxy = "p";
  source.ProxyPort = "8080";
  source.ProxyUsername = "u";
  source.ProxyPassword = "w";
  source.XMLParser = &parser;
  source.Agent = "Kintrail 9";
  const TWebClient copy(source);
  EXPECT_EQ(copy.BaseURL(), "http://a.example");
  EXPECT_EQ(copy.Cookie, "S=1");
  EXPECT_EQ(copy.Proxy + copy.ProxyPort + copy.ProxyUsername + copy.ProxyPassword, "p8080uw");
  EXPECT_EQ(copy.XMLParser, &parser);
  EXPECT_EQ(copy.Agent, "");
}

TEST(VeskWebClientEvents, PostRaisesTheSixEventsInExchangeOrder) {
  const std::string reply(5000, 'r');
  RecordingServer server([&](const RecordedRequest&) { return RecordingServer::Reply(reply); });
  TWebClient client;
  client.SetBaseURL(server.Url());
  std::vector<std::string> events;
  qint64 sent = 0, received = 0, announced = 0;
  QObject::connect(&client, &TWebClient::OnSendBegin, [&] { events.push_back("SendBegin"); });
  QObject::connect(&client, &TWebClient::OnSendData, [&](qint64 n) {
    if (events.back() != "SendData") events.push_back("SendData");
    sent += n;
  });
  QObject::connect(&client, &TWebClient::OnSendEnd, [&] { events.push_back("SendEnd"); });
  QObject::connect(&client, &TWebClient::OnDocBegin, [&](qint64 length) {
    events.push_back("DocBegin");
    announced = length;
  });
  QObject::connect(&client, &TWebClient::OnDocData, [&](qint64 n) {
    if (events.back() != "DocData") events.push_back("DocData");
    received += n;
  });
  QObject::connect(&client, &TWebClient::OnDocEnd, [&] { events.push_back("DocEnd"); });
  client.Post("/p", std::string(3000, 's'), true);

  EXPECT_EQ(events, (std::vector<std::string>{"SendBegin", "SendData", "SendEnd", "DocBegin",
                                              "DocData", "DocEnd"}));
  EXPECT_EQ(sent, 3000);
  EXPECT_EQ(announced, 5000);
  EXPECT_EQ(received, 5000);
  EXPECT_EQ(client.ReceivedDataToAnsiString(), reply);
  EXPECT_EQ(client.ReceivedDataToAnsiString(), "") << "a reply is read once";
}

TEST(VeskWebClientFailures, UnreachableServerRaisesASocketErrorBeforeAnythingIsSent) {
  int port = 0;
  {
    RecordingServer closed;  // a port that was just free
    port = closed.Port();
  }
  TWebClient client;
  client.SetBaseURL("http://127.0.0.1:" + std::to_string(port));
  bool sendBegan = false;
  QObject::connect(&client, &TWebClient::OnSendBegin, [&] { sendBegan = true; });
  EXPECT_THROW(client.Post("/p", "x", true), ESocketError);
  EXPECT_FALSE(sendBegan);
  EXPECT_FALSE(client.IsBusy());
}

TEST(VeskWebClientFailures, SecondRequestWhileOneRunsIsBusy) {
  RecordingServer server([](const RecordedRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return RecordingServer::Reply("<ok/>");
  });
  TWebClient client;
  client.SetBaseURL(server.Url());
  client.Post("/slow", "", false);
  EXPECT_TRUE(client.IsBusy());
  try {
    client.Post("/again", "", true);
    FAIL() << "no busy error";
  } catch (const EHttpBusyError& error) {
    EXPECT_STREQ(error.what(), "HTTP component is busy");
  }
  EXPECT_TRUE(WaitUntil([&] { return !client.IsBusy(); }));
  EXPECT_EQ(client.ReceivedDataToAnsiString(), "<ok/>") << "the asynchronous reply stays readable";
}

// A loopback server whose reply has no end: after the head it sends bytes
// until the client goes away.
class EndlessServer {
 public:
  explicit EndlessServer(std::string head) : Head_(std::move(head)) {
    Listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(Listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(Listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(Listener_, reinterpret_cast<sockaddr*>(&address), &length);
    Port_ = ntohs(address.sin_port);
    Thread_ = std::thread([this] { Serve(); });
  }
  ~EndlessServer() {
    ::shutdown(Listener_, SHUT_RDWR);
    ::close(Listener_);
    Thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port_); }
  int64_t Sent() const { return Sent_; }

 private:
  void Serve() {
    const int peer = ::accept(Listener_, nullptr, nullptr);
    if (peer < 0) return;
    char request[4096];
    [[maybe_unused]] const ssize_t got = ::recv(peer, request, sizeof request, 0);
    const std::string chunk(64 * 1024, 'x');
    bool open = ::send(peer, Head_.data(), Head_.size(), MSG_NOSIGNAL) > 0;
    while (open) {
      const ssize_t n = ::send(peer, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      open = n > 0;
      if (open) Sent_ += n;
    }
    ::close(peer);
  }

  std::string Head_;
  int Listener_ = -1;
  int Port_ = 0;
  std::atomic<int64_t> Sent_{0};
  std::thread Thread_;
};

TEST(VeskWebClientLimits, ReplyWithoutEndIsStoppedAtTheLimit) {
  struct Case {
    const char* Name;
    std::string Head;
  };
  const Case cases[] = {
      {"no length, sent without end", "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n"},
      {"a length beyond the limit", "HTTP/1.0 200 OK\r\nContent-Length: 2000000000\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EndlessServer server(c.Head);
    TWebClient client;
    client.SetBaseURL(server.Url());
    client.MaxReplyBytes = 4 << 20;
    try {
      client.Post("/endless.asp", "<x/>", true);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EReplyTooLargeError& error) {
      EXPECT_STREQ(error.what(), "The server's reply is larger than 4 MB; the transfer was stopped")
          << c.Name;
    }
    EXPECT_FALSE(client.IsBusy()) << c.Name;
    EXPECT_EQ(client.ReceivedDataToAnsiString(), "") << c.Name << ": nothing kept";
  }
  EXPECT_EQ(TWebClient::DefaultMaxReplyBytes, int64_t{256} << 20);
  EXPECT_EQ(TWebClient().MaxReplyBytes, TWebClient::DefaultMaxReplyBytes);
}

// A signal (or Quit) while a synchronous request waits on such a server ends
// the wait at once instead of when the reply is complete.
TEST(VeskWebClientLimits, EndingProgramStopsASynchronousTransfer) {
  EndlessServer server("HTTP/1.0 200 OK\r\n\r\n");
  TWebClient client;
  client.SetBaseURL(server.Url());
  // Loopback can pass the default reply limit before the timer fires: the
  // limit is not what this test is about.
  client.MaxReplyBytes = std::numeric_limits<int64_t>::max();
  QTimer::singleShot(300, [] { SetApplicationTerminating(true); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.Post("/endless.asp", "", true), ETransferCancelledError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_GT(server.Sent(), 0);
  EXPECT_FALSE(client.IsBusy());
  SetApplicationTerminating(false);
}

// One reply body (or whole raw reply) and what reading and checking it gives.
struct EnvelopeCase {
  const char* Name;
  std::string RawReply;
  std::function<void(TWebClient&)> Check;
};

TEST(VeskEnvelope, RepliesAndTheirChecks) {
  const auto readAndCheck = [](TWebClient& client) {
    const auto document = client.ReceivedDataToXMLDocument();
    TXMLResponse response(*document);
  };
  const EnvelopeCase cases[] = {
      {"error with code, vbcode and text",
       RecordingServer::Reply(
           "<reply><error code='12' vbcode='-3'>Bad &amp; wrong</error></reply>"),
       [&](TWebClient& client) {
         try {
           readAndCheck(client);
           FAIL();
         } catch (const EXMLResponseError& error) {
           EXPECT_EQ(error.Code, 12);
           EXPECT_EQ(error.ServerCode, -3);
           EXPECT_EQ(error.Description, "Bad & wrong");
           EXPECT_STREQ(error.what(), "Error : 12\nServer error : -3\nDescription : Bad & wrong");
         }
       }},
      {"error with code only", RecordingServer::Reply("<anything><error code='7'/></anything>"),
       [&](TWebClient& client) {
         try {
           readAndCheck(client);
           FAIL();
         } catch (const EXMLResponseError& error) {
           EXPECT_EQ(error.Code, 7);
           EXPECT_EQ(error.ServerCode, 0);
           EXPECT_EQ(error.Description, "");
           EXPECT_STREQ(error.what(), "Error : 7\nServer error : 0\nDescription : ");
         }
       }},
      {"error with codes that are not numbers",
       RecordingServer::Reply("<r><error code='x' vbcode=''>t</error></r>"),
       [&](TWebClient& client) {
         try {
           readAndCheck(client);
           FAIL();
         } catch (const EXMLResponseError& error) {
           EXPECT_EQ(error.Code, 0);
           EXPECT_EQ(error.ServerCode, 0);
         }
       }},
      {"grandchild error does not count",
       RecordingServer::Reply("<r><rows><error code='1'/></rows></r>"),
       [&](TWebClient& client) { EXPECT_NO_THROW(readAndCheck(client)); }},
      {"empty body", RecordingServer::Reply(""),
       [&](TWebClient& client) {
         try {
           client.ReceivedDataToXMLDocument();
           FAIL();
         } catch (const TWebClient::EInvalidXMLError& error) {
           EXPECT_STREQ(error.what(), "Invalid XML data received");
         }
       }},
      {"not XML", RecordingServer::Reply("<r><unclosed></r>"),
       [&](TWebClient& client) {
         EXPECT_THROW(client.ReceivedDataToXMLDocument(), EXMLParserError);
       }},
      {"ISO-8859-1 reply read as Windows-1252",
       RecordingServer::Reply("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9\x80</r>"),
       [&](TWebClient& client) {
         EXPECT_STREQ(client.ReceivedDataToXMLDocument()->document_element().child_value(),
                      "\xc3\xa9\xe2\x82\xac");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingServer server([&](const RecordedRequest&) { return c.RawReply; });
    TWebClient client;
    client.SetBaseURL(server.Url());
    client.Post("/p", "", true);
    c.Check(client);
  }
}

TEST(VeskEnvelope, DocumentWithoutRootIsEmpty) {
  pugi::xml_document empty;
  try {
    TXMLResponse response(empty);
    FAIL();
  } catch (const EXMLResponseEmptyDocument& error) {
    EXPECT_STREQ(error.what(), "Empty document received");
  }
}

TEST(VeskEnvelope, ErrorStatusRaisesAnHttpErrorWithTheReasonPhrase) {
  RecordingServer server([](const RecordedRequest&) {
    return RecordingServer::Reply("<r/>", 500, "Internal Server Error");
  });
  TWebClient client;
  client.SetBaseURL(server.Url());
  try {
    client.Post("/p", "", true);
    FAIL();
  } catch (const EHttpError& error) {
    EXPECT_EQ(error.StatusCode, 500);
    EXPECT_STREQ(error.what(), "Internal Server Error");
  }
}

}  // namespace
