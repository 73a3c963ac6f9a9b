/*
 * Keeps each shared GEDCOM entry's path, server identifier and upload time, saved as XML children,
 * and works out its status from file times on disk. The summary name joins a settable folder, the
 * file's cleaned name and a hash of its full path. TGedcoms looks entries up by identifier, so the
 * list exchange can clear identifiers that the server dropped.
 */
#include "core/sharing/gedcom.h"

#include <cstdio>
#include <filesystem>

#include "core/base/veskmessage.h"
#include "kintrail/platform/folders.h"
#include "kintrail/platform_qt/qtdatetime.h"

namespace {

// A function-local static, so the setting exists before its first use; empty means the data
// folder.
std::string& SummaryFolderSetting() {
  static std::string folder;
  return folder;
}

// FNV-1a, 32 bits: a stable short name for a path.
uint32_t PathHash(const std::string& path) {
  uint32_t hash = 2166136261u;
  // Each byte is XORed in and then multiplied, so the same path always gives the same value.
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::string GedcomStatusText(TGedcomStatus status) {
  // Relies on the enum order matching the message order: gsUpToDate (3) loads StatusFileNotFound +
  // 3.
  return LoadMessage(static_cast<uint16_t>(msg::StatusFileNotFound + status));
}

std::string SummaryFolder() {
  const std::string& folder = SummaryFolderSetting();
  return folder.empty() ? kt::DataFolder() : folder;
}

void SetSummaryFolder(const std::string& folder) {
  std::string& setting = SummaryFolderSetting();
  setting = folder;
  // An empty value stays empty, so SummaryFolder falls back to the data folder; "C:/data" becomes
  // "C:/data/".
  if (!setting.empty() && setting.back() != '/') setting += '/';
}

TGedcom::TGedcom(std::string fileName) : FileName(std::move(fileName)) {}

TGedcom::TGedcom(pugi::xml_node element) {
  LoadFromXML(element);
}

TGedcomStatus TGedcom::GetStatus() const {
  std::error_code error;
  if (FileName.empty() || !std::filesystem::exists(FileName, error)) return gsFileNotFound;
  const int32_t fileStamp = kt::FileDosDateTime(FileName);
  // An uploaded entry is judged by the upload time alone; a file edited after that time needs a
  // new upload.
  if (GedcomId != 0) {
    return kt::DosDateTimeToDateTime(fileStamp) > UploadDate ? gsModifiedSinceUpload : gsUpToDate;
  }
  // A .gz strictly newer than the file means it was already analysed; equal times count as not
  // analysed.
  return fileStamp < kt::FileDosDateTime(CompressedSummaryFileName()) ? gsAnalyzedNotUploaded
                                                                       : gsNotAnalyzed;
}

std::string TGedcom::SummaryFileName() const {
  char hash[16];
  // The format gives a dot and eight hex digits, so the 16-byte buffer is enough.
  std::snprintf(hash, sizeof hash, ".%08x", PathHash(FileName));
  // The compression library reads its item list as quoted names and
  // wildcard patterns: keep those characters out of the name.
  std::string name = std::filesystem::path(FileName).filename().string();
  for (char& c : name)
    if (c == '"' || c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return SummaryFolder() + name + hash + ".xml";
}

void TGedcom::LoadFromXML(pugi::xml_node element) {
  FileName = GetChildText(element, "filename", "");
  GedcomId = GetChildInt(element, "gedcomid", 0);
  UploadDate = kt::DateTime();
  // Without an identifier no date is read, so UploadDate stays at its reset value.
  if (GedcomId == 0) return;
  const auto date = kt::ParseLocaleDateTime(kt::ToQString(GetChildText(element, "uploaddate", "")));
  if (date) {
    UploadDate = *date;
  } else {
    GedcomId = 0;
  }
}

void TGedcom::SaveToXML(pugi::xml_node element) const {
  SetChildText(element, "filename", FileName);
  SetChildInt(element, "gedcomid", GedcomId);
  // The date is written only with an identifier, which matches what LoadFromXML reads.
  if (GedcomId != 0)
    SetChildText(element, "uploaddate", kt::FromQString(kt::FormatLocaleDateTime(UploadDate)));
}

TGedcom* TGedcoms::FindByGedcomId(int32_t id) const {
  for (const auto& gedcom : *this)
    if (gedcom->GedcomId == id) return gedcom.get();
  return nullptr;
}

void TGedcoms::ForgetGedcomId(int32_t id) {
  if (TGedcom* gedcom = FindByGedcomId(id)) gedcom->GedcomId = 0;
}
