#include "kintrail/wire/name_key.h"

#include <kintrail/platform/text.h>
#include <kintrail/winnow/mfunctions.h>

namespace kt::wire {

std::string LastNameKey(std::string_view utf8) {
  return Win1252ToUtf8(kt::winnow::MFunctions::NormalizeName(Utf8ToWin1252(utf8)));
}

std::string ContainsKey(std::string_view utf8) {
  return Win1252ToUtf8(kt::winnow::MFunctions::NormalizeNameFully(Utf8ToWin1252(utf8)));
}

}  // namespace kt::wire
