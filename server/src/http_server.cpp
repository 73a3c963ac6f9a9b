#include "http_server.h"

#include <sys/socket.h>

#include <cerrno>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "worker_pool.h"

namespace kt::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::mutex gLogMutex;

void LogRequest(const std::string& method, const std::string& target, int status,
                std::chrono::steady_clock::duration elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  // Query strings stay out of the log: they may carry what people typed.
  const std::string path = target.substr(0, target.find('?'));
  std::lock_guard lock(gLogMutex);
  std::fprintf(stderr, "%s %s %d %.1fms\n", method.c_str(), path.c_str(), status, ms);
}

// Bytes of bodies held by all connections together, reserved before a body
// is read and given back once its request is handled.
class ByteBudget {
public:
  explicit ByteBudget(size_t cap) : cap_(cap) {}
  bool Take(size_t bytes) {
    size_t used = used_.load();
    do {
      if (bytes > cap_ || used > cap_ - bytes) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
  }
  void Give(size_t bytes) { used_ -= bytes; }

private:
  const size_t cap_;
  std::atomic<size_t> used_{0};
};

// Transfer-Encoding: only "chunked" is understood; anything else is refused.
bool TransferEncodingUnderstood(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return beast::iequals(value, "chunked");
}

// A header the parser refused as not HTTP (rather than a connection that
// ended or timed out): answered with 400 before closing.
bool IsMalformed(beast::error_code ec) {
  return ec.category() == beast::error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message &&
         ec != http::error::need_more && ec != http::error::need_buffer;
}

// Where the pages' work runs: short requests, and each long kind apart.
struct Workers {
  WorkerPool& quick;
  WorkerPool& logins;
  WorkerPool& uploads;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
  Connection(tcp::socket socket, PageHandler& handler, const HttpLimits& limits,
             std::atomic<size_t>& open, ByteBudget& budget, Workers workers)
      : stream_(std::move(socket)), handler_(handler), limits_(limits), open_(open), budget_(budget),
        workers_(workers) {}
  ~Connection() {
    ReleaseBody();
    --open_;
  }

  void Start() { ReadHeader(); }

private:
  void ReadHeader() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
    // The parser would refuse an announced length over its limit while
    // reading the header; the page's own limit is applied once it is known.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(limits_.readTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit) return SendPlain(431, "Request header too large\n");
    if (IsMalformed(ec)) return SendPlain(400, "Bad request\n");
    if (ec) return Close();  // timeout, end of stream
    started_ = std::chrono::steady_clock::now();
    auto& request = parser_->get();
    method_ = std::string(request.method_string());
    target_ = std::string(request.target());
    version_ = request.version();
    if (const auto te = request.find(http::field::transfer_encoding);
        te != request.end() && !TransferEncodingUnderstood(te->value())) {
      return SendPlain(400, "Unsupported Transfer-Encoding\n");
    }
    header_ = PageRequest{};
    header_.method = method_;
    header_.target = target_;
    header_.host = std::string(request[http::field::host]);
    for (const auto& field : request) {
      if (field.name() == http::field::cookie) {
        if (!header_.cookie.empty()) header_.cookie += "; ";
        header_.cookie += std::string(field.value());
      }
    }
    keepAlive_ = request.keep_alive();
    if (parser_->is_done()) return Dispatch();

    // A body follows: who may send it, and how much, is settled first: here
    // when the session is kept in memory, else on a worker (a lookup).
    std::optional<uint64_t> length;
    if (const auto announced = parser_->content_length()) length = *announced;
    if (auto admission = handler_.AdmitAtOnce(header_, length)) return OnAdmitted(*admission, length);
    auto self = shared_from_this();
    const bool posted = workers_.quick.TryPost([self, length] {
      auto admission = std::make_shared<Admission>(self->handler_.Admit(self->header_, length));
      asio::post(self->stream_.get_executor(), [self, admission, length] { self->OnAdmitted(*admission, length); });
    });
    if (!posted) SendEarly(Busy());
  }

