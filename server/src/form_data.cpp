/*
 * Decodes form-encoded text. UrlDecode turns plus signs and valid percent escapes into bytes,
 * ParseFormData splits the text on & and then on the first =, decoding each side, and SplitTarget
 * cuts a request target at its first question mark.
 */
#include "form_data.h"

namespace kt::server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::map<std::string, std::string> ParseFormData(std::string_view text) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  // Using <= lets the piece after a final & be read, while empty pieces such as the middle of
  // "a=1&&b=2" are skipped.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(start, end - start);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      const std::string name = UrlDecode(pair.substr(0, eq));
      // A name with no "=" maps to an empty value.
      const std::string value = eq == std::string_view::npos ? "" : UrlDecode(pair.substr(eq + 1));
      out.emplace(name, value);
    }
    start = end + 1;
  }
  return out;
}

void SplitTarget(std::string_view target, std::string& path, std::string& query) {
  const size_t q = target.find('?');
  path = std::string(target.substr(0, q));
  query = q == std::string_view::npos ? "" : std::string(target.substr(q + 1));
}

}  // namespace kt::server
