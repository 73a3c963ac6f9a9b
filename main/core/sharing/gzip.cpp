/*
 * Wraps one gzip run of the library's gt call; the command struct points into the object's own
 * strings and back to the object itself.
 */
#include "core/sharing/gzip.h"

TGZip::TGZip() {
  Command_.ulgtStructSize = GTCMDSTRUCT_SIZE;
  Command_.lCompFactor = 9;
  Command_.bNoDirectoryNames = 1;
  Command_.lpMinorStatus = &TGZip::StatusProc;
  // The struct stores this as user data for StatusProc, which is why copying is deleted.
  Command_.lpMinorUserData = this;
}

void TGZip::SetFile(const std::string& name) {
  ItemList_ = "\"" + name + "\"";
  GTFile_ = "\"" + name + ".gz\"";
  // These pointers point into the members, which must stay unchanged until Execute returns.
  Command_.lpszItemList = ItemList_.c_str();
  Command_.lpszGTFile = GTFile_.c_str();
}

int32_t TGZip::Execute() {
  Command_.lFunction = GT_FUNCTION_GZIP;
  return gt(&Command_);
}

int32_t BNGT32_CALLBACK TGZip::StatusProc(const char*, int32_t percent, int32_t, void* userData) {
  auto* self = static_cast<TGZip*>(userData);
  self->Percent = percent;
  if (self->OnProgress) self->OnProgress(*self);
  return 0;  // never cancels
}
