#pragma once
// Raw DEFLATE on several threads: the input is cut into blocks, each block is
// compressed on a worker primed with the 32 KiB before it, and the pieces are
// written in order as one stream. Reading, writing and the progress function
// stay on the calling thread.
#include <cstddef>
#include <cstdint>

#include "streams.h"

namespace bngt32 {

constexpr size_t kParallelBlockSize = 128 * 1024;
// Threads used when BNGT32_THREADS does not say otherwise: one per core, at most this.
constexpr int kMaxCompressionThreads = 16;

// The number of compression threads for this call: BNGT32_THREADS when it is a
// number from 1 up (at most kMaxCompressionThreads), else the cores this
// process may run on, at most kMaxCompressionThreads.
int CompressionThreads();

struct ParallelDeflateOptions {
  int level = 6;             // 1 to 9
  int threads = 2;           // workers, 2 or more
  size_t blockSize = kParallelBlockSize;
  bool lfToCrlf = false;     // each LF stored as CR LF
};

struct DeflateResult {
  uint32_t crc = 0;          // CRC-32 of the (translated) data
  uint64_t size = 0;         // its length
};

// DeflateInParallel's answer when no worker thread could be started; nothing
// was read or written, so the caller can compress on its own thread.
constexpr int32_t kParallelNotStarted = -1;

// Writes the raw DEFLATE stream of the source's bytes into the sink; the
// progress function hears of the source bytes whose compressed data is
// written. Returns a gt result code: 0, 4 (no memory), 5 (cancelled), 9 (read
// error), 10 (write error), or kParallelNotStarted.
int32_t DeflateInParallel(ByteSource& source, ByteSink& sink, const ParallelDeflateOptions& options,
                          DeflateResult& result, const ProgressFunction& progress = {});

}  // namespace bngt32
