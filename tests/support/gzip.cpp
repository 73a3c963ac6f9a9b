/*
 * Compresses a string into one gzip member with a single deflate call. The output buffer is sized
 * by deflateBound and then trimmed to the bytes written.
 */
#include "kintrail/testing/gzip.h"

#include <zlib.h>

namespace kt::testing {

std::string Gzip(const std::string& data, int level) {
  z_stream s{};
  // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of the zlib wrapper.
  deflateInit2(&s, level, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, data.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

}  // namespace kt::testing
