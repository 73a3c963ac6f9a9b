/*
 * Maps each HTTP request to a response in two phases that share the storage, the options and the
 * clock. With only the header, AdmitAtOnce decides from sessions and settings kept in memory, and
 * returns nullopt when storage must be asked; Admit then does the lookup. Both go through
 * FindRoute and Admitted to answer at once (not connected, superseded, announced too large) or to
 * set how many body bytes to read. Once the body is in, Handle reuses the admitted session while
 * it is within its timeout, updates the session's last-seen time, and dispatches to a session
 * page, Connect, a web page or a not-found reply. Exceptions become an XML error or a plain 500,
 * depending on the path.
 */
#include "page_handler.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include "credentials.h"
#include "form_data.h"
#include "pages.h"
#include "reply_writer.h"
#include "kintrail/wire/pages.h"

namespace kt::server {

namespace page = wire::page;
namespace {

using PageFunction = PageResponse (*)(PageContext&);

// One routing entry. `upload` selects both the larger maxUpload body limit and Work::Upload.
struct XmlPage {
  const char* path;
  PageFunction function;
  bool upload;  // takes a large body
};

// Every XML page but the login page needs a session.
const XmlPage kSessionPages[] = {
    {page::Ping, PingPage, false},
    {page::Disconnect, DisconnectPage, false},
    {page::UploadList, UploadListPage, false},
    {page::UploadFile, UploadFilePage, true},
    {page::GetQuestions, GetQuestionsPage, false},
    {page::AskGedcomQuestion, AskQuestionPage, false},
    {page::DeleteQuestion, DeleteQuestionPage, false},
    {page::RefuseQuestion, RefuseQuestionPage, false},
    {page::AnswerGedcomQuestion, AnswerQuestionPage, true},
    {page::GetGedcomAnswer, GetAnswerPage, false},
    {page::SearchGenealogists, SearchGenealogistsPage, false},
    {page::WorldSearchIndividuals, WorldSearchIndividualsPage, false},
    {page::SearchLocations, SearchLocationsPage, false},
    {page::AdvancedSearchIndividuals, AdvancedSearchIndividualsPage, false},
};

// The path must already be canonical, because entries are compared exactly. Paths not in the
// table, such as Connect, Register and web pages, give nullptr and so are treated as sessionless.
const XmlPage* FindSessionPage(const std::string& path) {
  for (const XmlPage& page : kSessionPages) {
    if (path == page.path) return &page;
  }
  return nullptr;
}

// Paths compare without letter case, and a doubled slash (a base address
// ending in "/") counts as one. A request sent in the proxy form carries the
// whole address: its scheme and host are dropped.
std::string CanonicalPath(std::string path) {
  for (const char* scheme : {"http://", "https://"}) {
    if (path.rfind(scheme, 0) == 0) {
      const size_t slash = path.find('/', std::strlen(scheme));
      path = slash == std::string::npos ? "/" : path.substr(slash);
    }
  }
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    // For example, "//Web//Index.ASP" becomes "/web/index.asp". Only ASCII capitals are lowered,
    // and an empty path becomes "/".
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out.empty() ? "/" : out;
}

// Session cookie values, last first: after a second login the client sends
// its first cookie followed by the new one.
std::vector<std::string> SessionTokens(const std::string& cookieHeader) {
  std::vector<std::string> tokens;
  size_t start = 0;
  // For example, "a=1; KTSESSION=A; KTSESSION=B", with A and B each 64 characters, gives [B, A].
  // Values of any other length are ignored. Leading spaces of a pair and trailing spaces of a
  // value are trimmed.
  while (start < cookieHeader.size()) {
    size_t end = cookieHeader.find(';', start);
    if (end == std::string::npos) end = cookieHeader.size();
    std::string_view pair(cookieHeader.data() + start, end - start);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == kSessionCookie) {
      std::string_view value = pair.substr(eq + 1);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      if (value.size() == 64) tokens.emplace(tokens.begin(), value);
    }
    // When no ';' remains, `end` is the size, so `start` passes the end and the loop stops.
    start = end + 1;
  }
  return tokens;
}

// The default clock: wall-clock seconds since the epoch.
int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PageResponse XmlResponse(std::string body) {
  PageResponse response;
  response.body = std::move(body);
  return response;
}

PageResponse XmlError(int code, std::string_view description) {
  return XmlResponse(ErrorReply(code, description));
}

// An empty Clock is replaced by SystemNow, so clock_ can always be called.
PageHandler::PageHandler(Storage& storage, HandlerOptions options, Clock clock)
    : storage_(storage), options_(std::move(options)), clock_(clock ? std::move(clock) : SystemNow) {}

struct PageHandler::Route {
  std::string path, query;
  const XmlPage* sessionPage = nullptr;
};

PageHandler::Route PageHandler::FindRoute(const PageRequest& request) const {
  Route route;
  std::string rawPath;
  SplitTarget(request.target, rawPath, route.query);
  route.path = CanonicalPath(rawPath);
  route.sessionPage = FindSessionPage(route.path);
  return route;
}

// For example, with the default options a sessionless path (Connect, Register, any web page) gets
// 16 KiB, UploadFile 64 MiB, and Ping 64 KiB.
size_t PageHandler::BodyLimit(const std::string& target) const {
  std::string path, query;
  SplitTarget(target, path, query);
  const XmlPage* page = FindSessionPage(CanonicalPath(path));
  if (!page) return options_.maxSessionlessBody;
  return page->upload ? options_.maxUpload : options_.maxXmlRequest;
}

PageHandler::Work PageHandler::WorkOf(const std::string& target) const {
  std::string path, query;
  SplitTarget(target, path, query);
  path = CanonicalPath(path);
  // Connect and Register are not in the session table, so they are recognised by path before the
  // table lookup.
  if (path == page::Connect || path == page::Register) return Work::Login;
  const XmlPage* page = FindSessionPage(path);
  return page && page->upload ? Work::Upload : Work::Quick;
}

// Paths under /web/ get an HTTP 413 in plain text. XML pages keep status 200 and carry the limit
// in an error element.
PageResponse PageHandler::TooLarge(const std::string& target) const {
  std::string path, query;
  SplitTarget(target, path, query);
  if (CanonicalPath(path).rfind("/web/", 0) == 0) {
    PageResponse response;
    response.status = 413;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "Request too large\n";
    return response;
  }
  return XmlError(errors::kRequestTooLarge,
                  "The request is larger than " + std::to_string(BodyLimit(target)) + " bytes");
}

// Tokens are tried newest first. An expired session is deleted and the next token is tried. The
// first live one is returned even when superseded, with the flag telling the caller. A missing or
// unparsable minimum setting falls back to kDefaultMinClient.
std::optional<SessionRecord> PageHandler::LiveSession(const std::string& cookie, int64_t now, bool& superseded) {
  superseded = false;
  for (const std::string& token : SessionTokens(cookie)) {
    const std::string digest = TokenDigest(token);
    auto session = storage_.FindSession(digest);
    if (!session) continue;
    // With a 300-second timeout and lastSeen 1000, the session lives through now = 1300 and is
    // deleted at 1301.
    if (now - session->lastSeen > options_.sessionTimeout) {
      storage_.DeleteSession(digest);
      continue;
    }
    const auto minimum = ParseClientVersion(storage_.Setting(kMinClientSetting).value_or(""));
    superseded = session->clientVersion < minimum.value_or(kDefaultMinClient);
    return session;
  }
  return std::nullopt;
}

// Only the newest token is examined. Any case needing storage (a session not kept, a session to
// delete, the setting not kept) returns false and sends the caller to Admit. KeptSetting's outer
// empty means "not kept"; an inner empty means no setting, which is treated as the default.
bool PageHandler::KeptLiveSession(const std::string& cookie, int64_t now, std::optional<SessionRecord>& session,
                                  bool& superseded) {
  superseded = false;
  session.reset();
  for (const std::string& token : SessionTokens(cookie)) {
    auto kept = storage_.KeptSession(TokenDigest(token));
    // A token not kept may still name a session in the database, and an
    // expired one is deleted: both need storage.
    if (!kept || now - kept->lastSeen > options_.sessionTimeout) return false;
    const auto setting = storage_.KeptSetting(kMinClientSetting);
    if (!setting) return false;
    const auto minimum = ParseClientVersion(setting->value_or(""));
    superseded = kept->clientVersion < minimum.value_or(kDefaultMinClient);
    session = std::move(kept);
    return true;
  }
  // No session token at all is still a full answer: `session` stays empty, and Admitted replies
  // not_connected for session pages.
  return true;  // no session cookie at all
}

Admission PageHandler::Admitted(const PageRequest& request, std::optional<uint64_t> contentLength,
                                std::optional<SessionRecord> session, bool superseded, bool sessionPage) const {
  Admission admission;
  admission.bodyLimit = BodyLimit(request.target);
  // The session answers take precedence over the size check. Only session pages clear
  // `sessionless`, so every other page reads under its short limit.
  if (sessionPage) {
    admission.session = std::move(session);
    if (!admission.session) {
      admission.answer = XmlResponse("<not_connected/>");
    } else if (superseded) {
      admission.answer = XmlResponse("<superseded/>");
    }
    admission.sessionless = false;
  }
  // Without a Content-Length, nothing is refused here; the body is still capped by bodyLimit while
  // it is read.
  if (!admission.answer && contentLength && *contentLength > admission.bodyLimit) {
    admission.answer = TooLarge(request.target);
  }
  return admission;
}

Admission PageHandler::Admit(const PageRequest& request, std::optional<uint64_t> contentLength) {
  const Route route = FindRoute(request);
  std::optional<SessionRecord> session;
  bool superseded = false;
  try {
    // The storage lookup is made only for session pages. A failure is logged and answered with an
    // internal error, and the body limit is still set for the HTTP layer.
    if (route.sessionPage) session = LiveSession(request.cookie, clock_(), superseded);
  } catch (const std::exception& error) {
    std::cerr << "error: " << request.method << " " << route.path << ": " << error.what() << "\n";
    Admission failed;
    failed.bodyLimit = BodyLimit(request.target);
    failed.answer = XmlError(errors::kInternal, "Internal server error");
    return failed;
  }
  return Admitted(request, contentLength, std::move(session), superseded, route.sessionPage != nullptr);
}

std::optional<Admission> PageHandler::AdmitAtOnce(const PageRequest& request, std::optional<uint64_t> contentLength) {
  try {
    const Route route = FindRoute(request);
    std::optional<SessionRecord> session;
    bool superseded = false;
    // Any exception here also returns nullopt. Admit then repeats the decision with storage and
    // logs whatever fails.
    if (route.sessionPage && !KeptLiveSession(request.cookie, clock_(), session, superseded)) return std::nullopt;
    return Admitted(request, contentLength, std::move(session), superseded, route.sessionPage != nullptr);
  } catch (const std::exception&) {
    return std::nullopt;  // Admit tells, and logs
  }
}

// The order matters: the size check, then Connect (which has no session yet), then session pages,
// web pages, unknown .asp pages, and a plain 404.
PageResponse PageHandler::Handle(const PageRequest& request) {
  const Route route = FindRoute(request);
  PageContext context{storage_, options_, request, route.path, route.query, clock_(), std::nullopt};
  try {
    // The limit is checked again on the body actually received, whatever the HTTP layer read.
    if (request.body.size() > BodyLimit(request.target)) return TooLarge(request.target);
    if (context.path == page::Connect) return ConnectPage(context);
    if (const XmlPage* page = route.sessionPage) {
      bool superseded = false;
      // The session admitted with the header stands while it is still within
      // its time; a body that took long to arrive has it looked up again.
      if (request.admittedSession &&
          context.now - request.admittedSession->lastSeen <= options_.sessionTimeout) {
        context.session = request.admittedSession;
      } else {
        // `superseded` is set only by this fresh lookup; the admitted path relies on the check
        // already made in Admitted.
        context.session = LiveSession(request.cookie, context.now, superseded);
      }
      if (!context.session) return XmlResponse("<not_connected/>");
      if (superseded) return XmlResponse("<superseded/>");
      // Writing the time of every request would make each ping a write;
      // ten seconds of slack on a five-minute limit is plenty.
      if (context.now - context.session->lastSeen >= 10) {
        storage_.TouchSession(context.session->tokenDigest, context.now);
      }
      return page->function(context);
    }
    // An unknown ".asp" path outside /web/ is answered in the XML error form, since it is
    // addressed like a client page. Anything else gets a plain 404.
    if (auto web = WebPage(context)) return std::move(*web);
    if (context.path.size() > 4 && context.path.compare(context.path.size() - 4, 4, ".asp") == 0 &&
        context.path.rfind("/web/", 0) != 0) {
      return XmlError(errors::kUnknownPage, "No such page");
    }
    PageResponse notFound;
    notFound.status = 404;
    notFound.contentType = "text/plain; charset=utf-8";
    notFound.body = "Not found\n";
    return notFound;
  } catch (const std::exception& error) {
    std::cerr << "error: " << request.method << " " << context.path << ": " << error.what() << "\n";
    // Web pages and the root get a plain-text 500. All other paths get the XML internal-error
    // element with status 200.
    if (context.path.rfind("/web/", 0) == 0 || context.path == "/") {
      PageResponse failure;
      failure.status = 500;
      failure.contentType = "text/plain; charset=utf-8";
      failure.body = "Internal server error\n";
      return failure;
    }
    return XmlError(errors::kInternal, "Internal server error");
  }
}

// Uses the server's local time zone. The formatted text is 19 characters, well within the buffer.
std::string ServerDateTimeText(int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

// bornAfter is the current UTC year minus 100. CountPeople hides individuals born after it who
// have no death recorded.
PrivacyRule CurrentPrivacy(int64_t now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return PrivacyRule{utc.tm_year + 1900 - 100};
}

// On failure, `error` carries the parser's message as a malformed-request error, and the caller
// returns it when the result is nullopt.
std::optional<RequestDocument> ParseXmlBody(PageContext& context, PageResponse& error) {
  std::string message;
  auto document = RequestDocument::Parse(context.request.body, message);
  if (!document) error = XmlError(errors::kMalformedRequest, message);
  return document;
}

std::string DefaultNewsUrl(const PageContext& context) {
  if (!context.options.newsUrl.empty()) return context.options.newsUrl;
  // The Host header comes from the client: only a plain host[:port] is echoed.
  std::string host = context.request.host;
  const bool plain = !host.empty() && host.size() < 256 &&
                     host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") ==
                         std::string::npos;
  if (!plain) host = "127.0.0.1:8080";
  return "http://" + host + page::News;
}

}  // namespace kt::server
