/*
 * Wraps the library's GEDCOM analysis object for the viewer. LoadGedcomFile checks the file's
 * head, empties the object and has the library read the file, while the nested EventSink turns its
 * per-record callbacks into progress for an optional observer. Records are then reached by index
 * and decoded by the character set the library reports. Notes and other level-0 records the
 * library does not keep are read straight from the loaded file through an offset index built on
 * first use and dropped by each load.
 */
#include "viewerdocument.h"

#include <cctype>

#include <QFile>
#include <QFileInfo>

#include <kintrail/winnow/factory.h>
#include <kintrail/winnow/mfunctions.h>
#include <kintrail/winnow/winnowgedcom.h>

#include "progressgauge.h"
#include "rawrecord.h"
#include "texttable.h"

namespace ktviewer {

// Forwards the library's reading events to the document's counts.
class ViewerDocument::EventSink final : public kt::winnow::WinnowGEDCOMEvents {
 public:
  explicit EventSink(ViewerDocument& document) : document_(document) {}

  // The library passes a running count; the observer gets individuals plus unions, so 120 and 40
  // report 160.
  void OnAddIndividual(int32_t numberOfIndividual, int32_t /*status*/) override {
    document_.individualNumber_ = numberOfIndividual;
    Report();
  }
  void OnAddMarriage(int32_t numberOfMarriages, int32_t /*status*/) override {
    document_.unionNumber_ = numberOfMarriages;
    Report();
  }

