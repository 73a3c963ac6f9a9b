#pragma once
// A web client bound to the session: it carries the session cookie and
// recognises the two replies by which any page says that the session is gone
// (<not_connected/>) or that this version may no longer be used (<superseded/>).
#include <stdexcept>

#include "core/transport/webclient.h"

// What a session client asks of the session that made it: whether it is
// still open, and to end it. The session (TWebClientFactory) implements it,
// so the client does not depend on the session's class.
class TSessionLink {
 public:
  virtual ~TSessionLink() = default;
  virtual bool IsConnected() const = 0;
  virtual void Disconnect() = 0;
};

class EUpdateNeededError : public std::runtime_error {
 public:
  EUpdateNeededError()
      : std::runtime_error("You must update your installation to the latest version.") {}
};

class ECouldNotConnectError : public std::runtime_error {
 public:
  ECouldNotConnectError() : std::runtime_error("Could not connect.") {}
};

class ENotConnectedError : public std::runtime_error {
 public:
  ENotConnectedError() : std::runtime_error("Attempting to get data while not connected.") {}
};

class TConnectedWebClient : public TWebClient {
  Q_OBJECT

 public:
  explicit TConnectedWebClient(TSessionLink& session, QObject* owner = nullptr);

  TSessionLink* Session;  // not owned

  // Raise ENotConnectedError for not_connected; for superseded, end the
  // session when it is still open and raise EUpdateNeededError.
  std::unique_ptr<pugi::xml_document> ReceivedDataToXMLDocument() override;
  std::string ReceivedDataToAnsiString() override;

 private:
  [[noreturn]] void Superseded();
};
