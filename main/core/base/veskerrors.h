#pragma once
// The client's one family of failures. Every failure the client reports is
// an EVeskError: a message the general error display and vesk-cli show as it
// is, and the server's error code when the server reported the failure. A
// subclass exists only where some caller acts on it differently.
#include <cstdint>
#include <stdexcept>
#include <string>

class EVeskError : public std::runtime_error {
 public:
  explicit EVeskError(const std::string& message, int32_t code = 0)
      : std::runtime_error(message), Code(code) {}
  // The code of the server's `error` reply; 0 when the server reported nothing.
  int32_t Code;
};

// The connection or the session failed, not one exchange: every following
// exchange would meet it too, so a run over several entries stops at it.
class EConnectionError : public EVeskError {
 public:
  using EVeskError::EVeskError;
};

// A text that does not convert to the number, boolean or date asked for.
class EConvertError : public EVeskError {
 public:
  using EVeskError::EVeskError;
};

// Parses the whole of `text` as a signed decimal 32-bit integer.
bool TryParseInt(const std::string& text, int& value);
// The same, raising EConvertError ("'abc' is not a valid integer value").
int ParseInt(const std::string& text);

// A programming error caught at run time (a precondition that callers must
// keep); its message names the condition, e.g. "FCurrentPage>0". Not a
// failure of the client's work, so not an EVeskError.
class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
