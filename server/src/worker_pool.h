#pragma once
// Threads that run the blocking work of requests (storage, password hashing,
// decompression) so that the network threads only move bytes. The queue is
// bounded: a job offered when it is full is refused, and the caller answers
// "busy" at once instead of letting waits grow without end.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kt::server {

class WorkerPool {
public:
  // `niceness` above 0 lowers the threads' scheduling priority, so that
  // long work yields the processor to short requests.
  WorkerPool(unsigned threads, size_t maxQueued, int niceness = 0);
  // Runs what was queued, then joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when the queue already holds `maxQueued` jobs waiting.
  bool TryPost(std::function<void()> job);

private:
  void Work(int niceness);

  const size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kt::server
