#pragma once
// The server's request handling: one request in, one response out, over a
// storage interface. No sockets here; the HTTP layer only carries bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client_version.h"
#include "storage.h"
#include "kintrail/wire/errors.h"

namespace kt::server {

struct PageRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query, as on the request line
  std::string host;    // the Host header
  std::string cookie;  // every Cookie header, joined with "; "
  std::string body;
  // The live session found when the header was admitted (Admission::session),
  // carried to Handle so that a request looks its session up once.
  std::optional<SessionRecord> admittedSession;
};

struct PageResponse {
  int status = 200;
  std::string contentType = "text/xml; charset=ISO-8859-1";
  std::vector<std::pair<std::string, std::string>> headers;  // Set-Cookie, Location, ...
  std::string body;
};

struct HandlerOptions {
  int64_t pageSize = 50;
  std::string newsUrl;            // empty: this server's own news page
  int64_t sessionTimeout = 300;   // seconds without a request
  size_t maxXmlRequest = 64 * 1024;
  size_t maxUpload = 64 * 1024 * 1024;
  size_t maxSessionlessBody = 16 * 1024;  // login, registration: before anyone is known
  // What one account may store and send.
  size_t maxIndividuals = 1'000'000;  // in one summary
  size_t maxFieldBytes = 1024;        // each name, place and identifier of a summary
  int64_t maxFiles = 100;             // shared files of one account
  int64_t maxRequestsMade = 500;      // requests an account has made and not deleted
  int64_t maxRequestsReceived = 2000; // requests held for one addressee
  int64_t asksPerMinute = 30;
  size_t maxDecompressed = 512u * 1024 * 1024;
};

// The session cookie's name.
inline constexpr const char* kSessionCookie = "KTSESSION";
// The minimum client version, kept in storage so that it can be raised
// while the server runs.
inline constexpr const char* kMinClientSetting = "min_client";
inline constexpr ClientVersion kDefaultMinClient = (uint64_t{0} << 48) | (uint64_t{2} << 32) | (uint64_t{1} << 16);

// The codes of the error element, named once for the server and the client.
namespace errors = wire::error;

// What the HTTP layer does with a request whose header has arrived and whose
// body has not: answer at once (no session, superseded, announced too large)
// or read at most `bodyLimit` bytes.
struct Admission {
  std::optional<PageResponse> answer;
  size_t bodyLimit = 0;
  bool sessionless = true;  // no session vouches for the body: short limits
  std::optional<SessionRecord> session;  // the live session the cookie names
};

class PageHandler {
public:
  using Clock = std::function<int64_t()>;  // seconds since the epoch
  PageHandler(Storage& storage, HandlerOptions options, Clock clock = {});

  PageResponse Handle(const PageRequest& request);

  // Decided from the header alone (`request.body` is not looked at), before
  // any body byte is read: a page that needs a session gets its answer here
  // when the cookie names none, so nobody unknown has a body held in memory.
  Admission Admit(const PageRequest& request, std::optional<uint64_t> contentLength);
  // The same decision when it needs no wait on storage (no session needed,
  // or the session and settings kept in memory), so that the HTTP layer can
  // make it on its own thread; nullopt when a lookup is needed (Admit).
  std::optional<Admission> AdmitAtOnce(const PageRequest& request, std::optional<uint64_t> contentLength);

  // The most body bytes a page accepts: large only for the pages that take
  // files, and those need a session.
  size_t BodyLimit(const std::string& target) const;
  // What kind of work a page does: the long kinds (password hashing;
  // decompressing and storing a file) run apart from the short requests and
  // from each other, so that uploads never hold up logins, nor either of
  // them a ping.
  enum class Work { Quick, Login, Upload };
  Work WorkOf(const std::string& target) const;
  // The reply for a body that is over the limit or never arrived whole.
  PageResponse TooLarge(const std::string& target) const;

  const HandlerOptions& options() const { return options_; }

private:
  struct Route;
  Route FindRoute(const PageRequest& request) const;
  // The session the cookie names, still alive; nullopt otherwise. Sets
  // `superseded` when it is alive but its client version is refused.
  std::optional<SessionRecord> LiveSession(const std::string& cookie, int64_t now, bool& superseded);
  // LiveSession from what storage keeps in memory; false when that does
  // not tell (a session or setting not kept, an expired session to delete).
  bool KeptLiveSession(const std::string& cookie, int64_t now, std::optional<SessionRecord>& session,
                       bool& superseded);
  Admission Admitted(const PageRequest& request, std::optional<uint64_t> contentLength,
                     std::optional<SessionRecord> session, bool superseded, bool sessionPage) const;

  Storage& storage_;
  HandlerOptions options_;
  Clock clock_;
};

// What every page function is given.
struct PageContext {
  Storage& storage;
  const HandlerOptions& options;
  const PageRequest& request;
  std::string path;
  std::string query;
  int64_t now = 0;
  std::optional<SessionRecord> session;  // set for pages that need one
};

// The reply of an XML page.
PageResponse XmlResponse(std::string body);
PageResponse XmlError(int code, std::string_view description);

}  // namespace kt::server
