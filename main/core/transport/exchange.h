#pragma once
// The one way a feature talks to a page of the server: post a document, wait
// for the reply, read it as XML and check its envelope. An error the server
// reports comes out as one EXMLResponseError carrying the server's code.
#include <memory>
#include <pugixml.hpp>
#include <string>

class TWebClient;

// Posts `body` (any bytes, sent unchanged) to `page` through `client` and
// returns the checked reply. Raises what the transport raises (a session
// client also raises for a session that is gone), EInvalidXMLError for a
// reply without a root element, EXMLResponseError for an `error` reply.
std::unique_ptr<pugi::xml_document> Exchange(TWebClient& client, const std::string& page,
                                             const std::string& body);

// The second half of Exchange, for a caller that looks at the client between
// the post and the reading (the login takes the session cookie first).
std::unique_ptr<pugi::xml_document> CheckedReply(TWebClient& client);
