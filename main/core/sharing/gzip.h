#pragma once
// TGZip: one gzip compression of one file through the compression library's
// gt entry point: the file is stored under its name without folder, at level
// 9, into the same name plus ".gz", reporting its progress.
#include <cstdint>
#include <functional>
#include <string>

#include "bngt32.h"

class TGZip {
 public:
  TGZip();
  TGZip(const TGZip&) = delete;
  TGZip& operator=(const TGZip&) = delete;

  // The item is `name`, the target `name` + ".gz" (both quoted for gt).
  void SetFile(const std::string& name);
  // Runs gt; returns its result code (0 success). The library shows its own
  // message on failure.
  int32_t Execute();

  // Called from within Execute with the wrapper, after Percent changed.
  std::function<void(TGZip&)> OnProgress;
  int32_t Percent = 0;

  const GTCMDSTRUCT& Command() const { return Command_; }

 private:
  static int32_t BNGT32_CALLBACK StatusProc(const char* itemName, int32_t percent, int32_t kind,
                                            void* userData);

  GTCMDSTRUCT Command_{};
  std::string ItemList_;
  std::string GTFile_;
};
