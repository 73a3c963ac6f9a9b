/*
 * Runs posted jobs on a fixed set of threads that share one mutex-guarded deque. TryPost appends a
 * job and wakes one thread, and each thread runs its job outside the lock. Destruction sets
 * stopping_, wakes every thread and joins them, and the threads empty the queue before they exit.
 */
#include "worker_pool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace kt::server {

WorkerPool::WorkerPool(unsigned threads, size_t maxQueued, int niceness) : maxQueued_(maxQueued) {
  // Zero threads is taken as one, so posted jobs always have a thread to run them.
  for (unsigned i = 0; i < (threads ? threads : 1); ++i) threads_.emplace_back([this, niceness] { Work(niceness); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool WorkerPool::TryPost(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= maxQueued_) return false;
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void WorkerPool::Work(int niceness) {
  // On Linux a thread's nice value is its own: this lowers only this thread.
  if (niceness > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), niceness);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The wait ends only when stopping_ is set or a job is queued. An empty queue here therefore
      // means stopping, while jobs still queued at shutdown are run first.
      if (queue_.empty()) return;  // stopping, and nothing left to run
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      // An exception derived from std::exception is logged, and the thread goes on to the next
      // job.
      job();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "error: worker: %s\n", error.what());
    }
  }
}

}  // namespace kt::server
