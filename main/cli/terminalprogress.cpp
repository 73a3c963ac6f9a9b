/*
 * Draws step progress in one of two modes chosen at construction. On a terminal, every change goes
 * through Redraw, which rebuilds "[step/steps] name: text" plus a percent bar and rewrites the
 * line after a carriage return, at most every 50 ms unless forced. Elsewhere Redraw does nothing,
 * and LeaveStep prints a step's last text when SetStep moves on or Finish is called. Finish closes
 * the line and clears the texts, and the destructor calls it.
 */
#include "cli/terminalprogress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>

namespace {
constexpr int BarWidth = 20;
}

TTerminalProgress::TTerminalProgress(std::ostream& out, bool terminal, int width)
    : Out_(out), Terminal_(terminal), Width_(std::max(width, 20)) {}

TTerminalProgress::~TTerminalProgress() {
  Finish();
}

bool TTerminalProgress::StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

int TTerminalProgress::TerminalWidth() {
  // A COLUMNS value that is not a positive number (atoi gives 0 for text) falls through to the
  // terminal size.
  if (const char* columns = std::getenv("COLUMNS")) {
    const int value = std::atoi(columns);
    if (value > 0) return value;
  }
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void TTerminalProgress::SetCaption(const std::string& caption) {
  // Finish runs first so the caption never lands inside a half-drawn line.
  Finish();
  Out_ << caption << "\n";
  Out_.flush();
}

void TTerminalProgress::SetStepTexts(const std::vector<std::string>& texts) {
  Names_ = texts;
  Texts_.assign(texts.size(), std::string());
  Current_ = 0;
}

void TTerminalProgress::SetStep(int index) {
  const int last = std::max(static_cast<int>(Names_.size()) - 1, 0);
  // With three names, SetStep(7) becomes step 2; with no names, every index becomes 0. The bar
  // position restarts below, but its maximum does not.
  index = std::clamp(index, 0, last);
  if (index != Current_) LeaveStep();
  Current_ = index;
  Position_ = 0;
  Redraw(true);
}

void TTerminalProgress::SetText(const std::string& text) {
  // Grows the text list when SetText comes before SetStepTexts.
  if (Current_ >= static_cast<int>(Texts_.size())) Texts_.resize(Current_ + 1);
  Texts_[Current_] = text;
  Redraw(false);
}

void TTerminalProgress::SetBarMaximum(uint32_t maximum) {
  Maximum_ = maximum;
  Redraw(false);
}

void TTerminalProgress::SetBarPosition(uint32_t position) {
  Position_ = position;
  Redraw(false);
}

void TTerminalProgress::Finish() {
  if (Terminal_) {
    if (LineOpen_) {
      Redraw(true);  // what the throttle held back
      Out_ << "\n";
    }
  } else {
    // In plain mode, the current step's last text is written now.
    LeaveStep();
  }
  LineOpen_ = false;
  LastDrawn_.clear();
  Texts_.assign(Names_.size(), std::string());
  Out_.flush();
}

// Plain output: the step just left, with its last text, on a line of its own.
void TTerminalProgress::LeaveStep() {
  if (Terminal_ || Current_ >= static_cast<int>(Texts_.size())) return;
  std::string& text = Texts_[Current_];
  if (text.empty()) return;
  const std::string name = Current_ < static_cast<int>(Names_.size()) ? Names_[Current_] : "";
  Out_ << "  " << name << (name.empty() ? "" : ": ") << text << "\n";
  // The text is cleared so a later Finish or step change does not print it twice.
  text.clear();
}

int TTerminalProgress::Percent() const {
  if (Maximum_ == 0) return 0;
  // The 64-bit product keeps a large position times 100 from overflowing; a position past the
  // maximum shows 100.
  return static_cast<int>(std::min<uint64_t>(100, uint64_t{Position_} * 100 / Maximum_));
}

void TTerminalProgress::Redraw(bool force) {
  if (!Terminal_) return;
  const int steps = std::max(static_cast<int>(Names_.size()), 1);
  const int percent = Percent();
  const int filled = percent * BarWidth / 100;
  std::string bar = "[" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + "] " +
                    std::to_string(percent) + "%";
  std::string line = "[" + std::to_string(Current_ + 1) + "/" + std::to_string(steps) + "] ";
  if (Current_ < static_cast<int>(Names_.size())) line += Names_[Current_];
  const std::string text = Current_ < static_cast<int>(Texts_.size()) ? Texts_[Current_] : "";
  if (!text.empty()) line += ": " + text;
  // The bar keeps its place at the end; the text gives way (cut at a
  // character, not inside one).
  const size_t total = static_cast<size_t>(Width_ - 1);
  // The bar plus 21 columns must fit, or the bar is dropped. At width 40 the 26-character bar for
  // "45%" leaves too little room and is dropped.
  if (bar.size() + 21 > total) bar.clear();
  const size_t room = total - bar.size() - (bar.empty() ? 0 : 1);
  if (line.size() > room) {
    // room is at least 19, so the cut stays positive. The cut steps back off UTF-8 continuation
    // bytes so it never splits a character.
    size_t cut = room - 3;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line = line.substr(0, cut) + "...";
  }
  // The spaces push the bar to the right edge of the line.
  if (!bar.empty()) line += std::string(room - std::min(room, line.size()), ' ') + " " + bar;
  // A busy operation reports thousands of times a second: redraw at most
  // every 50 ms, except for a new step.
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - LastDrawTime_ < std::chrono::milliseconds(50)) return;
  LastDrawTime_ = now;
  if (!force && line == LastDrawn_) return;
  LastDrawn_ = line;
  // "\033[K" clears whatever a longer earlier line left to the right.
  Out_ << "\r" << line << "\033[K";
  Out_.flush();
  LineOpen_ = true;
}
