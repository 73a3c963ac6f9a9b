/*
 * Runs each HTTP exchange as a TTransfer handed to the shared TCurlDriver. Start builds a libcurl
 * easy handle whose callbacks (ReadBody, WriteBody, ReceiveHeader, ConnectionReady) fill that
 * transfer and queue TTransferEvents, which DeliverTransferEvent turns into Qt signals and cookie
 * updates. A synchronous request waits on the driver and then maps the outcome to exceptions. The
 * reply stays in the transfer until TakeReceived moves it out once. The client keeps only its
 * latest transfer, so a new request is refused while that one runs.
 */
#include "core/transport/webclient.h"

#include <strings.h>
#include <QByteArray>
#include <algorithm>
#include <cctype>

#include "core/base/applicationstate.h"
#include "core/base/veskerrors.h"
#include "core/base/xmlparser.h"
#include "core/transport/curldriver.h"

namespace {

constexpr const char* AcceptHeader =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
// Bounds only the connection setup; no total time limit is set, so a slow reply is cut off by the
// stall rule alone.
constexpr long ConnectTimeoutSeconds = 30;
// A reply that stalls this long is given up: a synchronous call never hangs forever.
constexpr long StallTimeoutSeconds = 120;
// Passed to TCurlDriver::Detach when a client is destroyed while its transfer still runs.
constexpr auto DetachedGrace = std::chrono::seconds(10);

std::string Trim(const std::string& text) {
  // Every byte at or below the space counts as blank, so tabs, CR, LF and other control bytes are
  // trimmed as well.
  const auto blank = [](unsigned char c) { return c <= ' '; };
  auto first = std::find_if_not(text.begin(), text.end(), blank);
  auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  // For an all-blank string `first` is end and `last` is begin, so the result is empty.
  return first < last ? std::string(first, last) : std::string();
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t length = std::char_traits<char>::length(prefix);
  // The size check comes first so that strncasecmp never reads past the end of `text`.
  return text.size() >= length && strncasecmp(text.data(), prefix, length) == 0;
}

// Host (and port when one is written) of `url`, for the Host header; the
// scheme in use comes back in `scheme`.
std::string HostOf(const std::string& url, std::string& scheme) {
  // Any parse failure leaves `host` empty, which Start turns into ESocketError; CURLU_GUESS_SCHEME
  // lets an address without a scheme parse, with libcurl choosing one.
  CURLU* handle = curl_url();
  std::string host;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      host = part;
      curl_free(part);
    }
    // libcurl reports a port only when the address writes one, so port 8080 written in the address
    // gives "host:8080" and no port gives "host".
    if (curl_url_get(handle, CURLUPART_PORT, &part, 0) == CURLUE_OK) {
      host += std::string(":") + part;
      curl_free(part);
    }
    // When libcurl reports no scheme, `scheme` keeps the default the caller put in it.
    if (curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
      scheme = part;
      curl_free(part);
    }
  }
  curl_url_cleanup(handle);
  return host;
}

// Whether a proxy setting such as "proxy.example:3128" carries its own port.
bool ProxyHasPort(const std::string& proxy) {
  // The scheme prefix is dropped first so that the colon in "://" is not taken for a port
  // separator.
  const size_t schemeEnd = proxy.find("://");
  const std::string hostPart = schemeEnd == std::string::npos ? proxy : proxy.substr(schemeEnd + 3);
  const size_t bracket = hostPart.rfind(']');
  const size_t colon = hostPart.rfind(':');
  // A colon counts only after the last ']', so the colons inside a bracketed IPv6 literal do not
  // look like a port.
  return colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
}

