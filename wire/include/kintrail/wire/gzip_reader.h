#pragma once
// Reading gzip data in memory with a bound on what it inflates to: the
// summaries the server receives, the head of a summary the client made.
#include <cstddef>
#include <string>
#include <string_view>

namespace kt::wire {

enum class GunzipStatus { Ok, NotGzip, Corrupt, Truncated, TooLarge };

struct GunzipResult {
  GunzipStatus status = GunzipStatus::Ok;
  std::string data;  // the decompressed bytes, empty unless Ok
};

// Inflates every gzip member of `compressed`; stops as soon as the output
// would exceed `maxOutput`, so a small bomb never gets to allocate it.
GunzipResult Gunzip(std::string_view compressed, size_t maxOutput);

// The first `count` bytes `compressed` inflates to (all of them when there
// are fewer), for reading a document's head without inflating the rest:
// `compressed` may be only the start of a file. NotGzip or Corrupt when the
// data is not gzip or is damaged before then.
GunzipResult GunzipHead(std::string_view compressed, size_t count);

const char* GunzipStatusText(GunzipStatus status);

}  // namespace kt::wire
