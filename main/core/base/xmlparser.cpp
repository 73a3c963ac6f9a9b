/*
 * Turns raw bytes into pugixml documents and back, choosing the decoding from the XML declaration.
 * Parse converts a document declared in a single-byte western encoding from Windows-1252 to UTF-8
 * before pugixml reads it, and lets pugixml detect any other encoding. Write serializes as UTF-8
 * and converts the result to Latin-1 with character references when the document's first node
 * declares such an encoding.
 */
#include "core/base/xmlparser.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "kintrail/platform/text.h"

namespace {

// parse_declaration keeps the declaration as a node so that Write can read its encoding back.
constexpr unsigned ParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The encoding named in the XML declaration at the start of `bytes`, lower
// case, or empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
  // Only a declaration at the very first byte counts: a byte-order mark or leading whitespace
  // means no declared encoding.
  if (bytes.substr(0, 5) != "<?xml") return {};
  const size_t end = bytes.find("?>");
  // When "?>" is missing, end is npos and the rest of the input is searched.
  const std::string_view declaration = bytes.substr(0, end);
  const size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  const size_t quote = declaration.find_first_of("\"'", key);
  if (quote == std::string_view::npos) return {};
  // The closing quote must match the opening one. Example: <?xml version='1.0'
  // encoding="ISO-8859-1"?> gives "iso-8859-1".
  const size_t close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string_view::npos) return {};
  return LowerAscii(std::string(declaration.substr(quote + 1, close - quote - 1)));
}

}  // namespace

bool IsSingleByteWesternEncoding(const std::string& name) {
  const std::string encoding = LowerAscii(name);
  return encoding == "iso-8859-1" || encoding == "latin1" || encoding == "iso_8859-1" ||
         encoding == "windows-1252" || encoding == "cp1252" || encoding == "latin-1";
}

EXMLParserError::EXMLParserError(const std::string& description, ptrdiff_t offset)
    : EVeskError(description + " (at offset " + std::to_string(offset) + ")"),
      Offset_(offset) {}

std::unique_ptr<pugi::xml_document> TXMLParser::Parse(std::string_view bytes) const {
  auto document = std::make_unique<pugi::xml_document>();
  pugi::xml_parse_result result;
  if (IsSingleByteWesternEncoding(DeclaredEncoding(bytes))) {
    // The converted buffer still declares iso-8859-1, so encoding_utf8 tells pugixml to read it as
    // UTF-8 regardless of that declaration.
    const std::string utf8 = kt::Win1252ToUtf8(bytes);
    result = document->load_buffer(utf8.data(), utf8.size(), ParseOptions, pugi::encoding_utf8);
  } else {
    result = document->load_buffer(bytes.data(), bytes.size(), ParseOptions, pugi::encoding_auto);
  }
  // Empty input, or a declaration alone, gives a fresh empty document rather than an error.
  if (result.status == pugi::status_no_document_element)
    return std::make_unique<pugi::xml_document>();
  // For converted input the offset counts bytes of the UTF-8 text, not of the original bytes.
  if (!result) throw EXMLParserError(result.description(), result.offset);
  return document;
}

std::unique_ptr<pugi::xml_document> TXMLParser::NewDocument(const std::string& encoding) const {
  auto document = std::make_unique<pugi::xml_document>();
  pugi::xml_node declaration = document->append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = encoding.c_str();
  return document;
}

std::string TXMLParser::Write(const pugi::xml_document& document) const {
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  // Only the first child is checked for a declaration.
  const pugi::xml_node declaration = document.first_child();
  const std::string encoding = declaration.type() == pugi::node_declaration
                                   ? LowerAscii(declaration.attribute("encoding").value())
                                   : std::string();
  if (IsSingleByteWesternEncoding(encoding)) return kt::Utf8ToLatin1WithReferences(out.str());
  return out.str();
}
