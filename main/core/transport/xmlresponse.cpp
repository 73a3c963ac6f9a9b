/*
 * Checks the root of each server reply before anything else reads it. CheckReply and the
 * TXMLResponse load object both go through CheckRoot. CheckRoot throws EXMLResponseEmptyDocument
 * when the document has no root. When the root has an error child, it throws EXMLResponseError
 * carrying that child's two numeric attributes and its text.
 */
#include "core/transport/xmlresponse.h"

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "kintrail/wire/documents.h"

namespace {

// A missing attribute, or one that does not parse as an integer, reads as 0.
int32_t IntAttribute(pugi::xml_node element, const char* name) {
  int value = 0;
  return TryParseInt(element.attribute(name).value(), value) ? value : 0;
}

void CheckRoot(pugi::xml_node root) {
  if (!root) throw EXMLResponseEmptyDocument();
  const pugi::xml_node error = FindChild(root, kt::wire::doc::kError);
  if (!error) return;
  std::string description;
  // Only the first text node of the error element is used as the description; an error element
  // with no text gives an empty description.
  for (pugi::xml_node node = error.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_pcdata) {
      description = node.value();
      break;
    }
  }
  throw EXMLResponseError(IntAttribute(error, kt::wire::doc::kCode), IntAttribute(error, kt::wire::doc::kVbCode), description);
}

}  // namespace

EXMLResponseError::EXMLResponseError(int32_t code, int32_t serverCode,
                                     const std::string& description)
    : EVeskError(FormatMessage(msg::ResponseError, code, serverCode, description.c_str()), code),
      ServerCode(serverCode),
      Description(description) {}

TXMLResponse::TXMLResponse(const pugi::xml_document& document) {
  LoadFromXML(document.document_element());
}

void TXMLResponse::LoadFromXML(pugi::xml_node root) {
  CheckRoot(root);
}

void CheckReply(const pugi::xml_document& reply) {
  CheckRoot(reply.document_element());
}