// libcurl read callback: copies at most size*count bytes of SendBuffer from SendOffset on and
// reports each slice. Returning 0 once everything is sent ends the upload.
size_t ReadBody(char* buffer, size_t size, size_t count, void* userData) {
  auto* transfer = static_cast<TTransfer*>(userData);
  const size_t wanted = size * count;
  const size_t left = transfer->SendBuffer.size() - transfer->SendOffset;
  const size_t n = std::min(wanted, left);
  std::copy_n(transfer->SendBuffer.data() + transfer->SendOffset, n, buffer);
  transfer->SendOffset += n;
  if (n > 0) transfer->Queue(TTransferEvent::SendData, static_cast<int64_t>(n));
  // SendEnded keeps SendEnd to one, since ConnectionReady or ReceiveHeader may already have queued
  // it.
  if (transfer->SendOffset == transfer->SendBuffer.size() && !transfer->SendEnded) {
    transfer->SendEnded = true;
    transfer->Queue(TTransferEvent::SendEnd);
  }
  return n;
}

// libcurl write callback: appends each body chunk to Received and queues its size as DocData.
size_t WriteBody(char* data, size_t size, size_t count, void* userData) {
  auto* transfer = static_cast<TTransfer*>(userData);
  const size_t n = size * count;
  // With the default limit of 256 << 20 bytes, a reply of exactly that size is kept; the chunk
  // that would go one byte past it is refused before it is stored.
  if (static_cast<int64_t>(transfer->Received.size() + n) > transfer->MaxReplyBytes) {
    // Checked before storing: the reply is dropped and curl ends the transfer.
    transfer->TooLarge = true;
    transfer->Received = std::string();
    // libcurl then fails the transfer with a write error; Start tests TooLarge before Result, so
    // the caller gets EReplyTooLargeError and not ESocketError.
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->Received.append(data, n);
  transfer->Queue(TTransferEvent::DocData, static_cast<int64_t>(n));
  return n;
}

// libcurl header callback, called once per header line, including the blank line that closes each
// header block.
size_t ReceiveHeader(char* data, size_t size, size_t count, void* userData) {
  auto* transfer = static_cast<TTransfer*>(userData);
  const size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // For "HTTP/1.1 404 Not Found", `first` is the space before 404 and `second` the one after it,
  // so the status is 404 and the reason is "Not Found". With no second space the reason is empty.
  if (StartsWithNoCase(line, "HTTP/")) {
    // A new header block (after a 1xx reply): start over.
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    int status = 0;
    TryParseInt(line.substr(first + 1, second == std::string::npos ? second : second - first - 1),
                status);
    transfer->StatusCode = status;
    transfer->ReasonPhrase = second == std::string::npos ? "" : line.substr(second + 1);
    // A length announced in an earlier 1xx block must not carry over into the final one.
    transfer->HeaderContentLength = -1;
  } else if (StartsWithNoCase(line, "Set-Cookie:")) {
    // 11 is the length of "Set-Cookie:". The value goes through the event queue, so the cookie is
    // added only when the event is delivered.
    transfer->Queue(TTransferEvent::SetCookie, 0, Trim(line.substr(11)));
  } else if (StartsWithNoCase(line, "Content-Length:")) {
    int length = -1;
    // 15 is the length of "Content-Length:"; a missing or unparsable number gives -1, meaning an
    // unknown length.
    transfer->HeaderContentLength = TryParseInt(Trim(line.substr(15)), length) ? length : -1;
    if (transfer->HeaderContentLength > transfer->MaxReplyBytes) {
      transfer->TooLarge = true;  // announced too large: not even started
      // A count other than `n` makes libcurl end the transfer before any body byte is received.
      return 0;
    }
  } else if (line.empty() && transfer->StatusCode >= 200 && !transfer->HeadersComplete) {
    // The server may answer before the upload has been reported complete; SendEnd is queued here
    // so that it still comes before DocBegin.
    if (transfer->IsPost && !transfer->SendEnded) {
      transfer->SendEnded = true;
      transfer->Queue(TTransferEvent::SendEnd);
    }
    transfer->HeadersComplete = true;
    // ContentLength is -1 when the final block announced no length.
    transfer->ContentLength = transfer->HeaderContentLength;
    transfer->Queue(TTransferEvent::DocBegin, transfer->ContentLength);
  }
  return n;
}

// Called once connected, just before the request goes out.
int ConnectionReady(void* userData, char*, char*, int, int) {
  // libcurl prerequest callback; SendBegun keeps SendBegin to one per transfer.
  auto* transfer = static_cast<TTransfer*>(userData);
  if (transfer->IsPost && !transfer->SendBegun) {
    transfer->SendBegun = true;
    transfer->Queue(TTransferEvent::SendBegin);
    // An empty body leaves ReadBody nothing to send, so the send phase opens and closes here.
    // SendEnded stops ReadBody from closing it a second time.
    if (transfer->SendBuffer.empty()) {
      transfer->SendEnded = true;
      transfer->Queue(TTransferEvent::SendEnd);
    }
  }
  return CURL_PREREQFUNC_OK;
}

}  // namespace