  void OnAdmitted(Admission& admission, std::optional<uint64_t> length) {
    if (admission.answer) return SendEarly(std::move(*admission.answer));
    header_.admittedSession = std::move(admission.session);
    const size_t reserve = length ? static_cast<size_t>(*length) : admission.bodyLimit;
    if (!budget_.Take(reserve)) return SendEarly(Busy());
    reserved_ = reserve;
    parser_->body_limit(admission.bodyLimit);
    bodyStart_ = std::chrono::steady_clock::now();
    bodyGrace_ = admission.sessionless ? limits_.sessionlessBodyTime : limits_.readTimeout;
    bodyReceived_ = 0;
    ReadBody();
  }

  // The body's deadline moves with what has arrived: idle or crawling
  // senders are cut off, whatever length they announced.
  void ReadBody() {
    const auto allowed = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bodyReceived_) /
                                      static_cast<double>(limits_.minBodyBytesPerSecond)));
    stream_.expires_at(bodyStart_ + bodyGrace_ + allowed);
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t n) { self->OnBody(ec, n); });
  }

  void OnBody(beast::error_code ec, std::size_t n) {
    if (ec == http::error::body_limit) return SendEarly(handler_.TooLarge(target_));
    if (IsMalformed(ec)) return SendEarly(Plain(400, "Bad request\n"));
    if (ec) return Close();
    bodyReceived_ += n;
    if (!parser_->is_done()) return ReadBody();
    Dispatch();
  }

  // The page runs on a worker; its response comes back to this connection's
  // strand to be written.
  void Dispatch() {
    auto self = shared_from_this();
    const PageHandler::Work work = handler_.WorkOf(target_);
    WorkerPool& pool = work == PageHandler::Work::Login    ? workers_.logins
                       : work == PageHandler::Work::Upload ? workers_.uploads
                                                           : workers_.quick;
    const bool posted = pool.TryPost([self] {
      PageRequest page = std::move(self->header_);
      page.body = std::move(self->parser_->get().body());
      auto response = std::make_shared<PageResponse>(self->handler_.Handle(page));
      page = PageRequest{};
      asio::post(self->stream_.get_executor(), [self, response] {
        self->ReleaseBody();
        self->Send(std::move(*response), self->keepAlive_);
      });
    });
    if (!posted) {
      ReleaseBody();
      Send(Busy(), false);
    }
  }

  void ReleaseBody() {
    if (reserved_) budget_.Give(reserved_);
    reserved_ = 0;
  }

  static PageResponse Plain(int status, const std::string& body) {
    PageResponse page;
    page.status = status;
    page.contentType = "text/plain; charset=utf-8";
    page.body = body;
    return page;
  }

  static PageResponse Busy() { return Plain(503, "Server busy, try again later\n"); }

  void Send(PageResponse page, bool keepAlive, bool linger = false) {
    auto response = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(page.status), version_ ? version_ : 11);
    response->set(http::field::server, "Kintrail");
    response->set(http::field::content_type, page.contentType);
    response->set(http::field::cache_control, "no-store");
    for (const auto& [name, value] : page.headers) response->insert(name, value);
    response->body() = std::move(page.body);
    response->keep_alive(keepAlive);
    response->prepare_payload();
    LogRequest(method_.empty() ? "-" : method_, target_, page.status,
               std::chrono::steady_clock::now() - started_);
    stream_.expires_after(limits_.readTimeout + std::chrono::seconds(response->body().size() /
                                                                     limits_.minBodyBytesPerSecond));
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response, keepAlive, linger](beast::error_code ec, std::size_t) {
                        if (linger && !ec) return self->Linger();
                        if (ec || !keepAlive) return self->Close();
                        self->ReadHeader();
                      });
  }

  // An answer given before the body was read: the connection closes after
  // it, once what the peer is still sending has been read off for a moment
  // (closing with unread bytes would reset the connection and could lose
  // the answer on the way).
  void SendEarly(PageResponse page) {
    ReleaseBody();
    Send(std::move(page), false, true);
  }

  void Linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    lingerLeft_ = 256 * 1024;
    stream_.expires_after(std::chrono::seconds(1));
    DrainSome();
  }

  void DrainSome() {
    stream_.async_read_some(asio::buffer(drain_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec || n >= self->lingerLeft_) return self->Close();
                              self->lingerLeft_ -= n;
                              self->DrainSome();
                            });
  }

  void SendPlain(int status, const std::string& body) {
    started_ = std::chrono::steady_clock::now();
    Send(Plain(status, body), false, true);
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  PageHandler& handler_;
  const HttpLimits& limits_;
  std::atomic<size_t>& open_;
  ByteBudget& budget_;
  Workers workers_;
  std::optional<http::request_parser<http::string_body>> parser_;
  PageRequest header_;
  std::string method_, target_;
  unsigned version_ = 11;
  bool keepAlive_ = false;
  size_t reserved_ = 0;
  std::chrono::steady_clock::time_point bodyStart_;
  std::chrono::steady_clock::duration bodyGrace_{};
  uint64_t bodyReceived_ = 0;
  size_t lingerLeft_ = 0;
  std::array<char, 4096> drain_{};
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace

namespace {
unsigned OnePerProcessor(unsigned wanted, unsigned least) {
  return wanted ? wanted : std::max(least, std::thread::hardware_concurrency());
}
}  // namespace

struct HttpServer::Impl {
  Impl(PageHandler& h, HttpLimits l)
      : handler(h), limits(l), budget(l.maxBufferedBytes), networkThreads(OnePerProcessor(l.threads, 1)),
        io(static_cast<int>(networkThreads)), acceptor(io),
        signals(io, SIGINT, SIGTERM), acceptPause(io),
        quick(OnePerProcessor(l.workers, 2), l.maxQueued),
        logins(2, l.maxSlowQueued, 10), uploads(2, l.maxSlowQueued, 10) {}

  void Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
          ec == asio::error::no_memory || ec.value() == ENFILE) {
        // Out of file descriptors: retrying at once would spin. Pause while
        // connections close, then accept again.
        if (!acceptingPaused) std::fprintf(stderr, "warning: cannot accept (%s); pausing\n", ec.message().c_str());
        acceptingPaused = true;
        acceptPause.expires_after(std::chrono::milliseconds(100));
        acceptPause.async_wait([this](beast::error_code wait) {
          if (!wait) Accept();
        });
        return;
      }
      acceptingPaused = false;
      if (!ec) {
        if (open.load() >= limits.maxConnections) {
          // Over the cap: a short refusal, written without waiting, then closed.
          static const char refusal[] =
              "HTTP/1.0 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
          beast::error_code ignored;
          socket.non_blocking(true, ignored);
          socket.write_some(asio::buffer(refusal, sizeof refusal - 1), ignored);
          socket.close(ignored);
        } else {
          ++open;
          std::make_shared<Connection>(std::move(socket), handler, limits, open, budget, Workers{quick, logins, uploads})
              ->Start();
        }
      }
      Accept();
    });
  }

  PageHandler& handler;
  HttpLimits limits;
  // Connections left in the io context when it is destroyed count down and
  // give back their bytes: these outlive it.
  std::atomic<size_t> open{0};
  ByteBudget budget;
  unsigned networkThreads;
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer acceptPause;
  bool acceptingPaused = false;
  // After the io context: destroyed first, they finish their jobs while the
  // context can still take the replies.
  WorkerPool quick;
  WorkerPool logins;
  WorkerPool uploads;
};

HttpServer::HttpServer(PageHandler& handler, const std::string& address, unsigned short port,
                       HttpLimits limits)
    : impl_(std::make_unique<Impl>(handler, limits)) {
  const tcp::endpoint endpoint(asio::ip::make_address(address), port);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  if (limits.reusePort) {
    using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
    impl_->acceptor.set_option(ReusePort(true));
  }
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen(asio::socket_base::max_listen_connections);
}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::Port() const { return impl_->acceptor.local_endpoint().port(); }

void HttpServer::Run() {
  impl_->signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) Stop();
  });
  impl_->Accept();
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < impl_->networkThreads; ++i) threads.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (std::thread& t : threads) t.join();
}

void HttpServer::Stop() {
  asio::post(impl_->io, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->signals.cancel(ignored);
    impl_->acceptPause.cancel();
    // Requests being handled finish (their transactions commit); the
    // threads then leave the loop.
    impl_->io.stop();
  });
}

}  // namespace kt::server
