/*
 * Builds the new request's params element once, at construction. Ask posts it and reads back the
 * new question id, turning a refusal to ask oneself into its own exception.
 */
#include "core/requests/gedcomquestionasker.h"

#include "core/base/veskerrors.h"
#include "core/transport/exchange.h"
#include "core/transport/veskserver.h"
#include "core/transport/xmlresponse.h"
#include "kintrail/platform/xmltext.h"
#include "kintrail/wire/documents.h"
#include "kintrail/wire/errors.h"

namespace {
// The document's values are single-quoted.
std::string SingleQuoted(const std::string& text) {
  // Escapes the value for an attribute delimited by single quotes.
  return "'" + kt::XmlText(text, kt::kRequestAttributeSingle) + "'";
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
    // Only the ask-to-self code is translated. Every other response error is rethrown unchanged.
    if (error.Code == kt::wire::error::kAskToSelf) throw ECantAskToSelfError(error.Code);
    throw;
  }
  int id = 0;
  // A missing or non-numeric attribute gives 0.
  return TryParseInt(reply->document_element().attribute(kt::wire::doc::field::kQuestionId).value(), id) ? id : 0;
}
