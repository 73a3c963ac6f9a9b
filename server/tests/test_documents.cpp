// Readers of what clients send and writers of what they read.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>

#include "client_version.h"
#include "gunzip.h"
#include "name_keys.h"
#include "packed_coordinate.h"
#include "reply_writer.h"
#include "request_document.h"
#include "server_process.h"
#include "summary_document.h"

using namespace kt::server;
using kt::server::testing::Gzip;
using namespace std::string_literals;

// Unit tests for the server's document layer, run without a network. They cover gzip inflation
// under a size cap, parsing of request XML in its declared or guessed encoding, the connect and
// summary readers, the reply writer's ISO-8859-1 output, and the converters for coordinates,
// client versions and name keys. Each test feeds literal inputs to one function and compares the
// result, so the tests share no state. Request documents come from the file-local Parse helper,
// and the summary tests hand its parsed document on to ReadSummary.
TEST(ServerGunzip, InflatesAndRefusesDamagedInput) {
  // 100000 bytes is one byte over the 99999 limit in the "over the limit" case below, so a single
  // byte too many is enough to give TooLarge.
  const std::string text(100000, 'x');
  const std::string gz = Gzip(text);
  EXPECT_EQ(Gunzip(gz, 1 << 20).data, text);
  // Gunzip keeps reading after the first member's trailer, so concatenated members inflate to the
  // concatenation of their texts.
  EXPECT_EQ(Gunzip(gz + gz, 1 << 20).data, text + text);  // two members

  struct Case {
    const char* name;
    std::string input;
    size_t limit;
    GunzipStatus status;
  };
  // Empty input counts as Truncated, not NotGzip, while text without a gzip header is NotGzip.
  // Bytes after a complete member make the whole input Corrupt rather than being ignored. The
  // trailer cut off alone is still Truncated, even though all the deflate data arrived.
  const Case cases[] = {
      {"truncated", gz.substr(0, gz.size() / 2), 1 << 20, GunzipStatus::Truncated},
      {"trailer missing", gz.substr(0, gz.size() - 4), 1 << 20, GunzipStatus::Truncated},
      {"empty", "", 1 << 20, GunzipStatus::Truncated},
      {"not gzip", "<gedcom id=\"0\"/>", 1 << 20, GunzipStatus::NotGzip},
      {"garbage after member", gz + "junk", 1 << 20, GunzipStatus::Corrupt},
      {"over the limit", gz, 99999, GunzipStatus::TooLarge},
  };
  for (const Case& c : cases) {
    const GunzipResult r = Gunzip(c.input, c.limit);
    EXPECT_EQ(r.status, c.status) << c.name;
    // Every failure leaves data empty, so a caller can never take a partial inflation for a
    // result.
    EXPECT_TRUE(r.data.empty()) << c.name;
  }
}

TEST(ServerGunzip, BombStopsAtTheLimitWithoutInflatingEverything) {
  // 1 GiB of zeros compresses to about 1 MiB; the limit stops it early.
  std::string chunk(16 << 20, '\0');
  // 64 members of 16 MiB zeros make 1 GiB once inflated. The 32 MiB limit is only two members'
  // worth, so TooLarge is reached long before the total.
  std::string bomb;
  for (int i = 0; i < 64; ++i) bomb += Gzip(chunk);
  // This checks that the input itself is small, so the TooLarge below comes from the inflated size
  // and not from the compressed one.
  EXPECT_LT(bomb.size(), 2u << 20);
  EXPECT_EQ(Gunzip(bomb, 32u << 20).status, GunzipStatus::TooLarge);
}

namespace {

// The error text is discarded because these tests only look at whether a document came back.
std::optional<RequestDocument> Parse(const std::string& text) {
  std::string error;
  return RequestDocument::Parse(text, error);
}

}  // namespace

TEST(ServerRequestDocument, RefusesWhatIsNotPlainXml) {
  // Refused here: text that is not XML, an empty input, a declaration with no element, mismatched
  // tags, DOCTYPEs declaring entities (whether used in text or in an attribute), and a UTF-16
  // declaration on single-byte text.
  const char* refused[] = {
      "not xml at all",
      "",
      "<?xml version='1.0'?>",
      "<a><b></a>",
      "<!DOCTYPE a [<!ENTITY x \"boom\">]><a>&x;</a>",
      "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;\">]><a b=\"&lol2;\"/>",
      "<?xml version='1.0' encoding='utf-16'?><a/>",
  };
  for (const char* text : refused) EXPECT_FALSE(Parse(text)) << text;
}

