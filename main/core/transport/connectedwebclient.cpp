/*
 * Turns the server's session-ended and version-superseded replies into exceptions, ending the
 * session first when the version is superseded.
 */
#include "core/transport/connectedwebclient.h"

#include "kintrail/wire/documents.h"

TConnectedWebClient::TConnectedWebClient(TSessionLink& session, QObject* owner)
    : TWebClient(owner), Session(&session) {}

void TConnectedWebClient::Superseded() {
  // Disconnects only an open session, then throws, so no caller receives the reply.
  if (Session->IsConnected()) Session->Disconnect();
  throw EUpdateNeededError();
}

std::unique_ptr<pugi::xml_document> TConnectedWebClient::ReceivedDataToXMLDocument() {
  auto document = TWebClient::ReceivedDataToXMLDocument();
  const std::string root = document->document_element().name();
  if (root == kt::wire::doc::kNotConnected) throw ENotConnectedError();
  if (root == kt::wire::doc::kSuperseded) Superseded();
  return document;
}

std::string TConnectedWebClient::ReceivedDataToAnsiString() {
  std::string text = TWebClient::ReceivedDataToAnsiString();
  // The text must match exactly; any other wording is returned as ordinary data.
  if (text == "<not_connected/>") throw ENotConnectedError();
  if (text == "<superseded/>") Superseded();
  return text;
}
