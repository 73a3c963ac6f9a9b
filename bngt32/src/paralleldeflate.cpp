#include "paralleldeflate.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace bngt32 {
namespace {

// The DEFLATE window: a block primed with this much of the data before it
// finds the same matches a single stream would.
constexpr size_t kDictionarySize = 32 * 1024;

int CoresAvailable() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// One block of input on its way through a worker.
struct Block {
  std::vector<unsigned char> input;  // the dictionary, then the data
  size_t dictionary = 0;
  size_t length = 0;                 // data bytes after the dictionary
  uint64_t consumed = 0;             // source bytes read up to the end of this block
  bool last = false;                 // ends the stream (BFINAL)
  // Filled by the worker:
  std::vector<unsigned char> output;
  size_t produced = 0;
  uint32_t crc = 0;
  int32_t code = 0;
  bool done = false;                 // guarded by the pool's mutex
};

struct Deflater {
  z_stream z{};
  bool open = false;
  ~Deflater() {
    if (open) deflateEnd(&z);
  }
};

// Compresses one block into its output, byte-aligned: a block that is not the
// last ends with a sync flush, so the pieces join into one stream.
int32_t CompressBlock(Deflater& deflater, Block& block) {
  const unsigned char* data = block.input.data() + block.dictionary;
  block.crc = static_cast<uint32_t>(crc32_z(crc32(0L, Z_NULL, 0), data, block.length));
  if (!deflater.open) return 4;
  z_stream& z = deflater.z;
  if (deflateReset(&z) != Z_OK) return 4;
  if (block.dictionary > 0 &&
      deflateSetDictionary(&z, block.input.data(), static_cast<uInt>(block.dictionary)) != Z_OK) {
    return 4;
  }
  const size_t bound = deflateBound(&z, static_cast<uLong>(block.length)) + 64;
  if (block.output.size() < bound) block.output.resize(bound);
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(block.length);
  z.next_out = block.output.data();
  z.avail_out = static_cast<uInt>(block.output.size());
  const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) return 4;
    if (block.last ? status == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0)) break;
    // Out of room (the bound should prevent it): grow and go on.
    const size_t used = block.output.size() - z.avail_out;
    block.output.resize(block.output.size() * 2);
    z.next_out = block.output.data() + used;
    z.avail_out = static_cast<uInt>(block.output.size() - used);
  }
  block.produced = block.output.size() - z.avail_out;
  return 0;
}

// Worker threads taking blocks in the order they are submitted. The calling
// thread waits for each block in turn; the workers never call back.
class WorkerPool {
public:
  explicit WorkerPool(int level) : level_(level) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Starts up to `count` workers; returns how many run.
  int Start(int count) {
    for (int i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (...) {
        break;  // fewer threads, or none: the caller decides
      }
    }
    return static_cast<int>(threads_.size());
  }

  void Submit(Block* block) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(block);
    }
    work_.notify_one();
  }

  bool IsDone(const Block& block) {
    std::lock_guard<std::mutex> lock(mutex_);
    return block.done;
  }

  void WaitUntilDone(const Block& block) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return block.done; });
  }

private:
  void Work() {
    Deflater deflater;
    deflater.open = deflateInit2(&deflater.z, level_, Z_DEFLATED, -MAX_WBITS, 8,
                                 Z_DEFAULT_STRATEGY) == Z_OK;
    for (;;) {
      Block* block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        block = queue_.front();
        queue_.pop_front();
      }
      int32_t code;
      try {
        code = CompressBlock(deflater, *block);
      } catch (const std::bad_alloc&) {
        code = 4;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        block->code = code;
        block->done = true;
      }
      done_.notify_one();
    }
  }

  const int level_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Block*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Reads the source into blocks, hands them to the pool and writes the
// compressed pieces in order, all on the calling thread.
class ParallelDeflater {
public:
  ParallelDeflater(ByteSource& source, ByteSink& sink, const ParallelDeflateOptions& options,
                   const ProgressFunction& progress)
      : source_(source), sink_(sink), options_(options), progress_(progress),
        // Enough blocks to keep every worker busy while the oldest is written.
        maxBlocks_(static_cast<size_t>(options.threads) * 2 + 2) {}

