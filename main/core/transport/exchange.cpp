#include "core/transport/exchange.h"

#include "core/transport/webclient.h"
#include "core/transport/xmlresponse.h"

std::unique_ptr<pugi::xml_document> Exchange(TWebClient& client, const std::string& page,
                                             const std::string& body) {
  client.Post(page, body, true);
  auto reply = client.ReceivedDataToXMLDocument();
  CheckReply(*reply);
  return reply;
}

void CheckReply(const pugi::xml_document& reply) {
  TXMLResponse check(reply);
}
