#pragma once
// Sessions and settings read from PostgreSQL, kept in this process so that
// most requests check their session without a round trip. The database
// stays the truth: triggers notify every process (LISTEN/NOTIFY) when a
// session is deleted or changed other than by its time of use, and when a
// setting changes. A thread of each process listens on a connection of its
// own, forgets what a notification names and acknowledges it; a process
// that ends a session or changes a setting waits for every listening
// process's acknowledgement before it answers, so the next request, through
// any process, sees the change. Without a listening connection (lost, or
// not yet made) nothing is kept.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "postgres_connection.h"
#include "storage.h"

namespace kt::server {

// The channel the schema's triggers notify on: the token digest of a
// session deleted or changed, "*" for all of them, "settings" for the
// settings. Listening threads acknowledge each on the second channel.
inline constexpr const char* kSessionChannel = "kintrail_sessions";
inline constexpr const char* kAckChannel = "kintrail_session_acks";
// The application name of the listening connections, by which a process
// finds the others.
inline constexpr const char* kListenerName = "kintrail-listener";

class PgSessionCache {
public:
  using Settings = std::vector<std::pair<std::string, std::string>>;

  explicit PgSessionCache(std::string conninfo);
  ~PgSessionCache();
  PgSessionCache(const PgSessionCache&) = delete;
  PgSessionCache& operator=(const PgSessionCache&) = delete;

  // A session kept here, when its time of use is recent (within a minute of
  // this machine's clock): an older one is read again, since other
  // processes may have used it since.
  std::optional<SessionRecord> Find(const std::string& digest);
  std::optional<Settings> FindSettings();

  // Taken before reading from the database, given back with what was read:
  // what a notification arriving in between may have changed is not kept.
  uint64_t Ticket();
  void Keep(uint64_t ticket, const SessionRecord& session);
  void KeepSettings(uint64_t ticket, Settings settings);
  void Touched(const std::string& digest, int64_t now);

  // A change this process makes that the triggers announce as `payload`:
  // `write` runs it (committed when it returns) and tells whether any
  // process may keep what it changed; then, on `c`, the listening processes
  // are found and their acknowledgements awaited, for at most two seconds
  // (a process that hangs is logged and not waited for).
  template <class Write>
  void Announced(const std::string& payload, PgConnection& c, Write write) {
    Expect(payload);
    bool kept = false;
    try {
      kept = write();
    } catch (...) {
      Unexpect(payload);
      throw;
    }
    if (kept) {
      Await(payload, c);
    } else {
      Unexpect(payload);
    }
  }
  // Whether a session last used at `lastSeen` may be kept by a process.
  static bool MayBeKept(int64_t lastSeen);

private:
  void Start();
  void Run();
  void Apply(const std::string& payload);
  void Expect(const std::string& payload);
  void Unexpect(const std::string& payload);
  void Await(const std::string& payload, PgConnection& c);

  std::string conninfo_;
  std::once_flag started_;
  std::atomic<bool> stop_{false};
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool listening_ = false;
  bool triedOnce_ = false;   // the thread's first attempt to listen is over
  uint64_t generation_ = 1;  // moves at every notification and loss
  std::unordered_map<std::string, SessionRecord> sessions_;
  std::optional<Settings> settings_;
  // Payloads awaited by this process, and the listening database server
  // processes that acknowledged each.
  std::map<std::string, int> expected_;
  std::map<std::string, std::set<int>> acks_;
};

}  // namespace kt::server
