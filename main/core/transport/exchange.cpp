/*
 * Posts synchronously, then parses and checks the reply; CheckedReply is the reading half on its
 * own.
 */
#include "core/transport/exchange.h"

#include "core/transport/webclient.h"
#include "core/transport/xmlresponse.h"

std::unique_ptr<pugi::xml_document> Exchange(TWebClient& client, const std::string& page,
                                             const std::string& body) {
  client.Post(page, body, true);
  return CheckedReply(client);
}

std::unique_ptr<pugi::xml_document> CheckedReply(TWebClient& client) {
  auto reply = client.ReceivedDataToXMLDocument();
  // Parsing has already refused a reply with no root, so CheckReply always gets a root element.
  CheckReply(*reply);
  return reply;
}