 private:
  void Report() {
    if (document_.observer_)
      document_.observer_->LoadProgress(document_.individualNumber_ + document_.unionNumber_);
  }
  ViewerDocument& document_;
};

ViewerDocument::ViewerDocument()
    : winnow_(kt::winnow::CreateWinnowGEDCOM()), sink_(std::make_unique<EventSink>(*this)) {
  sinkCookie_ = winnow_->Advise(sink_.get());
}

// Detaches the sink in the body, before sink_ is destroyed, so the library holds no pointer to a
// freed sink.
ViewerDocument::~ViewerDocument() {
  winnow_->Unadvise(sinkCookie_);
}

// Returns false, with no observer call, while a load runs or for an empty or non-file name. It
// throws NotGedcomError when the head is not GEDCOM and rethrows whatever the library throws, both
// after LoadScope has ended the load.
bool ViewerDocument::LoadGedcomFile(const QString& fileName, LoadObserver* observer) {
  // The library lets window messages run while it reads; a second load
  // started from there would analyse into the object that is being filled.
  if (loading_) return false;
  const QFileInfo file(fileName);
  if (fileName.isEmpty() || !file.isFile()) return false;

  // Runs on return and on every throw once created: it clears loading_ and drops the observer
  // after LoadFinished, so a rejected file gets LoadFinished without LoadStarting.
  struct LoadScope {
    ViewerDocument& document;
    ~LoadScope() {
      document.loading_ = false;
      if (document.observer_) document.observer_->LoadFinished();
      document.observer_ = nullptr;
    }
  };
  loading_ = true;
  observer_ = observer;
  LoadScope scope{*this};

  {
    // Reject what is not GEDCOM before the loaded file is emptied.
    QFile sniff(fileName);
    if (sniff.open(QIODevice::ReadOnly)) {
      // The first 4096 bytes are enough to find the first line; a file that does not open skips
      // the check.
      const QByteArray head = sniff.read(4096);
      // A file that cannot be read is the library's to report.
      if (sniff.error() == QFileDevice::NoError &&
          !LooksLikeGedcom(std::string_view(head.constData(), static_cast<size_t>(head.size()))))
        throw NotGedcomError(fileName);
    }
  }
  individualNumber_ = 0;
  unionNumber_ = 0;
  // Drops the previous file's note index; SeekOtherRecord rebuilds it on the next look-up.
  noteOffsets_.reset();
  if (observer_)
    observer_->LoadStarting(GaugeMaxForFileLength(file.size()),
                            Texts().LoadingFilePrefix + ShortenPathForProgress(fileName));
  winnow_->removeAll();
  try {
    winnow_->AnalyzeGedcom(fileName.toStdString(), true);
  } catch (...) {
    // What was read belongs to no file: forget it rather than show half a tree.
    winnow_->removeAll();
    individualNumber_ = 0;
    unionNumber_ = 0;
    currentFileName_.clear();
    throw;
  }
  unionNumber_ = winnow_->LMarriagesCount;
  individualNumber_ = winnow_->LIndividualsCount;
  currentFileName_ = fileName;
  return true;
}

void ViewerDocument::Clear() {
  // Ignored while loading, for the same reason as a second load; it empties only the library and
  // keeps currentFileName_ and the note index.
  if (loading_) return;
  winnow_->removeAll();
}

int32_t ViewerDocument::IndividualCount() const {
  return winnow_->LIndividualsCount;
}
int32_t ViewerDocument::MarriageCount() const {
  return winnow_->LMarriagesCount;
}

IndividualPtr ViewerDocument::Individual(int32_t index) const {
  // Out-of-range indexes give null without reaching the library, so a find result can be passed
  // straight in, as RecordForDisplay does.
  if (index < 0 || index >= IndividualCount()) return nullptr;
  return winnow_->getIndiv(index);
}

MarriagePtr ViewerDocument::Marriage(int32_t index) const {
  if (index < 0 || index >= MarriageCount()) return nullptr;
  return winnow_->getMarri(index);
}

int32_t ViewerDocument::FindIndiv(const std::string& id) const {
  return winnow_->FindIndiv(id);
}
int32_t ViewerDocument::FindFam(const std::string& id) const {
  return winnow_->FindFam(id);
}

QString ViewerDocument::RawText(std::string_view bytes) const {
  // UTF-8 is decoded directly, ANSEL and IBM PC (either spelling) are first converted to
  // Windows-1252, and any other set name is taken as Windows-1252.
  const std::string& charSet = winnow_->RecordTextCharSet();
  if (charSet == "UTF-8")
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (charSet == "ANSEL") return FromWinnowText(kt::winnow::MFunctions::AnselToAnsi(bytes));
  if (charSet == "IBMPC" || charSet == "IBM PC")
    return FromWinnowText(kt::winnow::MFunctions::IbmPcToAnsi(bytes));
  return FromWinnowText(bytes);
}

DisplayName ViewerDocument::NameOf(const kt::winnow::TCGedcomIndividual& individual) const {
  const WrittenName written = getWrittenName(individual.gedcomString);
  if (!written.found)
    return {FromWinnowText(individual.Name), FromWinnowText(individual.firstNames)};
  // ANSEL decoding pads combined letters with spaces.
  return {RawText(written.surname).simplified(), RawText(written.givenNames).simplified()};
}

QString ViewerDocument::FullNameOf(const kt::winnow::TCGedcomIndividual& individual) const {
  const DisplayName name = NameOf(individual);
  // Empty parts add no stray space: "Jean" and "Dupont" give "Jean Dupont", and an empty surname
  // gives "Jean".
  if (name.givenNames.isEmpty()) return name.surname;
  if (name.surname.isEmpty()) return name.givenNames;
  return name.givenNames + u' ' + name.surname;
}

QString ViewerDocument::RecordForDisplay(std::string_view record) const {
  // Names stay in file bytes here, like the rest of the record, so the spelled-out and indented
  // text is decoded only once, at the end.
  const std::string spelled = SpellOutPointers(
      record, [this](const std::string& id) { return NoteText(id); },
      [this](const std::string& id) -> std::optional<std::string> {
        const IndividualPtr person = Individual(FindIndiv(id));
        if (!person) return std::nullopt;
        const WrittenName written = getWrittenName(person->gedcomString);
        if (!written.found) return std::nullopt;
        if (written.givenNames.empty()) return written.surname;
        if (written.surname.empty()) return written.givenNames;
        return written.givenNames + ' ' + written.surname;
      });
  return RawText(FormatRawGedcomString(spelled));
}

namespace {

// Caps a note or record read from the file at 1 MiB; the check comes before each line, so a result
// can pass it by one line.
constexpr int64_t kMaxNoteBytes = 1 << 20;

// "0 @N1@ NOTE text" or "0 @S1@ SOUR": a record other than an individual or
// a family, which the library does not keep; `tag` gets its tag.
bool IsOtherRecordLine(const QByteArray& line, QByteArray* id, QByteArray* tag) {
  // For "0 @N1@ NOTE text", close is 5, the tag runs from 7 to the space at 11 ("NOTE") and the id
  // is "N1"; ids and tags are upper-cased, which makes look-ups case-insensitive.
  if (!line.startsWith("0 @")) return false;
  const qsizetype close = line.indexOf('@', 3);
  if (close < 0 || close + 1 >= line.size() || line[close + 1] != ' ') return false;
  const qsizetype tagEnd = line.indexOf(' ', close + 2);
  *tag = line.mid(close + 2, tagEnd < 0 ? -1 : tagEnd - close - 2).toUpper();
  if (tag->isEmpty() || *tag == "INDI" || *tag == "FAM") return false;
  *id = line.mid(3, close - 3).toUpper();
  return true;
}

bool IsNoteRecordLine(const QByteArray& line, QByteArray* id) {
  QByteArray tag;
  return IsOtherRecordLine(line, id, &tag) && tag == "NOTE";
}

QByteArray TrimmedLine(QByteArray line) {
  while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r')) line.chop(1);
  return line;
}

}  // namespace

bool ViewerDocument::SeekOtherRecord(QFile& file, const std::string& id) const {
  if (currentFileName_.isEmpty()) return false;
  file.setFileName(currentFileName_);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // One pass over the whole file maps each other-record id to the byte offset of its header line;
  // for a duplicate id the first offset stays, because emplace does not replace. A line longer
  // than 64 KiB is read in pieces.
  if (!noteOffsets_) {
    noteOffsets_.emplace();
    QByteArray recordId, tag;
    while (!file.atEnd()) {
      const int64_t offset = file.pos();
      const QByteArray line = TrimmedLine(file.readLine(64 * 1024));
      if (IsOtherRecordLine(line, &recordId, &tag))
        noteOffsets_->emplace(recordId.toStdString(), offset);
    }
  }
  std::string key = id;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto found = noteOffsets_->find(key);
  // On success the file stays open and positioned at the record's header line for the caller.
  return found != noteOffsets_->end() && file.seek(found->second);
}

std::optional<std::string> ViewerDocument::NoteText(const std::string& id) const {
  QFile file;
  if (!SeekOtherRecord(file, id)) return std::nullopt;
  QByteArray noteId;
  const QByteArray first = TrimmedLine(file.readLine(64 * 1024));
  if (!IsNoteRecordLine(first, &noteId)) return std::nullopt;  // the file changed since
  // Skips " NOTE" and the space after it, so "0 @N1@ NOTE Born abroad" starts the text with "Born
  // abroad"; a header with no text gives an empty first line.
  std::string text = first.mid(first.indexOf(" NOTE") + 6).toStdString();
  while (!file.atEnd() && static_cast<int64_t>(text.size()) < kMaxNoteBytes) {
    const QByteArray line = TrimmedLine(file.readLine(64 * 1024));
    // The next level-0 line ends the note; CONT adds a line break before its value, CONC joins
    // directly, and any other line is skipped.
    if (line.startsWith("0 ") || line.startsWith("0\t")) break;
    const qsizetype space = line.indexOf(' ');
    const QByteArray tag = space < 0 ? QByteArray() : line.mid(space + 1, 4);
    // The tag is taken after the first space, so any level width works: "1 CONT x" and "12 CONT x"
    // both give "x".
    const QByteArray value = line.mid(space + 6);
    if (tag == "CONT")
      text += '\n' + value.toStdString();
    else if (tag == "CONC")
      text += value.toStdString();
  }
  return text;
}

std::optional<std::string> ViewerDocument::OtherRecord(const std::string& id) const {
  QFile file;
  if (!SeekOtherRecord(file, id)) return std::nullopt;
  QByteArray recordId, tag;
  QByteArray line = TrimmedLine(file.readLine(64 * 1024));
  if (!IsOtherRecordLine(line, &recordId, &tag)) return std::nullopt;
  std::string record;
  while (static_cast<int64_t>(record.size()) < kMaxNoteBytes) {
    // Each line gets CR LF back, giving the record in the form the raw-record helpers read.
    record += line.toStdString() + "\r\n";
    if (file.atEnd()) break;
    line = TrimmedLine(file.readLine(64 * 1024));
    if (line.startsWith("0 ") || line.startsWith("0\t")) break;
  }
  return record;
}

// Accepts text whose first non-blank line is "0 HEAD" in any case and spacing. A byte-order mark
// is skipped and NUL bytes are dropped, so UTF-16 in either byte order is checked as ASCII.
bool LooksLikeGedcom(std::string_view head) {
  std::string ascii;
  size_t start = 0;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") start = 2;
  for (size_t i = start; i < head.size(); ++i)
    if (head[i] != '\0') ascii += head[i];
  const size_t first = ascii.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  std::string_view line = std::string_view(ascii).substr(first);
  line = line.substr(0, line.find_first_of("\r\n"));
  // The line needs at least six characters, as in "0 HEAD", and a level of exactly "0" followed by
  // a space or tab, so "00 HEAD" is rejected.
  if (line.size() < 6 || line[0] != '0' || (line[1] != ' ' && line[1] != '\t')) return false;
  const size_t tag = line.find_first_not_of(" \t", 1);
  if (tag == std::string_view::npos) return false;
  std::string word(line.substr(tag, line.find_first_of(" \t", tag) - tag));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "HEAD";
}

QString ShortenPathForProgress(const QString& path) {
  // Keeps the first 8 and the last 35 characters around "...": a 60-character path becomes 46
  // characters, with its start and its file name still visible.
  if (path.size() <= 45) return path;
  return path.left(8) + QStringLiteral("...") + path.right(35);
}

}  // namespace ktviewer