TEST(ServerRequestDocument, DecodesTheDeclaredEncoding) {
  // Windows-1252 é (0xE9) and € (0x80) in a document declared ISO-8859-1,
  // and a reference to a character outside both.
  auto latin = Parse("<?xml version='1.0' encoding='iso-8859-1'?><a v=\"Ren\xE9 \x80 &#x141;&amp;\"/>");
  ASSERT_TRUE(latin);
  // Value returns UTF-8. E9 becomes C3 A9, and 0x80 becomes the three-byte euro sign E2 82 AC. The
  // references are resolved as well, so &#x141; gives C5 81 and &amp; a plain ampersand.
  EXPECT_EQ(latin->Value(latin->Root().attribute("v")), "Ren\xC3\xA9 \xE2\x82\xAC \xC5\x81&");
  auto utf8 = Parse("<a v=\"Ren\xC3\xA9\"/>");
  ASSERT_TRUE(utf8);
  EXPECT_EQ(utf8->Value(utf8->Root().attribute("v")), "Ren\xC3\xA9");
  // Undeclared and not UTF-8: the client's single-byte code page.
  auto undeclared = Parse("<a v=\"Ren\xE9\"/>");
  ASSERT_TRUE(undeclared);
  // The lone E9 yields the same UTF-8 as in the declared document above.
  EXPECT_EQ(undeclared->Value(undeclared->Root().attribute("v")), "Ren\xC3\xA9");
}

