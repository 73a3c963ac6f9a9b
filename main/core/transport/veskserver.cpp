/*
 * Formats attribute values for hand-built request documents and reads the server's date-time text
 * into kt::DateTime.
 */
#include "core/transport/veskserver.h"

#include <cstdio>
#include <stdexcept>

#include "core/base/veskerrors.h"
#include "kintrail/platform/xmltext.h"

std::string QuoteAttribute(const std::string& text) {
  return "\"" + kt::XmlText(text, kt::kRequestAttribute) + "\"";
}

kt::DateTime ServerDateTime(const std::string& text, kt::DateTime def) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // A value that stops after the date converts only three fields, so `def` comes back instead of
  // an error.
  if (std::sscanf(text.c_str(), "%04d-%02d-%02dT%02d:%02d:%02d", &year, &month, &day, &hour,
                  &minute, &second) != 6)
    return def;
  kt::DateTime value;
  // Six numbers that read but name no real moment, such as month 13, raise instead of falling back
  // to `def`.
  if (!kt::DateTime::TryFromFields(year, month, day, hour, minute, second, 0, value))
    throw EConvertError("'" + text + "' is not a valid date and time");
  return value;
}
