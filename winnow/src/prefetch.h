#pragma once
// Hints that ask memory into the cache ahead of its use. A walk over a model
// larger than the cache reads records, texts and index slots at random; asking
// for them a few steps ahead lets the waits overlap. A hint never faults and
// changes nothing but timing.
#include <algorithm>
#include <cstddef>
#include <string>

namespace kt::winnow {

inline void PrefetchLine(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

inline void PrefetchLineForWrite(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address, 1);
#else
  (void)address;
#endif
}

// The start of a record, to change its marks.
template <class Record>
void PrefetchRecordForWrite(const Record* record) {
  if (record == nullptr) return;
  PrefetchLineForWrite(record);
  PrefetchLineForWrite(&record->gedcomString);
}

// The start of a record up to the end of its gedcomString field: the
// identifier, the marks and where the kept lines are.
template <class Record>
void PrefetchRecord(const Record* record) {
  if (record == nullptr) return;
  PrefetchLine(record);
  PrefetchLine(reinterpret_cast<const char*>(&record->gedcomString) + sizeof(std::string) - 1);
}

// The first `maxBytes` bytes of a text.
inline void PrefetchText(const std::string& text, size_t maxBytes = 512) {
  const char* data = text.data();
  const size_t n = std::min(text.size(), maxBytes);
  for (size_t at = 0; at < n; at += 64) PrefetchLine(data + at);
  if (n > 0) PrefetchLine(data + n - 1);
}

}  // namespace kt::winnow
