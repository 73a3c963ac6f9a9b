#pragma once
// A shared GEDCOM file as the configuration remembers it: its path, the
// server's identifier of its summary and the time of the last upload; its
// status is read from the file system on demand.
#include <memory>
#include <string>

#include "core/base/pointercontainers.h"
#include "core/base/xmlpersist.h"
#include "kintrail/platform/datetime.h"

// The values index the status texts (messages 1796 to 1800).
enum TGedcomStatus {
  gsFileNotFound = 0,
  gsNotAnalyzed = 1,
  gsModifiedSinceUpload = 2,
  gsUpToDate = 3,
  gsAnalyzedNotUploaded = 4,
};

// "File not found", "Not analyzed, not uploaded", ...
std::string GedcomStatusText(TGedcomStatus status);

// Folder of the summary files, with a trailing '/'. The configuration sets it
// to the folder of its file when it loads (by default the data folder).
std::string SummaryFolder();
void SetSummaryFolder(const std::string& folder);

class TGedcom : public TXMLLoadObject, public TXMLSaveObject {
 public:
  explicit TGedcom(std::string fileName);
  explicit TGedcom(pugi::xml_node element);

  std::string FileName;
  int32_t GedcomId = 0;  // 0: not uploaded
  kt::DateTime UploadDate;

  // Reads the file system on every call.
  TGedcomStatus GetStatus() const;
  // The summary XML of this entry in SummaryFolder(): the file's name, a short
  // hash of its full path (two shared files of one name never share a
  // summary) and ".xml"; the compressed summary adds ".gz".
  std::string SummaryFileName() const;
  std::string CompressedSummaryFileName() const { return SummaryFileName() + ".gz"; }

  // `filename`, `gedcomid` and, when uploaded, `uploaddate` in the user's
  // locale format; an unreadable date counts as never uploaded.
  void LoadFromXML(pugi::xml_node element) override;
  void SaveToXML(pugi::xml_node element) const override;
};

class TGedcoms : public pointerlist<TGedcom> {
 public:
  // First entry in list order with this identifier, or nullptr.
  TGedcom* FindByGedcomId(int32_t id) const;
  // Sets that entry's identifier to 0 (its UploadDate stays).
  void ForgetGedcomId(int32_t id);
};
