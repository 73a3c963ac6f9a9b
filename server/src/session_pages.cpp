// Login, keep-alive and logout.
#include "credentials.h"
#include "pages.h"
#include "reply_writer.h"

namespace kt::server {

// Logs a client in. A missing client version, or one below the stored minimum setting, is refused
// with an update message. When that setting is absent or unparsable, kDefaultMinClient is used.
// After the password check, idle sessions are swept and a new session is stored. The reply gives
// the news URL and the account, and it sets the session cookie.
PageResponse ConnectPage(PageContext& context) {
  std::string error;
  const auto document = ParseConnectDocument(context.request.body, error);
  if (!document) return XmlError(errors::kMalformedRequest, error);
  const auto minimum = ParseClientVersion(context.storage.Setting(kMinClientSetting).value_or(""));
  if (!document->version || *document->version < minimum.value_or(kDefaultMinClient)) {
    return XmlError(errors::kUpdateNeeded, "You must update your installation to the latest version.");
  }
  const auto account = context.storage.FindAccountByLogin(document->login);
  if (!account) {
    // An unknown login still goes through a password verification and gets the same refusal text
    // as a wrong password.
    VerifyAgainstNothing(document->password);
    return XmlError(errors::kLoginRefused, "Wrong login or password");
  }
  if (!VerifyPassword(account->passwordHash, document->password)) {
    return XmlError(errors::kLoginRefused, "Wrong login or password");
  }
  context.storage.DeleteSessionsIdleSince(context.now - context.options.sessionTimeout);
  const std::string token = NewSessionToken();
  SessionRecord session;
  // Only the digest of the token is stored; the token itself leaves the server only in the cookie.
  session.tokenDigest = TokenDigest(token);
  session.accountId = account->id;
  session.clientVersion = *document->version;
  session.created = context.now;
  session.lastSeen = context.now;
  context.storage.CreateSession(session);

  ReplyWriter writer(doc::kConnect);
  writer.Open(doc::kNews).RawCData(DefaultNewsUrl(context)).Close(doc::kNews);
  const std::string accountId = std::to_string(account->id);
  writer.Empty(doc::kAccount, {{field::kAccountId, accountId}, {field::kLogin, account->login}});
  PageResponse response = XmlResponse(writer.Finish());
  response.headers.emplace_back("Set-Cookie",
                                std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly");
  return response;
}

PageResponse PingPage(PageContext&) { return XmlResponse(EmptyReply(doc::kPing)); }

PageResponse DisconnectPage(PageContext& context) {
  // Expects context.session to be set for this page.
  context.storage.DeleteSession(context.session->tokenDigest);
  return XmlResponse(EmptyReply(doc::kDisconnect));
}

}  // namespace kt::server
