/*
 * Builds a reply document by appending to one string: the constructor writes the declaration and
 * the opening root tag, Open, Empty, Close, Text and RawCData append in the order they are called,
 * and Finish closes the root and hands the string over. Nothing tracks nesting, so every Open
 * needs its matching Close before Finish. ErrorReply and EmptyReply are one-shot uses of the same
 * writer.
 */
#include "reply_writer.h"

#include "kintrail/platform/xmltext.h"
#include "kintrail/wire/documents.h"

namespace kt::server {

std::string EscapeXml(std::string_view text) { return XmlText(text, kReplyText); }

ReplyWriter::ReplyWriter(std::string_view rootName, Attributes attributes) : root_(rootName) {
  out_ = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><";
  out_ += root_;
  WriteAttributes(attributes);
  out_ += '>';
}

void ReplyWriter::WriteAttributes(Attributes attributes) {
  for (const auto& [name, value] : attributes) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += EscapeXml(value);
    out_ += '"';
  }
}

ReplyWriter& ReplyWriter::Open(std::string_view name, Attributes attributes) {
  out_ += '<';
  out_ += name;
  WriteAttributes(attributes);
  out_ += '>';
  return *this;
}

ReplyWriter& ReplyWriter::Empty(std::string_view name, Attributes attributes) {
  out_ += '<';
  out_ += name;
  WriteAttributes(attributes);
  out_ += "/>";
  return *this;
}

ReplyWriter& ReplyWriter::Close(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += '>';
  return *this;
}

ReplyWriter& ReplyWriter::Text(std::string_view utf8) {
  out_ += EscapeXml(utf8);
  return *this;
}

ReplyWriter& ReplyWriter::RawCData(std::string_view bytes) {
  out_ += "<![CDATA[";
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    // Control bytes other than tab and line ends cannot stand in XML 1.0,
    // not even in CDATA: left out so that the reply stays a document.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    // A '>' right after "]]" would end the section, so the section is closed and reopened between
    // them; for example "a]]>b" becomes <![CDATA[a]]]]><![CDATA[>b]]>, which reads back as
    // "a]]>b".
    if (c == '>' && out_.ends_with("]]")) out_ += "]]><![CDATA[";
    out_ += static_cast<char>(c);
  }
  out_ += "]]>";
  return *this;
}

std::string ReplyWriter::Finish() {
  out_ += "</";
  out_ += root_;
  out_ += '>';
  // Moves the buffer out, so Finish is the last call on a writer.
  return std::move(out_);
}

std::string ErrorReply(int code, std::string_view description) {
  ReplyWriter writer(wire::doc::kResponse);
  const std::string codeText = std::to_string(code);
  writer.Open(wire::doc::kError, {{wire::doc::kCode, codeText}, {wire::doc::kVbCode, "0"}})
      .Text(description)
      .Close(wire::doc::kError);
  return writer.Finish();
}

std::string EmptyReply(std::string_view rootName) { return ReplyWriter(rootName).Finish(); }

}  // namespace kt::server