  int32_t Run(DeflateResult& result) {
    // The pool is declared after the blocks it works on, so it stops first.
    WorkerPool pool(options_.level < 1 ? 1 : (options_.level > 9 ? 9 : options_.level));
    if (pool.Start(options_.threads) == 0) return kParallelNotStarted;
    pool_ = &pool;
    if (options_.lfToCrlf) raw_.resize(options_.blockSize);
    std::unique_ptr<Block> pending;  // read, held until we know whether it is the last
    uint64_t consumed = 0;
    for (;;) {
      std::unique_ptr<Block> block;
      if (const int32_t code = Acquire(block); code != 0) return code;
      // The dictionary: the last 32 KiB of everything read before.
      block->dictionary = 0;
      const size_t dictionary =
          pending ? std::min(kDictionarySize, pending->dictionary + pending->length) : 0;
      const size_t capacity = dictionary + options_.blockSize * (options_.lfToCrlf ? 2 : 1);
      if (block->input.size() < capacity) block->input.resize(capacity);
      if (dictionary > 0) {
        std::memcpy(block->input.data(),
                    pending->input.data() + pending->dictionary + pending->length - dictionary,
                    dictionary);
        block->dictionary = dictionary;
      }
      unsigned char* data = block->input.data() + dictionary;
      const ptrdiff_t n =
          ReadFully(source_, options_.lfToCrlf ? raw_.data() : data, options_.blockSize);
      if (n < 0) return 9;
      consumed += static_cast<uint64_t>(n);
      block->length = options_.lfToCrlf ? Translate(static_cast<size_t>(n), data)
                                        : static_cast<size_t>(n);
      block->consumed = consumed;
      block->last = false;
      const bool end = static_cast<size_t>(n) < options_.blockSize;
      if (pending) {
        if (n == 0) {
          // The source ended exactly after the pending block.
          pending->last = true;
          Submit(std::move(pending));
          spare_.push_back(std::move(block));
          break;
        }
        Submit(std::move(pending));
      }
      if (end) {
        block->last = true;
        Submit(std::move(block));
        break;
      }
      pending = std::move(block);
      if (const int32_t code = WriteFinished(false); code != 0) return code;
    }
    if (const int32_t code = WriteFinished(true); code != 0) return code;
    result.crc = crc_;
    result.size = size_;
    return 0;
  }

private:
  size_t Translate(size_t length, unsigned char* out) {
    size_t t = 0;
    for (size_t i = 0; i < length; ++i) {
      if (raw_[i] == '\n') out[t++] = '\r';
      out[t++] = raw_[i];
    }
    return t;
  }

  // A free block, writing the oldest one out first when all are in use.
  int32_t Acquire(std::unique_ptr<Block>& block) {
    if (spare_.empty() && allocated_ >= maxBlocks_) {
      if (const int32_t code = WriteOldest(); code != 0) return code;
    }
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    } else {
      block = std::make_unique<Block>();
      ++allocated_;
    }
    return 0;
  }

  void Submit(std::unique_ptr<Block> block) {
    block->done = false;
    block->code = 0;
    Block* raw = block.get();
    inFlight_.push_back(std::move(block));
    pool_->Submit(raw);
  }

  // Writes the oldest block once its worker is done with it.
  int32_t WriteOldest() {
    Block& block = *inFlight_.front();
    pool_->WaitUntilDone(block);
    if (block.code != 0) return block.code;
    if (block.produced > 0 && !sink_.Write(block.output.data(), block.produced)) return 10;
    crc_ = static_cast<uint32_t>(
        crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.length)));
    size_ += block.length;
    spare_.push_back(std::move(inFlight_.front()));
    inFlight_.pop_front();
    if (progress_ && progress_(spare_.back()->consumed)) return 5;
    return 0;
  }

  // Writes the finished blocks at the front; with `all`, waits for every block.
  int32_t WriteFinished(bool all) {
    while (!inFlight_.empty() && (all || pool_->IsDone(*inFlight_.front()))) {
      if (const int32_t code = WriteOldest(); code != 0) return code;
    }
    return 0;
  }

  ByteSource& source_;
  ByteSink& sink_;
  const ParallelDeflateOptions& options_;
  const ProgressFunction& progress_;
  const size_t maxBlocks_;
  WorkerPool* pool_ = nullptr;
  std::vector<unsigned char> raw_;
  std::deque<std::unique_ptr<Block>> inFlight_;  // submitted, oldest first
  std::vector<std::unique_ptr<Block>> spare_;
  size_t allocated_ = 0;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
};

}  // namespace

int CompressionThreads() {
  if (const char* setting = std::getenv("BNGT32_THREADS"); setting != nullptr && *setting != '\0') {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(setting, &end, 10);
    if (errno == 0 && *end == '\0' && n >= 1) {
      return n > kMaxCompressionThreads ? kMaxCompressionThreads : static_cast<int>(n);
    }
  }
  const int cores = CoresAvailable();
  return cores > kMaxCompressionThreads ? kMaxCompressionThreads : cores;
}

int32_t DeflateInParallel(ByteSource& source, ByteSink& sink, const ParallelDeflateOptions& options,
                          DeflateResult& result, const ProgressFunction& progress) {
  if (options.threads < 1 || options.blockSize == 0) return kParallelNotStarted;
  try {
    ParallelDeflater deflater(source, sink, options, progress);
    return deflater.Run(result);
  } catch (const std::bad_alloc&) {
    return 4;
  }
}

}  // namespace bngt32
