#include "name_keys.h"

#include "kintrail/platform/text.h"

#include <kintrail/winnow/mfunctions.h>

namespace kt::server {
namespace {

// The one call into the analysis library's normalisation (Windows-1252):
// the same table the summaries were made with.
std::string Normalize(std::string_view win1252) { return kt::winnow::MFunctions::NormalizeName(win1252); }

}  // namespace

std::string LastNameKey(std::string_view utf8) {
  return Win1252ToUtf8(Normalize(Utf8ToWin1252(utf8)));
}

std::string ContainsKey(std::string_view utf8) {
  const std::string normalized = Normalize(Utf8ToWin1252(utf8));
  std::string out;
  out.reserve(normalized.size());
  for (unsigned char c : normalized) {
    switch (c) {
      case 0xCE: out += 'I'; break;   // Î
      case 0xD9: out += 'U'; break;   // Ù
      case 0x8C: out += "OE"; break;  // Œ
      case 0x8A: out += 'S'; break;   // Š
      case 0x8E: out += 'Z'; break;   // Ž
      case 0x9F: out += 'Y'; break;   // Ÿ
      default: out += static_cast<char>(c);
    }
  }
  return Win1252ToUtf8(out);
}

std::string PlaceKeyOfContainsKey(std::string_view containsKey) {
  std::string out;
  out.reserve(containsKey.size());
  for (const char c : containsKey) {
    if (c == ' ') continue;
    // A comma only between two non-empty parts.
    if (c == ',' && (out.empty() || out.back() == ',')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ',') out.pop_back();
  return out;
}

std::string PlaceKey(std::string_view utf8) {
  return PlaceKeyOfContainsKey(ContainsKey(utf8));
}

std::string PlaceKeySql(const std::string& column) {
  // Spaces out; each replace halves a run of commas; the ends trimmed.
  std::string squashed = "replace(" + column + ", ' ', '')";
  for (int i = 0; i < 4; ++i) squashed = "replace(" + squashed + ", ',,', ',')";
  return "trim(" + squashed + ", ',')";
}

}  // namespace kt::server
