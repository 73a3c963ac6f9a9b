#pragma once
// Hints that ask memory into the cache ahead of its use: a pass over records
// that lie far apart (a page holds 17 individuals) asks for those a few
// steps ahead, so that the waits overlap. A hint never faults and changes
// nothing but timing.
namespace kt::winnow {

inline void PrefetchLineForWrite(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address, 1);
#else
  (void)address;
#endif
}

// The start of a record (identifier and marks) up to its kept lines' field.
template <class Record>
void PrefetchRecordForWrite(const Record* record) {
  if (record == nullptr) return;
  PrefetchLineForWrite(record);
  PrefetchLineForWrite(&record->gedcomString);
}

}  // namespace kt::winnow
