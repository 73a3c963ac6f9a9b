#pragma once
// gzip data made in memory, for tests of what reads it.
#include <string>

namespace kt::testing {

// One gzip member holding `data`, at zlib's `level`.
std::string Gzip(const std::string& data, int level = 9);

}  // namespace kt::testing
