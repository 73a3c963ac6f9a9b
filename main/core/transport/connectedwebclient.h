#pragma once
// A web client bound to the session: it carries the session cookie and
// recognises the two replies by which any page says that the session is gone
// (<not_connected/>) or that this version may no longer be used (<superseded/>).
#include "core/base/veskerrors.h"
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

// The server no longer accepts this version (the login's code 1, or a
// <superseded/> reply): the session is over.
class EUpdateNeededError : public EConnectionError {
 public:
  EUpdateNeededError()
      : EConnectionError("You must update your installation to the latest version.") {}
};

// The server refused the login.
class ECouldNotConnectError : public EVeskError {
 public:
  ECouldNotConnectError() : EVeskError("Could not connect.") {}
};

// No session: the client is offline, or the server ended the session.
class ENotConnectedError : public EConnectionError {
 public:
  ENotConnectedError() : EConnectionError("Attempting to get data while not connected.") {}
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
