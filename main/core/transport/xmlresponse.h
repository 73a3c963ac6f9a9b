#pragma once
// The envelope check every server reply goes through (CheckReply, called by
// Exchange); TXMLResponse is the same check as a load object.
#include <cstdint>
#include <string>

#include "core/base/veskerrors.h"
#include "core/base/xmlpersist.h"

class EXMLResponseEmptyDocument : public EVeskError {
 public:
  EXMLResponseEmptyDocument() : EVeskError("Empty document received") {}
};

// The reply's root has an `error` child: its `code` is the base's Code.
class EXMLResponseError : public EVeskError {
 public:
  EXMLResponseError(int32_t code, int32_t serverCode, const std::string& description);
  int32_t ServerCode;
  std::string Description;
};

class TXMLResponse : public TXMLLoadObject {
 public:
  explicit TXMLResponse(const pugi::xml_document& document);
  // The check itself, on the document's root (an empty node: no root).
  void LoadFromXML(pugi::xml_node root) override;
};

// Raises EXMLResponseEmptyDocument for a document without a root and
// EXMLResponseError when the root has an `error` child.
void CheckReply(const pugi::xml_document& reply);
