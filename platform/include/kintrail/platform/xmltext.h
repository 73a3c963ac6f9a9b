#pragma once
// Text for XML character data and attribute values: the one escaping every
// program of the system uses for the documents it writes by hand. Control
// characters, U+FFFE and U+FFFF, which XML 1.0 cannot hold even as
// references, are left out; tab and line breaks are kept as references (a
// reader's attribute-value normalisation would turn them into blanks).
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "kintrail/platform/text.h"

namespace kt {

struct XmlTextStyle {
  enum class In { Utf8, Win1252 };  // Utf8: a byte that is not UTF-8 is a Windows-1252 byte
  // Latin1: a document declared ISO-8859-1, whatever Latin-1 lacks as a
  // reference. Utf8: well-formed UTF-8 copied as it is, only stray bytes as
  // references (the client's documents, which its web client carries as they are).
  enum class Out { Latin1, Utf8 };
  In in = In::Utf8;
  Out out = Out::Latin1;
  // '&' and '<' always become entities; these as each document's readers expect.
  bool quote = true;         // " as &quot;
  bool apostrophe = false;   // ' as &apos;
  bool greaterThan = false;  // > as &gt;
  // false: a tab stays as it is and line breaks are left out, as the
  // library's summaries have always carried them (a reader sees a blank).
  bool whitespaceReferences = true;
};

// The server's replies: UTF-8 in, ISO-8859-1 out, '"' and '>' escaped.
inline constexpr XmlTextStyle kReplyText{XmlTextStyle::In::Utf8, XmlTextStyle::Out::Latin1, true, false, true};
// The client's requests, double-quoted values: UTF-8 in and out, '"' escaped.
inline constexpr XmlTextStyle kRequestAttribute{XmlTextStyle::In::Utf8, XmlTextStyle::Out::Utf8, true, false, false};
// The same in single-quoted values: the apostrophe too.
inline constexpr XmlTextStyle kRequestAttributeSingle{XmlTextStyle::In::Utf8, XmlTextStyle::Out::Utf8, true, true,
                                                      false};
// The analysis library's summaries and extracts: Windows-1252 in, ISO-8859-1
// out, both quotes escaped.
inline constexpr XmlTextStyle kLibraryText{XmlTextStyle::In::Win1252, XmlTextStyle::Out::Latin1, true, true, false,
                                          false};

namespace xmltext_detail {

// Bytes written as they are whatever the style: printable ASCII but the markup.
constexpr std::array<bool, 256> MakePlainAscii() {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
  for (char c : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}
inline constexpr auto kPlainAscii = MakePlainAscii();

template <class Append>
void AppendReference(Append& append, char32_t cp) {
  char buffer[16] = {'&', '#'};
  const auto end = std::to_chars(buffer + 2, buffer + sizeof buffer - 1, static_cast<uint32_t>(cp)).ptr;
  *end = ';';
  append(std::string_view(buffer, static_cast<size_t>(end + 1 - buffer)));
}

}  // namespace xmltext_detail

// Writes `text` escaped for `style` through `append(std::string_view)`, in
// runs: text with nothing to escape is handed over whole.
template <class Append>
void WriteXmlText(std::string_view text, const XmlTextStyle& style, Append&& append) {
  using xmltext_detail::AppendReference;
  size_t done = 0;  // text[done, pos) is still to be handed over as it is
  size_t pos = 0;
  const auto flush = [&](size_t upTo) {
    if (upTo > done) append(text.substr(done, upTo - done));
  };
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (xmltext_detail::kPlainAscii[byte]) {
      ++pos;
      continue;
    }
    const size_t start = pos;
    char32_t cp = 0;
    bool stray = false;  // a byte that is not UTF-8 in a UTF-8 text
    if (style.in == XmlTextStyle::In::Win1252 || byte < 0x80) {
      cp = Win1252ToCodePoint(byte);
      ++pos;
    } else {
      const int32_t decoded = DecodeUtf8(text, pos);
      stray = decoded < 0;
      cp = stray ? Win1252ToCodePoint(byte) : static_cast<char32_t>(decoded);
    }
    const char* entity = nullptr;
    switch (cp) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = style.greaterThan ? "&gt;" : nullptr; break;
      case '"': entity = style.quote ? "&quot;" : nullptr; break;
      case '\'': entity = style.apostrophe ? "&apos;" : nullptr; break;
      default: break;
    }
    if (entity == nullptr) {
      if (cp >= 0x20 && cp < 0x80) continue;  // DEL, or a quote kept as it is
      if (cp == '\t' && !style.whitespaceReferences) continue;
      // Characters that leave as the very bytes they came in stay in the run.
      if (cp >= 0x80 && cp != 0xFFFE && cp != 0xFFFF) {
        if (style.in == XmlTextStyle::In::Utf8 && style.out == XmlTextStyle::Out::Utf8 && !stray) continue;
        if (style.in == XmlTextStyle::In::Win1252 && style.out == XmlTextStyle::Out::Latin1 && cp >= 0xA0 &&
            cp <= 0xFF)
          continue;
      }
    }
    flush(start);
    done = pos;
    if (entity != nullptr) {
      append(std::string_view(entity));
    } else if ((cp == '\t' || cp == '\n' || cp == '\r') && style.whitespaceReferences) {
      AppendReference(append, cp);
    } else if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF) {
      // left out
    } else if (style.out == XmlTextStyle::Out::Latin1 && cp >= 0xA0 && cp <= 0xFF) {
      const char latin1 = static_cast<char>(cp);
      append(std::string_view(&latin1, 1));
    } else if (style.out == XmlTextStyle::Out::Utf8 && !stray) {
      std::string utf8;
      AppendUtf8(utf8, cp);
      append(std::string_view(utf8));
    } else {
      AppendReference(append, cp);
    }
  }
  flush(pos);
}

// WriteXmlText into a string.
inline void AppendXmlText(std::string& out, std::string_view text, const XmlTextStyle& style) {
  WriteXmlText(text, style, [&out](std::string_view piece) { out += piece; });
}
inline std::string XmlText(std::string_view text, const XmlTextStyle& style) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendXmlText(out, text, style);
  return out;
}

}  // namespace kt