// `limit >> 20` gives whole megabytes, so the default reads as 256 MB and a limit under 1 MB reads
// as 0 MB.
EReplyTooLargeError::EReplyTooLargeError(int64_t limit)
    : EVeskError("The server's reply is larger than " + std::to_string(limit >> 20) +
                         " MB; the transfer was stopped") {}

// An empty reason phrase, for example with status 503, gives the message "HTTP error 503".
EHttpError::EHttpError(int statusCode, const std::string& reasonPhrase)
    : EConnectionError(reasonPhrase.empty() ? "HTTP error " + std::to_string(statusCode)
                                            : reasonPhrase),
      StatusCode(statusCode) {}

TWebClient::TWebClient(QObject* owner) : QObject(owner) {}

// Only settings are copied; the new client starts with no transfer, so it is idle even while
// `source` is busy.
TWebClient::TWebClient(const TWebClient& source, QObject* owner) : QObject(owner) {
  SetBaseURL(source.BaseURL_);
  MaxReplyBytes = source.MaxReplyBytes;
  Cookie = source.Cookie;
  Proxy = source.Proxy;
  ProxyPort = source.ProxyPort;
  ProxyUsername = source.ProxyUsername;
  ProxyPassword = source.ProxyPassword;
  XMLParser = source.XMLParser;
}

TWebClient::~TWebClient() {
  // A transfer still running is handed to the driver with DetachedGrace rather than ended here;
  // Transfer_'s reference goes when the client does.
  if (Transfer_ && !Transfer_->Done) TCurlDriver::Instance().Detach(Transfer_, DetachedGrace);
}

void TWebClient::SetBaseURL(const std::string& address) {
  BaseURL_ = address;
  // Only one slash is removed: "x//" becomes "x/". Start appends `path` as given, so any separator
  // has to come from `path`.
  if (!BaseURL_.empty() && BaseURL_.back() == '/') BaseURL_.pop_back();
}

bool TWebClient::IsBusy() const {
  return Transfer_ && !Transfer_->Done;
}

void TWebClient::Abort() {
  if (IsBusy()) TCurlDriver::Instance().Abort(*Transfer_);
}

int TWebClient::StatusCode() const {
  // 0 before the first request, and also while a transfer has not yet seen a status line.
  return Transfer_ ? static_cast<int>(Transfer_->StatusCode) : 0;
}

std::string TWebClient::ReasonPhrase() const {
  return Transfer_ ? Transfer_->ReasonPhrase : "";
}

void TWebClient::Post(const std::string& path, const std::string& body, bool synchronous) {
  Start(true, path, body, synchronous);
}

void TWebClient::Get(const std::string& path, bool synchronous) {
  Start(false, path, std::string(), synchronous);
}

