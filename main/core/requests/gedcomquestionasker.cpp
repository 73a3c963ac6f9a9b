#include "core/requests/gedcomquestionasker.h"

#include "core/base/veskerrors.h"
#include "core/transport/exchange.h"
#include "core/transport/veskserver.h"
#include "core/transport/xmlresponse.h"

namespace {
constexpr int32_t CantAskToSelfCode = 1001;

// QuoteAttribute writes a double-quoted value; the document's values are
// single-quoted, so the apostrophe becomes a reference as well.
std::string SingleQuoted(const std::string& text) {
  const std::string quoted = QuoteAttribute(text);
  std::string out;
  for (const char c : quoted.substr(1, quoted.size() - 2)) {
    if (c == '\'')
      out += "&apos;";
    else
      out += c;
  }
  return "'" + out + "'";
}
}  // namespace

TGedcomQuestionAsker::TGedcomQuestionAsker(const std::string& accountId, int type,
                                           const std::string& individualId)
    : Document("<params dstid=" + SingleQuoted(accountId) + " type='" + std::to_string(type) +
               "' individualid=" + SingleQuoted(individualId) + "/>") {}

int TGedcomQuestionAsker::Ask(TWebClient& client) const {
  std::unique_ptr<pugi::xml_document> reply;
  try {
    reply = Exchange(client, page::AskGedcomQuestion, Document);
  } catch (const EXMLResponseError& error) {
    if (error.Code == CantAskToSelfCode) throw ECantAskToSelfError(error.Code);
    throw;
  }
  int id = 0;
  return TryParseInt(reply->document_element().attribute("questionid").value(), id) ? id : 0;
}
