#pragma once
// The library-wide output channel: per-thread settings and the one file an
// output (summary or extract) is written to.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <kintrail/platform/text.h>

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
// blocks; the file receives exactly the same bytes.
class OutputBuffer {
 public:
  OutputBuffer() { buffer_.reserve(4096); }
  // Starts the output (writes StringAtBeginning) at once, so that a file that
  // cannot be created fails before anything else happens.
  void Start() { WriteOutput({}, true); }
  OutputBuffer& operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushSize) Flush();
    return *this;
  }
  OutputBuffer& operator<<(char c) {
    buffer_ += c;
    return *this;
  }
  OutputBuffer& operator<<(long long number);
  void Flush() {
    if (buffer_.empty()) return;
    WriteOutput(buffer_, false);
    buffer_.clear();
  }
  void Finish() {
    Flush();
    FinishOutput();
  }

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  std::string buffer_;
};

namespace xmltext {
// Bytes an attribute value carries as they are: not & < ' ", not a control
// byte (tab is fine), not 0x80-0x9F (Windows-1252 letters outside Latin-1).
constexpr std::array<bool, 256> MakePlainTable() {
  std::array<bool, 256> plain{};
  for (int c = 0; c < 256; ++c) plain[c] = (c >= 32 && c < 0x80) || c > 0x9F || c == '\t';
  for (char c : {'&', '<', '\'', '"'}) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}
constexpr auto kPlain = MakePlainTable();
}  // namespace xmltext

// Text of an attribute value. "&" first, so that the other escapes are not
// escaped again; ">" stays. The bytes 0x80-0x9F, which Windows-1252 uses for
// characters outside Latin-1 (Œ, Š, Ÿ ...), become character references: the
// document is declared ISO-8859-1, where those bytes would read as control
// characters. Control bytes (below 32, tab apart), which no XML document may
// hold, are dropped: the reading keeps them out of the model, this guards
// what a host writes into it. Inline: the summary calls it for every field.
inline void AppendXmlEscaped(OutputBuffer& out, std::string_view text) {
  size_t done = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (xmltext::kPlain[c]) continue;
    out << text.substr(done, i - done);
    switch (c) {
      case '&': out << "&amp;"; break;
      case '<': out << "&lt;"; break;
      case '\'': out << "&apos;"; break;
      case '"': out << "&quot;"; break;
      default:
        if (c >= 32) out << "&#" << static_cast<long long>(kt::Win1252ToCodePoint(c)) << ';';
        break;
    }
    done = i + 1;
  }
  out << text.substr(done);
}

}  // namespace kt::winnow
