#pragma once
// The viewer's document: one analysis object of the GEDCOM library, the
// counts of the loaded file and its path. Loading goes through here only, so
// the windows never talk to the library themselves.
#include <QFile>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "winnowaccess.h"

namespace ktviewer {

// What the window does around a load: the progress window and the cursor.
class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  // The file exists and its reading starts: `gaugeMax` estimates the records.
  virtual void LoadStarting(int32_t gaugeMax, const QString& progressText) = 0;
  // Individuals plus marriages read so far.
  virtual void LoadProgress(int32_t value) = 0;
  // Reading ended, successfully or not.
  virtual void LoadFinished() = 0;
};

// A file offered for loading that is not a GEDCOM file; nothing was changed.
class NotGedcomError : public std::runtime_error {
 public:
  explicit NotGedcomError(const QString& fileName)
      : std::runtime_error("not a GEDCOM file: " + fileName.toStdString()) {}
};

// Whether the first bytes of a file are those of a GEDCOM file: after a
// byte-order mark and blank lines, a "0 HEAD" line (UTF-16 read by its ASCII
// bytes).
bool LooksLikeGedcom(std::string_view head);

// An individual's name as the file writes it.
struct DisplayName {
  QString surname;
  QString givenNames;
};

class ViewerDocument {
 public:
  ViewerDocument();
  ~ViewerDocument();
  ViewerDocument(const ViewerDocument&) = delete;
  ViewerDocument& operator=(const ViewerDocument&) = delete;

  // Reads `fileName` into the analysis object. False, with nothing changed,
  // when no file exists there or a load is already running. A file that is
  // not GEDCOM throws NotGedcomError before anything changes. A failure of
  // the library leaves the document empty and is passed on.
  bool LoadGedcomFile(const QString& fileName, LoadObserver* observer = nullptr);

  // Empties the analysis object (the window is closing); not during a load.
  void Clear();

  bool IsLoading() const { return loading_; }
  int32_t individualNumber() const { return individualNumber_; }
  int32_t unionNumber() const { return unionNumber_; }
  const QString& currentFileName() const { return currentFileName_; }

  // The library's lists. Indexes outside them give nothing (-1, null), so a
  // stale index (a list entry of an earlier file) can do no harm.
  int32_t IndividualCount() const;
  int32_t MarriageCount() const;
  IndividualPtr Individual(int32_t index) const;
  MarriagePtr Marriage(int32_t index) const;
  int32_t FindIndiv(const std::string& id) const;
  int32_t FindFam(const std::string& id) const;

  // Text of raw record bytes (gedcomString), decoded as the file was written.
  QString RawText(std::string_view bytes) const;

  // The name of the file's NAME line, accents and capitals kept; the
  // library's folded names (what it searches with) when there is none.
  DisplayName NameOf(const kt::winnow::TCGedcomIndividual& individual) const;
  // "Given Names Surname".
  QString FullNameOf(const kt::winnow::TCGedcomIndividual& individual) const;

  // A raw record indented for the raw-data window, its note pointers replaced
  // by the notes' texts and its partner and child pointers named.
  QString RecordForDisplay(std::string_view record) const;

  // Text of the loaded file's NOTE record `id` (bytes as in the file, lines
  // joined by line feeds), or nothing. The file's notes are indexed on first
  // use.
  std::optional<std::string> NoteText(const std::string& id) const;
  // The raw lines (CR LF ends, bytes as in the file) of the loaded file's
  // record `id` when it is neither an individual nor a family (a source, a
  // note, a repository), or nothing.
  std::optional<std::string> OtherRecord(const std::string& id) const;

 private:
  class EventSink;
  // Opens the loaded file at the first line of record `id`.
  bool SeekOtherRecord(QFile& file, const std::string& id) const;
  std::shared_ptr<kt::winnow::WinnowGEDCOM> winnow_;
  uint32_t sinkCookie_ = 0;
  std::unique_ptr<EventSink> sink_;
  LoadObserver* observer_ = nullptr;
  bool loading_ = false;
  int32_t individualNumber_ = 0;
  int32_t unionNumber_ = 0;
  QString currentFileName_;
  // Offsets of the records other than individuals and families of the
  // loaded file, built on first use.
  mutable std::optional<std::map<std::string, int64_t>> noteOffsets_;
};

// The path as the progress label shows it: longer than 45 characters, its
// first 8, "..." and its last 35.
QString ShortenPathForProgress(const QString& path);

}  // namespace ktviewer
