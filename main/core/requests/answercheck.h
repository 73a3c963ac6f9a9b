#pragma once
// Before an answer leaves the owner's computer: the requested individual is
// looked up in the owner's own file and compared with what the request
// names, and what the answer will send is summed up for the owner.
#include <cstdint>
#include <functional>
#include <string>

#include "core/base/veskerrors.h"

namespace kt::winnow {
class WinnowGEDCOM;
}
class TGedcomQuestion;

// The request cannot be answered from the file as it is (messages 1552, 1553).
class EAnswerRefusedError : public EVeskError {
 public:
  using EVeskError::EVeskError;
};

// What an extract holds.
struct TAnswerPreview {
  int People = 0;
  int Living = 0;  // of People, sent as "Living" with their family links only
  int Families = 0;
  int Sources = 0;
  int Notes = 0;
  int Others = 0;  // repositories, media, submitters
  // One sentence (message 1554).
  std::string Text() const;
};

// Asked with the preview before the answer is posted; false keeps it back.
using TAnswerConfirm = std::function<bool(const TAnswerPreview&)>;

// The name the server shows for an individual of a summary: its given names
// and its last name as the summary writes them, in UTF-8.
std::string SummaryFullName(const std::string& firstNames, const std::string& lastName);

// The index in the analysed file `fileName` of the individual `id` that
// `question` asks about, after checking that the file still holds that
// person: EIndividualNotFoundError when it holds no such identifier,
// EAnswerRefusedError when the name there (or the years, when the request
// names years) differs from the request's, the file having changed since it
// was shared, or when the person is living.
int32_t CheckRequestedIndividual(kt::winnow::WinnowGEDCOM& winnower, const TGedcomQuestion& question,
                                 const std::string& id, const std::string& fileName);

// What the extract `winnower` has just written holds.
TAnswerPreview PreviewOfExtract(const kt::winnow::WinnowGEDCOM& winnower);
