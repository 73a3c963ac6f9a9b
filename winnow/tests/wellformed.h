#pragma once
// Whether a summary or extract document is well-formed XML: pugixml reads it
// (it is lenient about characters and references, so those are checked here
// byte by byte) and its elements are the ones the library writes. Used by the
// tests and by the fuzz target.
#include <cstring>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace winnowtest {

namespace wellformed {

// A character or entity reference at text[at] ('&'): its length, or 0 when
// it is not one XML knows or names a character XML forbids.
inline size_t ReferenceLength(std::string_view text, size_t at) {
  const size_t semicolon = text.find(';', at);
  if (semicolon == std::string_view::npos || semicolon - at > 12) return 0;
  const std::string_view name = text.substr(at + 1, semicolon - at - 1);
  if (name == "amp" || name == "lt" || name == "gt" || name == "apos" || name == "quot") return name.size() + 2;
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  unsigned long value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    if (value > 0x10FFFF) return 0;
  }
  const bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                       (value >= 0xE000 && value <= 0xFFFD) || value >= 0x10000;
  return allowed ? name.size() + 2 : 0;
}

// What is wrong with the characters and markup of a document declared
// ISO-8859-1 (every byte from 32 up is a character), or "".
inline std::string MarkupProblem(std::string_view doc) {
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto c = static_cast<unsigned char>(doc[i]);
    if (c < 32 && c != '\t' && c != '\r' && c != '\n') return "control byte " + std::to_string(c) + " at " + std::to_string(i);
  }
  size_t i = 0;
  auto expectReference = [&](size_t at) -> std::string {
    const size_t n = ReferenceLength(doc, at);
    if (n == 0) return "bad reference at " + std::to_string(at);
    i = at + n;
    return "";
  };
  while (i < doc.size()) {
    if (doc.compare(i, 9, "<![CDATA[") == 0) {
      const size_t end = doc.find("]]>", i + 9);
      if (end == std::string_view::npos) return "unclosed CDATA at " + std::to_string(i);
      i = end + 3;
    } else if (doc.compare(i, 2, "<?") == 0) {
      const size_t end = doc.find("?>", i + 2);
      if (end == std::string_view::npos) return "unclosed declaration";
      i = end + 2;
    } else if (doc[i] == '<') {
      // A tag: attribute values in quotes hold neither '<' nor a bare '&'.
      ++i;
      char quote = 0;
      for (; i < doc.size(); ++i) {
        const char c = doc[i];
        if (quote != 0) {
          if (c == quote) {
            quote = 0;
          } else if (c == '<') {
            return "'<' in an attribute at " + std::to_string(i);
          } else if (c == '&') {
            if (std::string problem = expectReference(i); !problem.empty()) return problem;
            --i;
          }
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        } else if (c == '<' || c == '&') {
          return "stray character in a tag at " + std::to_string(i);
        }
      }
      if (i >= doc.size()) return "unclosed tag";
      ++i;
    } else if (doc[i] == '&') {
      if (std::string problem = expectReference(i); !problem.empty()) return problem;
    } else if (doc.compare(i, 3, "]]>") == 0) {
      return "']]>' in text at " + std::to_string(i);
    } else {
      ++i;
    }
  }
  return "";
}

// Line ends as written: the carried GEDCOM keeps its CR LF.
constexpr unsigned kParseFlags = pugi::parse_default & ~pugi::parse_eol;

}  // namespace wellformed

// What is wrong with a summary document (root "gedcom" with lnames, places
// and indivs), or "".
inline std::string SummaryProblem(const std::string& doc) {
  if (std::string problem = wellformed::MarkupProblem(doc); !problem.empty()) return problem;
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer(doc.data(), doc.size(), wellformed::kParseFlags);
  if (!parsed) return std::string("pugixml: ") + parsed.description() + " at " + std::to_string(parsed.offset);
  const pugi::xml_node root = xml.document_element();
  if (std::strcmp(root.name(), "gedcom") != 0) return "root is not gedcom";
  if (!root.child("lnames") || !root.child("places") || !root.child("indivs")) return "a list is missing";
  return "";
}

// What is wrong with an extract document (root "result" with data and
// Stats), or "". `gedcom` receives the GEDCOM text carried in the data.
inline std::string ExtractProblem(const std::string& doc, std::string* gedcom = nullptr) {
  if (std::string problem = wellformed::MarkupProblem(doc); !problem.empty()) return problem;
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer(doc.data(), doc.size(), wellformed::kParseFlags);
  if (!parsed) return std::string("pugixml: ") + parsed.description() + " at " + std::to_string(parsed.offset);
  const pugi::xml_node root = xml.document_element();
  if (std::strcmp(root.name(), "result") != 0 || !root.attribute("questionid")) return "root is not result";
  if (!root.child("Stats") || !root.child("Stats").attribute("nbindi")) return "no Stats";
  std::string text;
  for (pugi::xml_node piece : root.child("data").children()) text += piece.value();
  const std::string_view end = "0 TRLR\r\n";
  if (text.size() < end.size() || text.compare(text.size() - end.size(), end.size(), end) != 0)
    return "the data does not end with the trailer";
  if (gedcom != nullptr) *gedcom = std::move(text);
  return "";
}

}  // namespace winnowtest