void TWebClient::Start(bool isPost, const std::string& path, const std::string& body,
                       bool synchronous) {
  // Busy means that the latest transfer is not Done. A finished but unread reply does not block a
  // new request; it is replaced.
  if (IsBusy()) throw EHttpBusyError();
  // Set before anything below can throw, so even a Post that fails to start updates BodyLength.
  if (isPost) BodyLength_ = static_cast<int32_t>(body.size());

  auto transfer = std::make_shared<TTransfer>();
  transfer->Client = this;
  transfer->IsPost = isPost;
  // The limit is copied into the transfer, so changing MaxReplyBytes later does not affect a
  // request already running.
  transfer->MaxReplyBytes = MaxReplyBytes;
  if (isPost) transfer->SendBuffer = body;
  const std::string url = BaseURL_ + path;
  std::string scheme = "http";
  const std::string host = HostOf(url, scheme);
  // Raised before any libcurl handle exists, so nothing has to be released; the new transfer is
  // simply dropped.
  if (host.empty()) throw ESocketError("Invalid address: " + url);
  const bool secure = scheme == "https";

  CURL* easy = curl_easy_init();
  transfer->Easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  // Keeps libcurl from using signals, such as the alarm it can use for name-lookup timeouts.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // libcurl writes its detailed message into the transfer's ErrorBuffer, which is read after
  // WaitFor.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->ErrorBuffer);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
  // Together with the next option: less than 1 byte per second for StallTimeoutSeconds, that is
  // 120 s without data, makes libcurl abort with a timeout.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, StallTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  // Each callback gets the raw TTransfer pointer. Transfer_ keeps the transfer alive while the
  // client lives, and Detach keeps it alive after that.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReceiveHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, ConnectionReady);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, transfer.get());
  // The proxy's own CONNECT reply is kept out of ReceiveHeader, so its status line is never taken
  // for the server's.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // The custom headers below go only to the server and not into the proxy's CONNECT request, so
  // Host and Cookie stay inside the tunnel.
  curl_easy_setopt(easy, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
  if (isPost) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The size is given up front so that libcurl sends a sized body rather than a chunked one;
    // ReadBody supplies exactly that many bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(easy, CURLOPT_READDATA, transfer.get());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  // The proxy is only ever the configured one: an empty setting also keeps
  // libcurl away from the http_proxy environment variables.
  curl_easy_setopt(easy, CURLOPT_PROXY, Proxy.c_str());
  // Credentials count only with a proxy and a user name; an empty password is still sent.
  const bool proxyAuthorization = !Proxy.empty() && !ProxyUsername.empty();
  if (!Proxy.empty()) {
    // An empty no-proxy list means no host bypasses the proxy, overriding any no_proxy environment
    // setting.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (!ProxyHasPort(Proxy)) {
      int port = 0;
      // A blank, non-numeric or out-of-range port, such as "0" or "70000", falls back to 80.
      if (!TryParseInt(Trim(ProxyPort), port) || port <= 0 || port > 65535) port = 80;
      curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(port));
    }
    if (proxyAuthorization && secure) {
      // Through a tunnel the proxy reads only the CONNECT request; the
      // credentials must not travel on to the server.
      curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, ProxyUsername.c_str());
      curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, ProxyPassword.c_str());
      curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
  }

  // The headers in their designed order; libcurl's own versions of these are
  // replaced, and the ones it would add beside them are suppressed.
  curl_slist*& headers = transfer->Headers;
  // libcurl writes a custom Host header first of all; an empty "Host:" ahead
  // of the list removes its own, and ours then goes out in its place below.
  headers = curl_slist_append(headers, "Host:");
  headers = curl_slist_append(headers, AcceptHeader);
  if (isPost)
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, ("User-Agent: " + Agent).c_str());
  // The host comes from HostOf and so includes a written port, as the Host header requires.
  headers = curl_slist_append(headers, ("Host: " + host).c_str());
  if (isPost)
    headers =
        curl_slist_append(headers, ("Content-Length: " + std::to_string(body.size())).c_str());
  // Over plain HTTP the proxy reads every request, so the credentials go in a Basic header built
  // here from "user:password" in Base64.
  if (proxyAuthorization && !secure) {
    const QByteArray credentials =
        QByteArray::fromStdString(ProxyUsername + ":" + ProxyPassword).toBase64();
    headers = curl_slist_append(
        headers, ("Proxy-Authorization: Basic " + credentials.toStdString()).c_str());
  }
  // Cookie holds every pair gathered so far by CookieEventHandler, joined by ';'.
  if (!Cookie.empty()) headers = curl_slist_append(headers, ("Cookie: " + Cookie).c_str());
  // A header name with no value removes libcurl's own header: "Expect:" stops it from waiting for
  // a 100 Continue before the body, and "Proxy-Connection:" drops the one it may add for a proxy.
  headers = curl_slist_append(headers, "Expect:");
  headers = curl_slist_append(headers, "Proxy-Connection:");
  // The list is kept in the transfer because libcurl reads it for as long as the transfer runs.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  Transfer_ = transfer;  // the previous exchange's buffers go with its transfer
  TCurlDriver::Instance().Start(transfer);
  // An asynchronous request returns here: the outcome stays in the transfer and no error is
  // raised.
  if (!synchronous) return;

  TCurlDriver::Instance().WaitFor(transfer);
  // The body is not needed once the exchange is over, so its memory is released now and not when
  // the next request starts.
  transfer->SendBuffer.clear();
  // Checked first: stopping for size also leaves a libcurl error in Result, which would otherwise
  // come out as ESocketError.
  if (transfer->TooLarge) throw EReplyTooLargeError(MaxReplyBytes);
  // Any other transfer with this result code falls through to ESocketError below.
  if (transfer->Result == CURLE_ABORTED_BY_CALLBACK && ApplicationTerminating())
    throw ETransferCancelledError();
  if (transfer->Result != CURLE_OK) {
    // The specific message libcurl wrote if there is one, else the generic text for the result
    // code.
    const std::string detail =
        transfer->ErrorBuffer[0] ? transfer->ErrorBuffer : curl_easy_strerror(transfer->Result);
    throw ESocketError(detail);
  }
  // Reached only after a completed exchange: 4xx and 5xx raise EHttpError, while other statuses,
  // 3xx included, are left for the caller to read since redirects are not followed.
  if (transfer->StatusCode >= 400)
    throw EHttpError(static_cast<int>(transfer->StatusCode), transfer->ReasonPhrase);
}

