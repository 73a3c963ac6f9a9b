/*
 * Keeps sessions and settings in memory, guarded by a background thread that listens on its own
 * connection. Each notification erases what it names, bumps a generation counter and is
 * acknowledged back on the acknowledgement channel. Readers take a Ticket before reading the
 * database and Keep the result only if the generation has not moved since. Writers call Expect,
 * make the change, then Await acknowledgements from the listener processes found in
 * pg_stat_activity, then Unexpect. Losing the connection clears everything, and nothing is kept
 * until the thread listens again.
 */
#include "postgres_session_cache.h"

#include <poll.h>

#include <iostream>

namespace kt::server {
namespace {

// Sessions kept at most; past it the cache starts again empty.
constexpr size_t kMaxSessions = 100'000;
// A kept session whose time of use is older than this is read again.
constexpr int64_t kFreshSeconds = 60;
// How long a change waits for the other processes' acknowledgements.
constexpr auto kAckWait = std::chrono::seconds(2);

// Whole seconds since the epoch, the unit in which lastSeen is compared.
int64_t WallNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PgSessionCache::PgSessionCache(std::string conninfo) : conninfo_(std::move(conninfo)) {}

// Run checks stop_ after each 200 ms poll or 100 ms sleep, so the join waits about that long at
// most.
PgSessionCache::~PgSessionCache() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PgSessionCache::Start() {
  // The thread starts at the first lookup, and only once even when several threads call this
  // together.
  std::call_once(started_, [this] { thread_ = std::thread([this] { Run(); }); });
}

void PgSessionCache::Run() {
  std::unique_ptr<PgConnection> listener;
  bool warned = false;
  // Bumping the generation makes Keep refuse every ticket taken before the loss. Setting
  // triedOnce_ releases Expect from its wait.
  auto lost = [this] {
    std::lock_guard lock(mutex_);
    listening_ = false;
    triedOnce_ = true;
    sessions_.clear();
    settings_.reset();
    ++generation_;
    changed_.notify_all();
  };
  while (!stop_) {
    if (!listener) {
      try {
        listener = std::make_unique<PgConnection>(conninfo_);
        // The application name lets Await find this connection's backend pid in pg_stat_activity.
        listener->Execute(std::string("SET application_name = '") + kListenerName + "'; LISTEN " + kSessionChannel +
                          "; LISTEN " + kAckChannel);
        // Whatever changed while nobody listened is unknown: start empty.
        std::lock_guard lock(mutex_);
        sessions_.clear();
        settings_.reset();
        ++generation_;
        listening_ = true;
        triedOnce_ = true;
        changed_.notify_all();
        warned = false;
      } catch (const std::exception& error) {
        listener.reset();
        lost();
        if (!warned) std::cerr << "warning: sessions are read from the database at every request: " << error.what() << "\n";
        warned = true;
        // Retries after about one second, sleeping in slices so that stop_ is seen quickly.
        for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
    }
    pollfd wait{listener->Socket(), POLLIN, 0};
    // The result is ignored: Notifications reads whatever arrived, and on a timeout the loop just
    // rechecks stop_.
    poll(&wait, 1, 200);
    try {
      // What arrived together is acknowledged in one statement.
      std::string applied;
      for (const auto& n : listener->Notifications()) {
        if (n.channel == kAckChannel) {
          std::lock_guard lock(mutex_);
          // Only acknowledgements for payloads this process awaits are recorded, so acks_ does not
          // fill with other processes' changes.
          if (expected_.count(n.payload)) {
            acks_[n.payload].insert(n.senderPid);
            changed_.notify_all();
          }
          continue;
        }
        Apply(n.payload);
        // Builds an array literal with quotes and backslashes escaped. For example, payloads ab
        // and * give {"ab","*"}.
        applied += applied.empty() ? "{\"" : ",\"";
        for (char ch : n.payload) {
          if (ch == '"' || ch == '\\') applied += '\\';
          applied += ch;
        }
        applied += '"';
      }
      if (!applied.empty()) {
        PgParams p;
        // Sends one notification per array element. Its sender pid is this listener's backend pid,
        // which is the pid the other processes' Await looks for.
        listener->Query("SELECT pg_notify(" + p.Add(kAckChannel) + ", payload) FROM unnest(" + p.Add(applied + "}") +
                            "::text[]) AS payload",
                        p);
      }
    } catch (const std::exception& error) {
      std::cerr << "warning: lost the connection that listens for session changes: " << error.what() << "\n";
      listener.reset();
      lost();
    }
  }
}

void PgSessionCache::Apply(const std::string& payload) {
  std::lock_guard lock(mutex_);
  ++generation_;
  if (payload == "settings") {
    settings_.reset();
  } else if (payload == "*") {
    sessions_.clear();
  } else {
    sessions_.erase(payload);
  }
}

// The extra second allows for whole-second rounding. With lastSeen 1000, a check at 1061 keeps the
// session, but one at 1062 does not.
bool PgSessionCache::MayBeKept(int64_t lastSeen) { return WallNow() - lastSeen <= kFreshSeconds + 1; }

std::optional<SessionRecord> PgSessionCache::Find(const std::string& digest) {
  Start();
  std::lock_guard lock(mutex_);
  // Without a listener nothing is answered from here, and the caller reads the database.
  if (!listening_) return std::nullopt;
  const auto found = sessions_.find(digest);
  if (found == sessions_.end()) return std::nullopt;
  if (!MayBeKept(found->second.lastSeen)) {
    sessions_.erase(found);
    return std::nullopt;
  }
  return found->second;
}

std::optional<PgSessionCache::Settings> PgSessionCache::FindSettings() {
  Start();
  std::lock_guard lock(mutex_);
  if (!listening_) return std::nullopt;
  return settings_;
}

uint64_t PgSessionCache::Ticket() {
  std::lock_guard lock(mutex_);
  return listening_ ? generation_ : 0;
}

void PgSessionCache::Keep(uint64_t ticket, const SessionRecord& session) {
  std::lock_guard lock(mutex_);
  // A moved generation means a notification or a loss arrived after the read, so what was read may
  // be outdated.
  if (!listening_ || ticket != generation_) return;
  if (sessions_.size() >= kMaxSessions) sessions_.clear();
  sessions_[session.tokenDigest] = session;
}

void PgSessionCache::KeepSettings(uint64_t ticket, Settings settings) {
  std::lock_guard lock(mutex_);
  if (!listening_ || ticket != generation_) return;
  settings_ = std::move(settings);
}

void PgSessionCache::Touched(const std::string& digest, int64_t now) {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(digest);
  // Only moves the time forward, so a late, older touch cannot shorten the session's freshness.
  if (found != sessions_.end() && found->second.lastSeen < now) found->second.lastSeen = now;
}

void PgSessionCache::Expect(const std::string& payload) {
  Start();
  std::unique_lock lock(mutex_);
  // The acknowledgements can only be heard once this process listens.
  changed_.wait_for(lock, std::chrono::seconds(5), [this] { return triedOnce_; });
  // Counted so that concurrent changes with the same payload share one entry until the last
  // Unexpect.
  ++expected_[payload];
  // This process's own copy goes at once, whatever its thread has heard.
  ++generation_;
  if (payload == "settings") {
    settings_.reset();
  } else {
    sessions_.erase(payload);
  }
}

void PgSessionCache::Unexpect(const std::string& payload) {
  std::lock_guard lock(mutex_);
  if (--expected_[payload] <= 0) {
    expected_.erase(payload);
    acks_.erase(payload);
  }
}

void PgSessionCache::Await(const std::string& payload, PgConnection& c) {
  std::vector<int> listeners;
  try {
    PgParams p;
    const auto r = c.Query(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND application_name = " +
            p.Add(kListenerName),
        p);
    for (int row = 0; row < r.Rows(); ++row) listeners.push_back(static_cast<int>(r.Int(row, 0)));
  } catch (...) {
    // The registration is dropped before rethrowing, so it does not outlive a failed lookup.
    Unexpect(payload);
    throw;
  }
  std::unique_lock lock(mutex_);
  // All listed pids, this process's own listener included, must have acknowledged. An empty list
  // is satisfied at once.
  const bool all = changed_.wait_for(lock, kAckWait, [&] {
    const auto& acked = acks_[payload];
    for (int pid : listeners) {
      if (!acked.count(pid)) return false;
    }
    return true;
  });
  if (!all) {
    std::cerr << "warning: a server process did not acknowledge a session change within "
              << std::chrono::duration_cast<std::chrono::seconds>(kAckWait).count() << " s\n";
  }
  lock.unlock();
  // Called after unlocking because Unexpect takes the mutex itself.
  Unexpect(payload);
}

}  // namespace kt::server
