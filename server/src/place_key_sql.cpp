#include "place_key_sql.h"

namespace kt::server {

std::string PlaceKeySql(const std::string& column) {
  // Spaces out; each replace halves a run of commas; the ends trimmed.
  std::string squashed = "replace(" + column + ", ' ', '')";
  for (int i = 0; i < 4; ++i) squashed = "replace(" + squashed + ", ',,', ',')";
  return "trim(" + squashed + ", ',')";
}

}  // namespace kt::server
