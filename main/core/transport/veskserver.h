#pragma once
// The server's pages and the helpers every hand-built server document uses.
#include <string>

#include "kintrail/platform/datetime.h"
#include "kintrail/wire/pages.h"

namespace page = kt::wire::page;

// `text` as a complete double-quoted attribute value, in the platform's XML
// text for requests (kRequestAttribute): '"', '&' and '<' become entities,
// '>' and the apostrophe stay, UTF-8 stays as it is.
std::string QuoteAttribute(const std::string& text);

// Reads "%04d-%02d-%02dT%02d:%02d:%02d" (local time, anything after the
// seconds ignored); `def` when fewer than six numbers are read. An impossible
// date or time raises EConvertError.
kt::DateTime ServerDateTime(const std::string& text, kt::DateTime def);
