/*
 * Builds the request document once, when constructed. Ask posts it, lets TXMLResponse reject an
 * error reply, and reads the new question's number from the reply's root.
 */
#include "core/gedcomquestionasker.h"

#include "core/veskerrors.h"
#include "core/veskserver.h"
#include "core/webclient.h"
#include "core/xmlresponse.h"
#include "kintrail/platform/xmltext.h"
#include "kintrail/wire/errors.h"

namespace {
// The document's values are single-quoted.
std::string SingleQuoted(const std::string& text) {
  // Escaping for a single-quoted attribute keeps a quote inside an identifier from closing the
  // value.
  return "'" + kt::XmlText(text, kt::kRequestAttributeSingle) + "'";
}
}  // namespace

TGedcomQuestionAsker::TGedcomQuestionAsker(const std::string& accountId, int type,
                                           const std::string& individualId)
    : Document("<params dstid=" + SingleQuoted(accountId) + " type='" + std::to_string(type) +
               "' individualid=" + SingleQuoted(individualId) + "/>") {}

int TGedcomQuestionAsker::Ask(TWebClient& client) const {
  client.Post(page::AskGedcomQuestion, Document, true);
  const auto reply = client.ReceivedDataToXMLDocument();
  try {
    // Constructed only to check the reply: an error reply throws here, and the ask-to-self code
    // becomes its own error.
    TXMLResponse response(*reply);
  } catch (const EXMLResponseError& error) {
    if (error.Code == kt::wire::error::kAskToSelf) throw ECantAskToSelfError();
    throw;
  }
  int id = 0;
  // A missing or non-numeric questionid yields 0.
  return TryParseInt(reply->document_element().attribute("questionid").value(), id) ? id : 0;
}
