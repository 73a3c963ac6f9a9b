#pragma once
// The library-wide output channel: per-thread settings and the one file an
// output (summary or extract) is written to.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <kintrail/platform/xmltext.h>

namespace kt::winnow {

struct OutputSettings {
  std::string OutputFileName;
  std::string StringAtBeginning;
  std::string StringAtEnd;
  int16_t CharEncoding = 0;
  std::FILE* file = nullptr;  // open between the first write and FinishOutput

  OutputSettings() = default;
  OutputSettings(const OutputSettings&) = delete;
  OutputSettings& operator=(const OutputSettings&) = delete;
  ~OutputSettings() {
    if (file != nullptr) std::fclose(file);  // an output that failed half-way
  }
};

// The calling thread's settings.
OutputSettings& ThreadOutput();

// first = true starts an output: the file is created (or emptied) and
// StringAtBeginning plus CR LF written. Then text is written unchanged.
void WriteOutput(std::string_view text, bool first);
// Writes StringAtEnd and closes the file.
void FinishOutput();

// Collects the pieces of an output and hands them to WriteOutput in large
// blocks; the file receives exactly the same bytes. A piece is copied into a
// fixed buffer inline (an output is millions of short pieces: tags, numbers,
// texts of a few bytes), and only a full buffer leaves the caller.
class OutputBuffer {
 public:
  OutputBuffer() : data_(std::make_unique_for_overwrite<char[]>(kSize)) {}
  // Starts the output (writes StringAtBeginning) at once, so that a file that
  // cannot be created fails before anything else happens.
  void Start() { WriteOutput({}, true); }
  OutputBuffer& operator<<(std::string_view text) {
    if (text.size() <= kSize - used_) {
      if (!text.empty()) std::memcpy(data_.get() + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      AppendLong(text);
    }
    return *this;
  }
  OutputBuffer& operator<<(char c) {
    if (used_ == kSize) Flush();
    data_[used_++] = c;
    return *this;
  }
  OutputBuffer& operator<<(long long number) {
    if (kSize - used_ < kDigits) Flush();
    char* start = data_.get() + used_;
    used_ += static_cast<size_t>(std::to_chars(start, start + kDigits, number).ptr - start);
    return *this;
  }
  void Flush() {
    if (used_ == 0) return;
    WriteOutput({data_.get(), used_}, false);
    used_ = 0;
  }
  void Finish() {
    Flush();
    FinishOutput();
  }

 private:
  static constexpr size_t kSize = 1 << 18;
  static constexpr size_t kDigits = 24;  // a long long, sign included, in decimal
  // A piece that does not fit: the buffer is filled and written, and what is
  // left of a piece longer than the buffer goes to the file directly.
  void AppendLong(std::string_view text);

  std::unique_ptr<char[]> data_;
  size_t used_ = 0;
};

// Text of an attribute value, in the platform's XML text for the library's
// documents: Windows-1252 in, ISO-8859-1 out, so the bytes 0x80-0x9F (Œ, Š,
// Ÿ ...) become character references. Inline: the summary calls it for
// every field.
inline void AppendXmlEscaped(OutputBuffer& out, std::string_view text) {
  kt::WriteXmlText(text, kt::kLibraryText, [&out](std::string_view piece) { out << piece; });
}

}  // namespace kt::winnow
