#pragma once
// Step progress on a text stream: on a terminal one line redrawn in place
// (step, its text, a bar); elsewhere (a pipe, a log) one plain line per step,
// its last text, written when the step is left.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/base/stepprogress.h"

class TTerminalProgress : public TStepProgress {
 public:
  // `terminal`: redraw one line; `width`: the terminal's columns.
  TTerminalProgress(std::ostream& out, bool terminal, int width = 80);
  ~TTerminalProgress() override;

  // Whether standard error is a terminal, and its width (COLUMNS, the
  // terminal's size, else 80).
  static bool StandardErrorIsTerminal();
  static int TerminalWidth();

  void SetCaption(const std::string& caption) override;
  void SetStepTexts(const std::vector<std::string>& texts) override;
  void SetStep(int index) override;
  int CurrentStep() const override { return Current_; }
  void SetText(const std::string& text) override;
  void SetBarMaximum(uint32_t maximum) override;
  void SetBarPosition(uint32_t position) override;

  // Ends the operation: the current step's line is written out for good.
  void Finish();

 private:
  void LeaveStep();
  void Redraw(bool force);
  int Percent() const;

  std::ostream& Out_;
  bool Terminal_;
  int Width_;
  std::vector<std::string> Names_;
  std::vector<std::string> Texts_;
  int Current_ = 0;
  uint32_t Maximum_ = 100;
  uint32_t Position_ = 0;
  bool LineOpen_ = false;
  std::string LastDrawn_;
  std::chrono::steady_clock::time_point LastDrawTime_{};
};
