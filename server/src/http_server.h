#pragma once
// HTTP/1.0 and 1.1 over TCP (Boost.Beast), carrying requests to the page
// handler: limits on headers, bodies, time and connections.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "page_handler.h"

namespace kt::server {

struct HttpLimits {
  size_t maxHeaderBytes = 16 * 1024;
  std::chrono::milliseconds readTimeout{10000};  // a whole header, or an idle keep-alive
  // A body must keep arriving at this rate on average once its grace time
  // has passed: readTimeout for a session's body, sessionlessBodyTime when
  // no session vouches for it.
  size_t minBodyBytesPerSecond = 16 * 1024;
  std::chrono::milliseconds sessionlessBodyTime{3000};
  // Bodies being received or handled, all connections together; a body that
  // would pass it is refused with 503 before it is read.
  size_t maxBufferedBytes = 256u * 1024 * 1024;
  size_t maxConnections = 512;
  // Network threads, 0 for one per processor: they only move bytes, and
  // more of them than processors only take turns with the workers.
  unsigned threads = 0;
  // Threads for the pages' work, 0 for one per processor (at least two),
  // and how many requests may wait for them before the next gets 503.
  // Logins and uploads have two threads each of their own at a lower
  // priority, with `maxSlowQueued` waiting each.
  unsigned workers = 0;
  size_t maxQueued = 1024;
  size_t maxSlowQueued = 64;
  // SO_REUSEPORT: several processes listen on one port and the kernel
  // spreads the connections between them.
  bool reusePort = false;
};

class HttpServer {
public:
  // Binds `address:port` (port 0 picks a free one); throws when it cannot.
  HttpServer(PageHandler& handler, const std::string& address, unsigned short port, HttpLimits limits);
  ~HttpServer();

  unsigned short Port() const;
  // Serves until SIGINT or SIGTERM (or Stop), then returns.
  void Run();
  void Stop();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kt::server
