/*
 * Holds the login session. Connect posts the version and the account to the connect page on a
 * dedicated SessionClient and copies the cookie it earned into the factory. ApplySettings then
 * stamps that cookie, with the server and proxy settings, onto each client the factory creates.
 * The keep-alive timer also serves as the connected flag: it starts only after a successful login
 * and stops first in Disconnect. OnConnect and OnDisconnect are called only while the application
 * is not terminating.
 */
#include "core/transport/webclientfactory.h"

#include "core/base/applicationstate.h"
#include "core/base/versinfo.h"
#include "core/transport/account.h"
#include "core/transport/exchange.h"
#include "core/transport/veskserver.h"
#include "core/transport/xmlresponse.h"
#include "kintrail/wire/errors.h"

namespace {
constexpr int KeepAlivePeriodMs = 30000;
}

TWebClientFactory::TWebClientFactory(TXMLParser* parser, TVersInfo* versInfo)
    : Parser(parser), VersInfo(versInfo) {
  KeepAliveTimer.setInterval(KeepAlivePeriodMs);
  connect(&KeepAliveTimer, &QTimer::timeout, this, &TWebClientFactory::KeepAliveTimerTimer);
}

TWebClientFactory::~TWebClientFactory() {
  // The program is ending: close the session without telling any window.
  OnConnect = nullptr;
  OnDisconnect = nullptr;
  if (IsConnected()) Disconnect();
}

std::string TWebClientFactory::UserAgent() const {
  // Without VersInfo the version part is empty, leaving only the prefix and its space.
  return "Kintrail " + (VersInfo ? VersInfo->VersionText() : std::string());
}

void TWebClientFactory::ApplySettings(TWebClient& client) const {
  client.SetBaseURL(Server);
  client.Cookie = Cookie;
  client.Proxy = Proxy;
  client.ProxyPort = ProxyPort;
  client.ProxyUsername = ProxyUsername;
  client.ProxyPassword = ProxyPassword;
  client.XMLParser = Parser;
  client.Agent = UserAgent();
}

void TWebClientFactory::Connect() {
  // Reconnecting closes the old session first, which also calls OnDisconnect.
  if (IsConnected()) Disconnect();
  static const TAccount noAccount;
  // Without an account an empty TAccount is saved into the document, so a login is still
  // attempted.
  const TAccount& account = Account ? *Account : noAccount;
  const std::string document =
      "<connect>" + VersInfo->VersionXML() + account.SaveToString() + "</connect>";

  SessionClient = std::make_unique<TWebClient>();
  ApplySettings(*SessionClient);
  SessionClient->Post(page::Connect, document, true);
  // Taken before the reply is checked, so even a refused login updates the factory's Cookie.
  Cookie = SessionClient->Cookie;

  // SessionClient is a plain web client: the login page knows no session
  // replies.
  std::unique_ptr<pugi::xml_document> reply;
  try {
    reply = CheckedReply(*SessionClient);
  } catch (const EXMLResponseError& error) {
    // The refused client is dropped and the timer is never started, so IsConnected stays false.
    SessionClient.reset();
    if (error.Code == kt::wire::error::kUpdateNeeded) throw EUpdateNeededError();
    throw ECouldNotConnectError();
  }
  // The first CDATA child of `news` becomes NewsURL; without one, NewsURL keeps its previous
  // value.
  const pugi::xml_node news = FindChild(reply->document_element(), "news");
  for (pugi::xml_node node = news.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_cdata) {
      NewsURL = node.value();
      break;
    }
  }
  KeepAliveTimer.start();
  if (OnConnect && !ApplicationTerminating()) OnConnect(this);
}

void TWebClientFactory::Disconnect() {
  KeepAliveTimer.stop();
  if (SessionClient) {
    // A ping still running would make the logout request busy: abandon it.
    SessionClient->Abort();
    try {
      // Asynchronous, so nothing reads the logout reply; the reset below passes the running
      // transfer to the driver through the client's destructor.
      SessionClient->Get(page::Disconnect, false);
    } catch (const std::exception&) {
      // The server cannot rely on the logout anyway; the session ends here.
    }
    SessionClient.reset();
  }
  if (OnDisconnect && !ApplicationTerminating()) OnDisconnect(this);
}

std::unique_ptr<TConnectedWebClient> TWebClientFactory::CreateWebClient() {
  if (!IsConnected()) throw ENotConnectedError();
  // The new client takes the factory as its session link; ApplySettings then copies in the server,
  // cookie, proxy and agent.
  auto client = std::make_unique<TConnectedWebClient>(*this);
  ApplySettings(*client);
  return client;
}

void TWebClientFactory::KeepAliveTimerTimer() {
  // A tick that finds the previous ping still running is skipped rather than stacking a second
  // request.
  if (!SessionClient || SessionClient->IsBusy()) return;
  const std::string login = Account ? Account->Login : std::string();
  try {
    // Asynchronous: the reply, and any error the server puts in it, is never read.
    SessionClient->Post(page::Ping, "<ping login=" + QuoteAttribute(login) + "/>", false);
  } catch (const std::exception&) {
    // Keep-alive failures are never reported.
  }
}
