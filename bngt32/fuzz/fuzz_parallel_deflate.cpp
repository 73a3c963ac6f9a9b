// libFuzzer target: any bytes compressed on several threads, in blocks of any
// size, must read back as the same bytes. The first two bytes choose the
// threads, level, block size and line-end translation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gzipformat.h"
#include "streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  bngt32::GzipWriteOptions options;
  options.storedName = "fuzz";
  options.threads = 2 + data[0] % 3;
  options.level = 1 + (data[0] / 3) % 9;
  options.lfToCrlf = (data[0] & 0x80) != 0;
  options.blockSize = 1 + static_cast<size_t>(data[1]) * 97;  // 1 byte to about 24 KiB
  options.parallelFrom = 0;
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);

  bngt32::MemorySource source(input.data(), input.size());
  bngt32::StringSink gz;
  if (bngt32::WriteGzipMember(source, gz, options) != 0) std::abort();

  bngt32::MemorySource back(gz.bytes.data(), gz.bytes.size());
  bngt32::GzipHeader header;
  if (bngt32::ReadGzipHeader(back, header) != 0) std::abort();
  bngt32::StringSink restored;
  bngt32::GzipBodyResult result;
  if (bngt32::DecodeGzipBody(back, header, restored, result) != 0) std::abort();
  std::string expected;
  for (char c : input) {
    if (options.lfToCrlf && c == '\n') expected += '\r';
    expected += c;
  }
  if (restored.bytes != expected) std::abort();
  return 0;
}
