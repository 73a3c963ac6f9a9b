#pragma once
// Sends a request: asks the owner of a shared file (an account) for the
// ancestors, descendants or close family of one of their individuals.
#include <string>

#include "core/base/veskerrors.h"

class TWebClient;

// The server refused a request addressed to the user's own account.
class ECantAskToSelfError : public EVeskError {
 public:
  explicit ECantAskToSelfError(int32_t code) : EVeskError("Can't ask to self", code) {}
};

class TGedcomQuestionAsker {
 public:
  // `type`: 0 ascendants, 1 descendants, 2 close family. The values are
  // escaped as attribute values, so no identifier breaks the document.
  TGedcomQuestionAsker(const std::string& accountId, int type, const std::string& individualId);

  std::string Document;  // <params dstid='..' type='..' individualid='..'/>

  // Posts the request through `client` (a session client); raises
  // ECantAskToSelfError for the server's error 1001, else what the exchange
  // raises. Returns the new request's identifier, 0 when the reply names none.
  int Ask(TWebClient& client) const;
};
