/*
 * Checks XmlText's escaping for each style against a table of inputs and expected outputs. It then
 * checks that the escaped form of one awkward input parses back with pugixml, both as an attribute
 * and as element text. The expected outputs record what each style does with markup characters,
 * quotes, non-ASCII text, stray bytes and control characters.
 */
#include "kintrail/platform/xmltext.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

using namespace kt;

namespace {

// style points at one of the style constants. in and out are raw byte strings, so they may hold
// NUL bytes and invalid UTF-8.
struct XmlTextCase {
  const char* name;
  const XmlTextStyle* style;
  std::string in;
  std::string out;
};

// The control-character inputs are built with an explicit length because they contain a NUL byte,
// which would end a C string early.
const XmlTextCase kCases[] = {
    // The server's replies.
    {"reply markup", &kReplyText, "R&D <\"x\"> it's", "R&amp;D &lt;&quot;x&quot;&gt; it's"},
    {"reply latin-1 and beyond", &kReplyText, "caf\xC3\xA9 \xE2\x82\xAC \xC5\x81", "caf\xE9 &#8364; &#321;"},
    {"reply stray byte", &kReplyText, "Ren\xE9\x80", "Ren\xE9&#8364;"},
    // The client's requests.
    {"request markup", &kRequestAttribute, "R&D <team> \"x\" it's", "R&amp;D &lt;team> &quot;x&quot; it's"},
    {"request utf-8 kept", &kRequestAttribute, "Ren\xC3\xA9", "Ren\xC3\xA9"},
    {"request stray bytes", &kRequestAttribute, "Ren\xE9\x80", "Ren&#233;&#8364;"},
    {"request single-quoted", &kRequestAttributeSingle, "O'Neil <1>", "O&apos;Neil &lt;1>"},
    // The analysis library's documents.
    {"library markup", &kLibraryText, "O'BRIEN <X> \"a\"", "O&apos;BRIEN &lt;X> &quot;a&quot;"},
    {"library latin-1 bytes", &kLibraryText, "Caf\xE9 \x80 \x9C \x81", "Caf\xE9 &#8364; &#339; &#129;"},
    // Control characters left out; tab and line breaks as references but in
    // the library's documents, which have always carried a raw tab.
    {"reply controls", &kReplyText, std::string("a\tb\nc\rd\x01\0e\x7F", 11), "a&#9;b&#10;c&#13;de\x7F"},
    {"request controls", &kRequestAttribute, std::string("a\tb\nc\rd\x01\0e", 10), "a&#9;b&#10;c&#13;de"},
    {"library controls", &kLibraryText, std::string("a\tb\nc\rd\x01\0e", 10), "a\tbcde"},
    {"noncharacters", &kReplyText, "a\xEF\xBF\xBE\xEF\xBF\xBFz", "az"},
    {"empty", &kLibraryText, "", ""},
};

}  // namespace

TEST(XmlText, EachStyleEscapesAsItsReadersExpect) {
  for (const auto& c : kCases) EXPECT_EQ(XmlText(c.in, *c.style), c.out) << c.name;
}

TEST(XmlText, AnyTextGivesAWellFormedAttributeThatReadsBack) {
  // Fourteen bytes mixing markup, a control byte, both quote kinds, tab, newline, an invalid byte,
  // a two-byte UTF-8 sequence and a CDATA closer.
  const std::string nasty("<a\x02&\"'\t\n\xff\xC3\xA9]]>", 14);
  // kLibraryText is left out because it writes a raw tab, which attribute normalisation would turn
  // into a space.
  for (const XmlTextStyle* style : {&kReplyText, &kRequestAttribute, &kRequestAttributeSingle}) {
    pugi::xml_document document;
    const std::string xml = "<p v=\"" + XmlText(nasty, *style) + "\">" + XmlText(nasty, *style) + "</p>";
    // The document is parsed in whichever encoding the style emits, UTF-8 or Latin-1.
    ASSERT_TRUE(document.load_buffer(xml.data(), xml.size(), pugi::parse_default,
                                     style->out == XmlTextStyle::Out::Utf8 ? pugi::encoding_utf8
                                                                           : pugi::encoding_latin1))
        << xml;
    const std::string value = document.child("p").attribute("v").value();
    // XML attribute normalisation turns a raw tab or line feed into a space, so they survive only
    // when the style wrote them as references.
    EXPECT_NE(value.find("\t\n"), std::string::npos) << "tab and line feed survive normalisation";
    EXPECT_EQ(value, document.child("p").text().get());
  }
}