TEST(ServerRequestDocument, KeepsCDataBytesAndLineEnds) {
  // The GEDCOM text holds single-byte E9 and 0x80 and CR LF pairs. RawCData must return it byte
  // for byte, neither converted to UTF-8 nor with its line ends normalised.
  const std::string gedcom = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME Ren\xE9 /Du\x80/\r\n0 TRLR\r\n";
  // The CR LF before and after the root and the two spaces before nbindi are accepted without
  // complaint.
  auto doc = Parse("\r\n<result questionid='4'><data><![CDATA[" + gedcom + "]]></data><Stats  nbindi='1' /></result>\r\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(RequestDocument::RawCData(doc->Root().child("data")), gedcom);
}

TEST(ServerConnectDocument, ReadsLoginAndPasswordAsTheClientWritesThem) {
  struct Case {
    std::string password;
  };
  // These passwords go into the document unescaped, so "a&b" and "x<y>z" are not well-formed XML.
  // One even contains the closing tag text itself. The connect reader must still return each one
  // exactly as written.
  for (const std::string password : {"plain", "a&b", "x<y>z", "</password>tricky", "caf\xC3\xA9"}) {
    std::string error;
    const auto doc = ParseConnectDocument(
        "<connect><version major='0' minor='2' release='1' build='0' /><account><login>alice</login><password>" +
            password + "</password></account></connect>",
        error);
    ASSERT_TRUE(doc) << password << ": " << error;
    EXPECT_EQ(doc->login, "alice");
    EXPECT_EQ(doc->password, password);
    // The four version attributes combine into the same value that MakeClientVersion gives for
    // 0.2.1.0.
    EXPECT_EQ(doc->version, MakeClientVersion(0, 2, 1, 0));
  }
  std::string error;
  // A version element with only major fails the whole document. A document with no version element
  // is accepted, with an empty version.
  EXPECT_FALSE(ParseConnectDocument("<connect><version major='0'/></connect>", error));
  const auto noVersion = ParseConnectDocument("<connect><account><login>a</login><password>p</password></account></connect>", error);
  ASSERT_TRUE(noVersion);
  EXPECT_FALSE(noVersion->version);
}

TEST(ServerSummary, ReadsIndividualsWithNamesYearsAndPlaces) {
  // Place 0 is the "-" placeholder and reads as an empty place. A death year of 9999 reads as no
  // year while its place is kept. Attribute text is decoded from ISO-8859-1 with entities
  // resolved, so C9 becomes É and &apos; an apostrophe.
  auto doc = Parse(
      "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"17\"><lnames><ln id=\"0\" txt=\"DUPONT\" />"
      "<ln id=\"1\" txt=\"\" /></lnames><places><p id=\"0\" txt=\"-\" /><p id=\"1\" txt=\"PARIS\" />"
      "<p id=\"2\" txt=\"SAINT-\xC9TIENNE &amp; CO\" /></places><indivs>"
      "<i id=\"I1\" lnid=\"0\" fn=\"JEAN\"><birth pid='1' y='1850' /><death pid='2' y='9999' /></i>"
      "<i id=\"I2\" lnid=\"1\" fn=\"O&apos;BRIEN\"><birth pid='0' y='1900' /></i>"
      "<i id=\"I3\" lnid=\"0\" fn=\"\"></i></indivs></gedcom>");
  ASSERT_TRUE(doc);
  std::string error;
  const auto summary = ReadSummary(*doc, error);
  ASSERT_TRUE(summary) << error;
  EXPECT_EQ(summary->gedcomId, 17);
  ASSERT_EQ(summary->individuals.size(), 3u);
  const SummaryIndividual& jean = summary->individuals[0];
  EXPECT_EQ(jean.xref, "I1");
  EXPECT_EQ(jean.lastName, "DUPONT");
  EXPECT_EQ(jean.birthYear, 1850);
  EXPECT_EQ(jean.birthPlace, "PARIS");
  EXPECT_FALSE(jean.deathYear);  // 9999: no death year
  EXPECT_EQ(jean.deathPlace, "SAINT-\xC3\x89TIENNE & CO");
  EXPECT_EQ(summary->individuals[1].firstNames, "O'BRIEN");
  EXPECT_EQ(summary->individuals[1].birthPlace, "");  // place 0 is "-"
  EXPECT_FALSE(summary->individuals[2].birthYear);
}

TEST(ServerSummary, RefusesMissingOrDanglingAttributes) {
  // The head defines one last name and one place, both with id 0, so lnid 7 and pid 9 below point
  // at nothing.
  const std::string head = "<gedcom id=\"0\"><lnames><ln id=\"0\" txt=\"A\" /></lnames><places><p id=\"0\" txt=\"-\" /></places><indivs>";
  const std::string tail = "</indivs></gedcom>";
  // In the last case the year "soon" is not a number. Every case must fail and also leave an error
  // message.
  const char* broken[] = {
      "<i lnid=\"0\" fn=\"X\"></i>",                      // no id
      "<i id=\"I1\" fn=\"X\"></i>",                       // no lnid
      "<i id=\"I1\" lnid=\"0\"></i>",                     // no fn
      "<i id=\"I1\" lnid=\"7\" fn=\"X\"></i>",            // unknown last name
      "<i id=\"I1\" lnid=\"0\" fn=\"X\"><birth y='1' /></i>",         // no pid
      "<i id=\"I1\" lnid=\"0\" fn=\"X\"><birth pid='9' y='1' /></i>", // unknown place
      "<i id=\"I1\" lnid=\"0\" fn=\"X\"><death pid='0' y='soon' /></i>",
  };
  for (const char* individual : broken) {
    auto doc = Parse(head + individual + tail);
    ASSERT_TRUE(doc);
    std::string error;
    EXPECT_FALSE(ReadSummary(*doc, error)) << individual;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // Parse succeeds on each of these well-formed documents, so the dereference always has a
  // document. ReadSummary refuses a root without id, a root not named gedcom, and a root without
  // indivs.
  EXPECT_FALSE(ReadSummary(*Parse("<gedcom><indivs/></gedcom>"), error));  // no id
  EXPECT_FALSE(ReadSummary(*Parse("<gedcoms id=\"0\"><indivs/></gedcoms>"), error));
  EXPECT_FALSE(ReadSummary(*Parse("<gedcom id=\"0\"></gedcom>"), error));  // no indivs
}

// A large summary is read on two threads: what comes out, and which fault
// is reported, must not depend on where the halves meet.
TEST(ServerSummary, LargeSummariesReadAsInOrderWithTheFirstFaultReported) {
  // 50000 individuals, so that with maxIndividuals at 30000 the cases below can put a fault on
  // either side of the limit.
  constexpr int kCount = 50000;
  // Builds the summary with individual k replaced by the given raw text. The others alternate
  // between last names 0 and 1 and between places 0 and 1, cycle their birth years from 1500 to
  // 1899, and carry a single-byte é in their first names.
  auto summaryWith = [](const std::map<int, std::string>& replaced) {
    std::string xml = "<gedcom id=\"0\"><lnames><ln id=\"0\" txt=\"Dupont\" /><ln id=\"1\" txt=\"\xC9LIE\" />"
                      "</lnames><places><p id=\"0\" txt=\"-\" /><p id=\"1\" txt=\"PARIS\" /></places><indivs>";
    for (int k = 0; k < kCount; ++k) {
      const auto found = replaced.find(k);
      if (found != replaced.end()) {
        xml += found->second;
        continue;
      }
      xml += "<i id=\"I" + std::to_string(k) + "\" lnid=\"" + std::to_string(k % 2) + "\" fn=\"Jos\xE9 " +
             std::to_string(k) + "\"><birth pid='" + std::to_string(k % 2) + "' y='" + std::to_string(1500 + k % 400) +
             "' /></i>";
    }
    return xml + "</indivs></gedcom>";
  };
  {
    // Only this document declares ISO-8859-1. The fault cases below leave the encoding undeclared,
    // which the undeclared-document test shows also reads E9 as é.
    auto doc = Parse("<?xml version='1.0' encoding='iso-8859-1'?>" + summaryWith({}));
    ASSERT_TRUE(doc);
    std::string error;
    const auto summary = ReadSummary(*doc, error);
    ASSERT_TRUE(summary) << error;
    ASSERT_EQ(summary->individuals.size(), static_cast<size_t>(kCount));
    for (int k = 0; k < kCount; ++k) {
      const SummaryIndividual& i = summary->individuals[static_cast<size_t>(k)];
      ASSERT_EQ(i.xref, "I" + std::to_string(k));
      ASSERT_EQ(i.lastName, k % 2 ? "\xC3\x89LIE" : "Dupont");
      // Each individual also carries its search keys, which must equal LastNameKey and ContainsKey
      // applied to the decoded names.
      ASSERT_EQ(i.lastNameKey, LastNameKey(i.lastName));
      ASSERT_EQ(i.firstNames, "Jos\xC3\xA9 " + std::to_string(k));
      ASSERT_EQ(i.firstNamesKey, ContainsKey(i.firstNames));
      ASSERT_EQ(i.birthYear, 1500 + k % 400);
      // Odd k uses place 1 (PARIS). Even k uses place 0, the "-" placeholder, which reads as
      // empty.
      ASSERT_EQ(i.birthPlace, k % 2 ? "PARIS" : "");
    }
  }
  const std::string noFirstNames = "<i id=\"X\" lnid=\"0\"></i>";
  const std::string unknownName = "<i id=\"X\" lnid=\"7\" fn=\"\"></i>";
  // 300 bytes of first names exceed the 200-byte field limit passed to ReadSummary below.
  const std::string tooLong = "<i id=\"X\" lnid=\"0\" fn=\"" + std::string(300, 'A') + "\"></i>";
  // The fault first in document order is the one reported. With faults at 10000 and 40000, the
  // missing-attribute message wins. With the 300-byte name at 30000 and the unknown name at 45000,
  // the field limit wins. A fault after the 30000th individual is masked by the individual limit,
  // while one before it is not.
  const struct {
    const char* name;
    std::map<int, std::string> replaced;
    size_t maxIndividuals;
    std::string error;
    SummaryOverLimit overLimit;
  } cases[] = {
      {"fault in the second half", {{40000, unknownName}}, SIZE_MAX, "unknown last name 7", SummaryOverLimit::No},
      {"faults in both halves", {{10000, noFirstNames}, {40000, unknownName}}, SIZE_MAX, "lacks its id, lnid or fn",
       SummaryOverLimit::No},
      {"two faults in the second half", {{30000, tooLong}, {45000, unknownName}}, SIZE_MAX, "longer than 200 bytes",
       SummaryOverLimit::FieldBytes},
      {"fault before the limit", {{20000, unknownName}}, 30000, "unknown last name 7", SummaryOverLimit::No},
      {"fault after the limit", {{35000, unknownName}}, 30000, "more than 30000 individuals",
       SummaryOverLimit::Individuals},
  };
  for (const auto& c : cases) {
    auto doc = Parse(summaryWith(c.replaced));
    ASSERT_TRUE(doc) << c.name;
    std::string error;
    SummaryOverLimit overLimit = SummaryOverLimit::No;
    // The limits are given in the order individuals, then field bytes. overLimit stays No when a
    // content fault, rather than a limit, ends the read.
    EXPECT_FALSE(ReadSummary(*doc, error, {c.maxIndividuals, 200}, &overLimit)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(overLimit, c.overLimit) << c.name;
  }
}

TEST(ServerReplyWriter, WritesLatin1WithReferencesAndSplitsCData) {
  // EscapeXml writes ISO-8859-1. é fits and becomes the single byte E9, while the euro sign and Ł,
  // outside Latin-1, become the decimal references 8364 and 321. Ampersand, angle brackets and
  // double quotes become entities.
  EXPECT_EQ(EscapeXml("R&D <\"x\"> caf\xC3\xA9 \xE2\x82\xAC \xC5\x81"),
            "R&amp;D &lt;&quot;x&quot;&gt; caf\xE9 &#8364; &#321;");
  ReplyWriter writer("answer");
  // A "]]>" inside the CDATA is split across two sections: the first ends after "]]" and the next
  // starts with ">". The byte 0x80 is copied unchanged.
  writer.Open("gedcomextract").RawCData("a]]>b\x80").Close("gedcomextract");
  EXPECT_EQ(writer.Finish(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><answer><gedcomextract>"
            "<![CDATA[a]]]]><![CDATA[>b\x80]]></gedcomextract></answer>");
  // ErrorReply puts the message in an error element under a response root, with the given code and
  // a vbcode of 0.
  EXPECT_EQ(ErrorReply(7, "bad"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><response><error code=\"7\" vbcode=\"0\">bad</error></response>");
}

// What a reader gets back from an attribute and a text written by the reply
// writer: tabs and line ends unchanged despite its normalisation, characters
// XML cannot hold left out, the document always well-formed.
TEST(ServerReplyWriter, TabsLineEndsAndControlCharactersReadBackOrAreLeftOut) {
  // Under XML's rules, a reader turns tabs and line ends in attributes into spaces and CR LF in
  // text into LF. Reading them back unchanged therefore requires character references. Other C0
  // controls and the noncharacters U+FFFE and U+FFFF are dropped, while DEL and the surrounding
  // spaces are kept.
  const struct {
    std::string written, read;
  } cases[] = {
      {"a\tb", "a\tb"},
      {"line\nnext", "line\nnext"},
      {"cr\r\nlf", "cr\r\nlf"},
      {"bell\x07 nul\x00 esc\x1B"s " end", "bell nul esc end"},
      {"\x7F" " del", "\x7F" " del"},
      {"not a character \xEF\xBF\xBE\xEF\xBF\xBF.", "not a character ."},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
  };
  // Each value goes in twice, as attribute a and as the root's text, and both copies must read
  // back the same.
  for (const auto& c : cases) {
    ReplyWriter writer("r", {{"a", c.written}});
    writer.Text(c.written);
    const std::string document = writer.Finish();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(document.data(), document.size())) << document;
    EXPECT_EQ(std::string(doc.document_element().attribute("a").value()), c.read) << document;
    EXPECT_EQ(std::string(doc.document_element().text().get()), c.read) << document;
  }
  // CDATA keeps tabs and line ends as bytes and drops the other control bytes,
  // also where dropping one would have joined a "]]>".
  ReplyWriter writer("answer");
  // No references exist inside CDATA, so controls other than tab, CR and LF are removed. Removing
  // 0x02 joins "]]" and ">" into "]]>", which must then be split. The s suffix keeps the final NUL
  // inside the string.
  writer.Open("x").RawCData("0 HEAD\r\n1 NOTE \x01" "a\tb\x0C]]\x02>c\x00"s).Close("x");
  const std::string document = writer.Finish();
  EXPECT_NE(document.find("<![CDATA[0 HEAD\r\n1 NOTE a\tb]]]]><![CDATA[>c]]>"), std::string::npos) << document;
  pugi::xml_document doc;
  // parse_eol is switched off so that CR LF survives. The CDATA parts are joined back to compare
  // the text whole.
  ASSERT_TRUE(doc.load_buffer(document.data(), document.size(), pugi::parse_default & ~pugi::parse_eol)) << document;
  std::string text;
  for (pugi::xml_node part : doc.document_element().child("x").children()) text += part.value();
  EXPECT_EQ(text, "0 HEAD\r\n1 NOTE a\tb]]>c");
}

TEST(ServerPackedCoordinate, IsWhatConvertLLReadsBack) {
  struct Case {
    double degrees;
    const char* packed;
  };
  // The output is whole degrees, then minutes with two decimals, rounded, with no separators. For
  // example, 0.8085° is 48.51′, giving "04851", and 2.3488° is 20.928′, rounding to "22093". At
  // 179.99999°, 59.9994′ rounds to 60.00 and carries into 180, giving "1800000". Zero is written
  // as a bare "0".
  const Case cases[] = {{0.8085, "04851"}, {-12.576, "-123456"}, {48.85341, "485120"},
                        {2.3488, "22093"}, {0.0, "0"}, {-0.12574, "-00754"}, {179.99999, "1800000"}};
  for (const Case& c : cases) EXPECT_EQ(PackedCoordinate(c.degrees), c.packed) << c.degrees;
}

TEST(ServerClientVersion, ParsesAndOrders) {
  EXPECT_EQ(ParseClientVersion("0.2.1.0"), MakeClientVersion(0, 2, 1, 0));
  EXPECT_EQ(ParseClientVersion("1"), MakeClientVersion(1, 0, 0, 0));
  EXPECT_LT(*ParseClientVersion("0.2.1.0"), *ParseClientVersion("0.2.10.0"));
  EXPECT_LT(*ParseClientVersion("0.9.9.9"), *ParseClientVersion("1.0"));
  // Refused: empty text, non-digits, an empty part, more than four parts, a part of 70000, and a
  // trailing dot.
  for (const char* bad : {"", "a.b", "1..2", "1.2.3.4.5", "70000", "1."}) EXPECT_FALSE(ParseClientVersion(bad)) << bad;
  EXPECT_EQ(ClientVersionText(MakeClientVersion(0, 3, 0, 12)), "0.3.0.12");
}

TEST(ServerNameKeys, IgnoreCaseAndAccents) {
  // Both keys upper-case and strip accents, and ß expands to SS. In LastNameKey, Î is kept as its
  // upper-case UTF-8 bytes C3 8E, while ContainsKey folds it to I.
  EXPECT_EQ(LastNameKey("Dupont"), "DUPONT");
  EXPECT_EQ(LastNameKey("Müller"), "MULLER");
  EXPECT_EQ(LastNameKey("Strauß"), "STRAUSS");
  EXPECT_EQ(ContainsKey("Saint-Étienne"), "SAINT-ETIENNE");
  EXPECT_EQ(ContainsKey("Île-de-France"), "ILE-DE-FRANCE");  // Î stays in last names, not here
  EXPECT_EQ(LastNameKey("Île"), "\xC3\x8ELE");
}

// The advanced search groups places by this key: letter case, accents,
// spaces and empty parts do not tell places apart; their words and parts do.
TEST(ServerNameKeys, PlaceKeyIgnoresEmptyPartsSpacesAndCase) {
  // Within each comma-separated part, spaces are removed. Empty parts are dropped, and letters are
  // upper-cased with accents folded. "BOSTON, , SUFFOLK COUNTY, MA, USA" therefore keeps four
  // parts, while dropping a whole part gives a different key.
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"EDINBURGH CASTLE,,SCOTLAND", "EDINBURGHCASTLE,SCOTLAND"},
      {"Edinburgh Castle, , Scotland", "EDINBURGHCASTLE,SCOTLAND"},
      {"  edinburgh  castle ,scotland, ", "EDINBURGHCASTLE,SCOTLAND"},
      {"EDINBURGH CASTLE", "EDINBURGHCASTLE"},  // a part fewer: another place
      {", , , , IRELAND", "IRELAND"},
      {"BOSTON, , SUFFOLK COUNTY, MA, USA", "BOSTON,SUFFOLKCOUNTY,MA,USA"},
      {"Saint-Étienne,Loire", "SAINT-ETIENNE,LOIRE"},
      {" , ,", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceKey(c.text), c.key) << c.text;
    // The stored key (a ContainsKey) squashed gives the same.
    EXPECT_EQ(PlaceKeyOfContainsKey(ContainsKey(c.text)), c.key) << c.text;
  }
}
