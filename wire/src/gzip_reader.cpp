/*
 * Inflates in-memory gzip data in 64 KiB chunks without ever holding more than a caller-given
 * bound. Gunzip treats reaching the bound as an error, while GunzipHead treats it as success and
 * keeps the first bytes. Concatenated members are inflated in sequence, and any non-Ok status
 * returns an emptied buffer.
 */
#include "kintrail/wire/gzip_reader.h"

#include <zlib.h>

#include <algorithm>

namespace kt::wire {
namespace {

// Inflates into result.data; `head` stops at `limit` bytes as a success.
GunzipResult Inflate(std::string_view compressed, size_t limit, bool head) {
  GunzipResult result;
  if (compressed.size() < 2 || static_cast<unsigned char>(compressed[0]) != 0x1F ||
      static_cast<unsigned char>(compressed[1]) != 0x8B) {
    // Empty input counts as Truncated; any other input lacking the 1F 8B magic, including a lone
    // 0x1F, is NotGzip.
    result.status = compressed.empty() ? GunzipStatus::Truncated : GunzipStatus::NotGzip;
    return result;
  }
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect and check a gzip header and trailer rather than
  // raw zlib data.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    result.status = GunzipStatus::Corrupt;
    return result;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string& out = result.data;
  char chunk[64 * 1024];
  GunzipStatus status = GunzipStatus::Ok;
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    const int rc = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = sizeof chunk - stream.avail_out;
    // The check runs before appending, so the output never exceeds the limit. With limit 100, 90
    // bytes held and a full chunk produced, head mode appends just 10 bytes and reports Ok.
    if (out.size() + produced > limit) {
      if (head) {
        out.append(chunk, limit - out.size());
      } else {
        status = GunzipStatus::TooLarge;
      }
      break;
    }
    out.append(chunk, produced);
    if (rc == Z_STREAM_END) {
      // Another member may follow (files made by concatenating gzip files).
      if (stream.avail_in == 0) break;
      // Once a member ends, the remaining input must begin another member; trailing bytes of any
      // other kind are Corrupt.
      if (stream.avail_in < 2 || stream.next_in[0] != 0x1F || stream.next_in[1] != 0x8B) {
        status = GunzipStatus::Corrupt;
        break;
      }
      inflateReset(&stream);
      continue;
    }
    if (rc == Z_OK) continue;
    // Z_BUF_ERROR with no input left means the stream stopped mid-member. That is Truncated for a
    // whole file, but success for a head read from a file's start.
    if (rc == Z_BUF_ERROR && stream.avail_in == 0) {
      if (!head) status = GunzipStatus::Truncated;
      break;
    }
    status = GunzipStatus::Corrupt;
    break;
  }
  inflateEnd(&stream);
  result.status = status;
  // Swapping with an empty string releases the buffer's memory, not just its contents.
  if (status != GunzipStatus::Ok) std::string().swap(result.data);
  return result;
}

}  // namespace

GunzipResult Gunzip(std::string_view compressed, size_t maxOutput) { return Inflate(compressed, maxOutput, false); }

GunzipResult GunzipHead(std::string_view compressed, size_t count) { return Inflate(compressed, count, true); }

const char* GunzipStatusText(GunzipStatus status) {
  switch (status) {
    case GunzipStatus::Ok: return "ok";
    case GunzipStatus::NotGzip: return "The upload is not a gzip file";
    case GunzipStatus::Corrupt: return "The gzip file is damaged";
    case GunzipStatus::Truncated: return "The gzip file is truncated";
    case GunzipStatus::TooLarge: return "The summary is too large once decompressed";
  }
  return "";
}

}  // namespace kt::wire