std::string TWebClient::TakeReceived() {
  // Empty while nothing has finished. std::exchange leaves Received empty, so a second read also
  // gets an empty string.
  if (!Transfer_ || !Transfer_->Done) return {};
  return std::exchange(Transfer_->Received, std::string());
}

std::unique_ptr<pugi::xml_document> TWebClient::ReceivedDataToXMLDocument() {
  const std::string data = TakeReceived();
  // Without a configured XMLParser, a default TXMLParser is used for this one call.
  TXMLParser fallback;
  const TXMLParser& parser = XMLParser ? *XMLParser : fallback;
  auto document = parser.Parse(data);
  // Only the presence of a root element is tested here; the envelope is left to CheckReply.
  if (!document->document_element()) throw EInvalidXMLError();
  return document;
}

std::string TWebClient::ReceivedDataToAnsiString() {
  return TakeReceived();
}

void TWebClient::CookieEventHandler(const std::string& value) {
  // Anything after the first ';' is dropped: "a=1; Path=/" adds "a=1". A name that is set again is
  // appended once more, so two headers for `a` leave "a=1;a=2".
  const std::string pair = value.substr(0, value.find(';'));
  if (!Cookie.empty()) Cookie += ";";
  Cookie += pair;
}

void TWebClient::DeliverTransferEvent(const TTransferEvent& event) {
  // Maps each queued event to its signal; SetCookie is the one kind handled inside the client
  // instead.
  switch (event.EventKind) {
    case TTransferEvent::SendBegin:
      emit OnSendBegin();
      break;
    case TTransferEvent::SendData:
      emit OnSendData(event.Value);
      break;
    case TTransferEvent::SendEnd:
      emit OnSendEnd();
      break;
    case TTransferEvent::DocBegin:
      emit OnDocBegin(event.Value);
      break;
    case TTransferEvent::DocData:
      emit OnDocData(event.Value);
      break;
    case TTransferEvent::DocEnd:
      emit OnDocEnd();
      break;
    case TTransferEvent::SetCookie:
      CookieEventHandler(event.Text);
      break;
  }
}
