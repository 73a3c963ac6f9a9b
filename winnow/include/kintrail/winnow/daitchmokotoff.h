#pragma once
// The Daitch–Mokotoff soundex of a name: the six-digit codes under which
// spellings that sound alike meet (SCHMIDT, SCHMITT, SCHMID and SMITH share
// 463000). Texts are single-byte Windows-1252, like the rest of the library.
#include <string>
#include <string_view>
#include <vector>

#include <kintrail/winnow/export.h>

namespace kt::winnow {

// The codes of `name`, folded as NormalizeNameFully folds it: one code, or
// several where a letter group sounds two ways (PETERS: 739400 734000), in the
// order of the table's readings, without repeats. Every character that is not
// a letter (apostrophes, hyphens, spaces) is left out, so that a name of several
// words is coded as one word. A name without letters has no code.
WINNOW_EXPORT std::vector<std::string> DaitchMokotoffCodes(std::string_view name);

// DaitchMokotoffCodes for UTF-8 text, for hosts that keep UTF-8 strings.
WINNOW_EXPORT std::vector<std::string> DaitchMokotoffCodesUtf8(std::string_view utf8);

}  // namespace kt::winnow
