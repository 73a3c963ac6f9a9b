// Reading a GEDCOM file into individuals and marriages.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <kintrail/platform/text.h>
#include <kintrail/winnow/mfunctions.h>
#include <kintrail/winnow/winnowgedcom.h>

#include "linesplitter.h"
#include "textscan.h"
#include "winnowimpl.h"

namespace kt::winnow {
namespace {

using MFunctions::AnselToAnsi;
using MFunctions::IbmPcToAnsi;

// How the bytes of a file are turned into Windows-1252 before a line is parsed.
enum class Conversion {
  None,
  IbmPc,
  Ansel,
  Utf8,
  Utf8WhenValid,  // no character set named: UTF-8 lines are taken as UTF-8
};

enum class RecordType { Header, Individual, Marriage, Other };

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool NamesUtf8(std::string_view charSet) { return EqualsNoCase(charSet, "UTF-8") || EqualsNoCase(charSet, "UTF8"); }

using textscan::TrimSpaces;
std::string_view Trimmed(std::string_view text) { return TrimSpaces(text); }

// Characters 3 to 6 of a line (the tag of a one-digit level), trimmed.
std::string_view TagOf(std::string_view line) {
  if (line.size() <= 2) return {};
  return Trimmed(line.substr(2, 4));
}


class GedcomReader {
 public:
  GedcomReader(WinnowGEDCOM::Impl& model, bool withGedcomString, bool unicodeFile)
      : model_(model), keep_(withGedcomString), unicodeFile_(unicodeFile) {
    UpdateConversion();
  }

  void operator()(std::string_view raw, LineBytes bytes) {
    std::string_view line = raw;
    if (bytes.quote || bytes.control) {
      // Double quotes become apostrophes, as designed. Control bytes (below
      // 32, tab apart) are dropped from the line, the kept lines included:
      // no XML document can carry them, and a NUL in a name is no letter.
      quoted_.clear();
      for (char c : raw) {
        if (linebytes::IsControl(c)) continue;
        quoted_ += c == '"' ? '\'' : c;
      }
      line = quoted_;
    }
    if (keep_) {
      const size_t first = line.find_first_not_of(' ');
      if (first != std::string_view::npos && line[first] == '0') {
        levelZero_.assign(line);  // an other record keeps its level-0 line as the file writes it
      } else if (type_ == RecordType::Individual || type_ == RecordType::Marriage) {
        recordText_.append(line);
        recordText_ += "\r\n";
        CheckForm(line);
      } else if (type_ == RecordType::Other && other_ >= 0) {
        std::string& text = model_.kinship.others[static_cast<size_t>(other_)].text;
        text.append(line);
        text += "\r\n";
      }
    }
    if (conversion_ != Conversion::None && bytes.highByte) line = Convert(line);

    const int level = !line.empty() && line[0] >= '0' && line[0] <= '9' ? line[0] - '0' : 0;
    if (level == 0) {
      StartRecord(line);
    } else if (level == 1) {
      LevelOne(line);
    } else if (level <= 3) {
      LevelTwoOrThree(line);
    }
  }

  bool DecodedUtf8() const { return decodedUtf8_; }

 private:
  std::string_view Convert(std::string_view line) {
    switch (conversion_) {
      case Conversion::IbmPc: converted_ = IbmPcToAnsi(line); break;
      case Conversion::Ansel: converted_ = AnselToAnsi(line); break;
      case Conversion::Utf8: converted_ = kt::Utf8ToWin1252(line); break;
      case Conversion::Utf8WhenValid:
        if (!kt::IsValidUtf8(line)) return line;
        converted_ = kt::Utf8ToWin1252(line);
        decodedUtf8_ = true;
        break;
      case Conversion::None: return line;
    }
    return converted_;
  }

  void UpdateConversion() {
    const std::string& cs = model_.charSet;
    if (unicodeFile_) {
      conversion_ = Conversion::Utf8;
    } else if (cs == "IBMPC") {
      conversion_ = Conversion::IbmPc;
    } else if (cs == "ANSEL") {
      conversion_ = Conversion::Ansel;
    } else if (NamesUtf8(cs)) {
      conversion_ = Conversion::Utf8;
    } else if ((!charSetDeclared_ || cs == "ASCII") && type_ != RecordType::Header) {
      conversion_ = Conversion::Utf8WhenValid;
    } else {
      conversion_ = Conversion::None;
    }
  }

  // The fields of a record live as long as the model: each gets an
  // allocation of its exact size (a string grown in place keeps up to half
  // of its allocation unused). The text is built in a reused buffer first.
  static void SetField(std::string& field, std::string_view text) {
    if (text.size() <= field.capacity()) {
      field.assign(text);
    } else {
      field = std::string(text);
    }
  }
  void SetNormalized(std::string& field, std::string_view text) {
    textscan::NormalizeName(text, fieldText_);
    SetField(field, fieldText_);
  }
  void SetUpperCase(std::string& field, std::string_view text) {
    textscan::UpperCase(text, fieldText_);
    SetField(field, fieldText_);
  }

  void StartRecord(std::string_view line) {
    Kinship& kin = model_.kinship;
    if (type_ == RecordType::Individual) {
      // A record without an Id is dropped, and its links with it.
      if (!individual_.Id.empty()) {
        if (keep_) SetField(individual_.gedcomString, recordText_);
        const uint32_t place = model_.individuals.store.New(std::move(individual_));
        kin.personLinksEnd.push_back(static_cast<uint32_t>(kin.personLinks.size()));
        kin.deathRecorded.push_back(deathRecorded_ ? 1 : 0);
        kin.personMalformed.push_back(malformed_ ? 1 : 0);
        if (!spelling_.empty()) kin.personSpelling.emplace(place, spelling_);
        model_.AddIndividual(place);
      } else {
        kin.personLinks.resize(linksStart_);
      }
      individual_ = TCGedcomIndividual();
      named_ = false;
      deathRecorded_ = false;
    } else if (type_ == RecordType::Marriage) {
      if (!marriage_.Id.empty()) {
        if (keep_) SetField(marriage_.gedcomString, recordText_);
        const uint32_t place = model_.marriages.store.New(std::move(marriage_));
        kin.familyChildrenEnd.push_back(static_cast<uint32_t>(kin.familyChildren.size()));
        kin.familyMalformed.push_back(malformed_ ? 1 : 0);
        if (!spelling_.empty()) kin.familySpelling.emplace(place, spelling_);
        model_.AddMarriage(place);
      } else {
        kin.familyChildren.resize(linksStart_);
      }
      marriage_ = TCGedcomMarriage();
    }
    recordText_.clear();
    malformed_ = false;
    lastLevel_ = 0;
    other_ = -1;
    spelling_.clear();

    // The record's type is its tag, the word after the cross-reference;
    // nothing else in the line counts ("0 @N1@ NOTE about INDIviduals" is a note).
    const LevelZero head = ParseLevelZero(line);
    const RecordType previous = type_;
    if (head.tag == "INDI") {
      type_ = RecordType::Individual;
      SetId(individual_.Id, head.xref);
      linksStart_ = kin.personLinks.size();
    } else if (head.tag == "HEAD" && head.xref.empty()) {
      type_ = RecordType::Header;
    } else if (head.tag == "FAM") {
      type_ = RecordType::Marriage;
      SetId(marriage_.Id, head.xref);
      linksStart_ = kin.familyChildren.size();
    } else {
      type_ = RecordType::Other;
      if (keep_ && !head.xref.empty() && head.tag != "TRLR") {
        textscan::UpperCase(head.xref, fieldText_);
        if (kin.otherIndex.emplace(fieldText_, static_cast<int32_t>(kin.others.size())).second) {
          other_ = static_cast<int32_t>(kin.others.size());
          kin.others.push_back({std::string(head.tag), levelZero_ + "\r\n"});
        }
      }
    }
    if ((previous == RecordType::Header) != (type_ == RecordType::Header)) UpdateConversion();
  }

  // Whether a kept record line has the form an answer can carry as it is:
  // a level of one or two digits, a space, no cross-reference, at most one
  // level below the line before it (the extracts check the others line by line).
  void CheckForm(std::string_view line) {
    size_t at = 0;
    int level = 0;
    while (at < line.size() && at < 2 && line[at] >= '0' && line[at] <= '9') level = level * 10 + (line[at++] - '0');
    if (at == 0 || at + 1 >= line.size() || line[at] != ' ' || line[at + 1] == '@' || line[at + 1] == ' ' ||
        level > lastLevel_ + 1)
      malformed_ = true;
    lastLevel_ = level;
  }

  struct LevelZero {
    std::string_view xref;  // between the "@" signs, trimmed
    std::string_view tag;
  };
  // "0 @X1@ TAG value": the cross-reference, when the line has one right
  // after its level, and the word after it.
  static LevelZero ParseLevelZero(std::string_view line) {
    LevelZero head;
    size_t at = 0;
    while (at < line.size() && textscan::IsBlank(line[at])) ++at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    while (at < line.size() && textscan::IsBlank(line[at])) ++at;
    if (at < line.size() && line[at] == '@') {
      const size_t close = line.find('@', at + 1);
      if (close == std::string_view::npos) return head;
      head.xref = textscan::TrimSpaces(line.substr(at + 1, close - at - 1));
      at = close + 1;
      while (at < line.size() && textscan::IsBlank(line[at])) ++at;
    }
    size_t end = at;
    while (end < line.size() && !textscan::IsBlank(line[end])) ++end;
    head.tag = line.substr(at, end - at);
    return head;
  }

  // The Id is upper-cased; the file's spelling is kept when it differs.
  void SetId(std::string& id, std::string_view xref) {
    SetUpperCase(id, xref);
    if (id != xref) spelling_.assign(xref);
  }

  // An identifier of a link line, upper-cased, into an arena of links.
  void AddLink(std::string& arena, std::string_view line, char kind) {
    const std::string_view xref = textscan::XrefId(line);
    if (xref.empty()) return;
    if (kind != 0) arena += kind;
    textscan::UpperCase(xref, fieldText_);
    arena += fieldText_;
    arena += '\0';
  }

  void LevelOne(std::string_view line) {
    const std::string_view tag = TagOf(line);
    levelOneTag_.Set(tag);
    switch (type_) {
      case RecordType::Header:
        if (tag == "CHAR") {
          model_.charSet = textscan::TagValue(line);
          charSetDeclared_ = true;
          UpdateConversion();
        }
        break;
      case RecordType::Individual:
        if (tag == "NAME") {
          // Names come in order of preference: the first that names the
          // person is the birth name; married names and aliases follow.
          if (named_) return;
          textscan::GivenNames(line, scratch_);
          SetNormalized(individual_.firstNames, scratch_);
          SetNormalized(individual_.Name, textscan::Surname(line));
          named_ = !individual_.firstNames.empty() || !individual_.Name.empty();
        } else if (tag == "SEX") {
          const std::string_view value = line.size() > 6 ? Trimmed(line.substr(6)) : std::string_view();
          individual_.Sex = value.size() == 1 && (value[0] == 'F' || value[0] == 'f') ? 1 : 0;
        } else if (tag == "OCCU") {
          SetNormalized(individual_.occupation, textscan::TagValue(line));
        } else if (tag == "FAMC" || tag == "FAMS") {
          AddLink(model_.kinship.personLinks, line, tag[3]);
        } else if (tag == "DEAT" || tag == "BURI" || tag == "CREM") {
          deathRecorded_ = true;
        }
        break;
      case RecordType::Marriage:
        if (tag == "HUSB") {
          SetUpperCase(marriage_.husbandID, textscan::XrefId(line));
        } else if (tag == "WIFE") {
          SetUpperCase(marriage_.WifeID, textscan::XrefId(line));
        } else if (tag == "CHIL") {
          AddLink(model_.kinship.familyChildren, line, 0);
        }
        break;
      case RecordType::Other: break;
    }
  }

  void LevelTwoOrThree(std::string_view line) {
    const std::string_view sub = TagOf(line);
    const std::string_view top = levelOneTag_.View();
    if (type_ == RecordType::Header) {
      if (top == "GEDC" && sub == "VERS" && line[0] == '2') model_.kinship.version = textscan::TagValue(line);
      return;
    }
    if (type_ == RecordType::Individual) {
      TCGedcomIndividual& p = individual_;
      const bool date = sub == "DATE";
      const bool place = sub == "PLAC";
      if (!date && !place) return;
      // Normalising a date changes no digit and no digit run, so the years
      // are read from the value as it is. A date before Christ has no year
      // the summary can hold.
      const std::string_view value = textscan::TagValue(line);
      auto firstYear = [value] { return static_cast<int16_t>(textscan::FirstYearOfDate(value)); };
      auto lastYear = [value] { return static_cast<int16_t>(textscan::LastYearOfDate(value)); };
      if (top == "BIRT") {
        if (date) p.birthDate = firstYear();
        else SetNormalized(p.birthPlace, value);
      } else if (top == "BAPM" || top == "CHR") {
        // Baptism and christening stand for the birth where it leaves the
        // year or the place unknown (old parish records).
        if (date) {
          if (p.birthDate == 0) p.birthDate = firstYear();
        } else if (p.birthPlace.empty()) {
          SetNormalized(p.birthPlace, value);
        }
      } else if (top == "DEAT") {
        if (date) p.deathDate = lastYear();
        else SetNormalized(p.deathPlace, value);
      } else if (top == "BURI") {
        if (date) {
          if (p.deathDate == 9999) p.deathDate = lastYear();
        } else if (p.deathPlace.empty()) {
          SetNormalized(p.deathPlace, value);
        }
      }
    } else if (type_ == RecordType::Marriage && top == "MARR") {
      if (sub == "DATE") {
        SetField(marriage_.udate, textscan::TagValue(line));
      } else if (sub == "PLAC") {
        SetField(marriage_.place, textscan::TagValue(line));
      }
    }
  }

  WinnowGEDCOM::Impl& model_;
  const bool keep_;
  const bool unicodeFile_;  // byte-order mark or UTF-16: every line is UTF-8
  bool charSetDeclared_ = false;
  bool named_ = false;  // the open individual has its name
  bool decodedUtf8_ = false;
  bool deathRecorded_ = false;  // the open individual has a DEAT, BURI or CREM line
  bool malformed_ = false;      // a kept line of the open record is no GEDCOM line in its place
  int lastLevel_ = 0;           // the level of the open record's last kept line
  size_t linksStart_ = 0;       // where the open record's links begin in their arena
  int32_t other_ = -1;          // the open other record in kinship.others, or -1
  std::string spelling_;        // the open record's identifier as written, when not upper case
  std::string levelZero_;       // the last level-0 line as written
  Conversion conversion_ = Conversion::None;
  RecordType type_ = RecordType::Header;
  TCGedcomIndividual individual_;  // the open records, moved into the model when they end
  TCGedcomMarriage marriage_;
  // The tag of the last level-1 line: at most four characters (TagOf).
  struct ShortTag {
    char text[4] = {};
    size_t size = 0;
    void Set(std::string_view tag) {
      size = std::min(tag.size(), sizeof text);
      if (size > 0) std::memcpy(text, tag.data(), size);  // an empty view may have no data
    }
    std::string_view View() const { return {text, size}; }
  } levelOneTag_;
  std::string recordText_;  // lines of the open record, reused from record to record
  std::string quoted_;
  std::string converted_;
  std::string scratch_;
  std::string fieldText_;
};

enum class Detected { Bytes, Utf8Bom, Utf16Le, Utf16Be };

Detected Detect(std::string_view head) {
  auto byte = [&](size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : -1; };
  if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return Detected::Utf8Bom;
  if (byte(0) == 0xFF && byte(1) == 0xFE) return Detected::Utf16Le;
  if (byte(0) == 0xFE && byte(1) == 0xFF) return Detected::Utf16Be;
  if (byte(0) == '0' && byte(1) == 0) return Detected::Utf16Le;
  if (byte(0) == 0 && byte(1) == '0') return Detected::Utf16Be;
  return Detected::Bytes;
}

std::string Utf16Body(std::string_view bytes, bool bigEndian) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == (bigEndian ? 0xFE : 0xFF) &&
      static_cast<unsigned char>(bytes[1]) == (bigEndian ? 0xFF : 0xFE))
    bytes.remove_prefix(2);
  return kt::Utf16ToUtf8(bytes, bigEndian);
}

void Finish(WinnowGEDCOM::Impl& model, const GedcomReader& reader, bool unicodeFile) {
  model.recordTextCharSet = unicodeFile || NamesUtf8(model.charSet) || reader.DecodedUtf8() ? "UTF-8" : model.charSet;
  model.status = StatusReadingDone;
  model.RaiseAddIndividual(model.self.LIndividualsCount, StatusReadingDone);
}

void Begin(WinnowGEDCOM::Impl& model, Detected detected) {
  const bool utf16 = detected == Detected::Utf16Le || detected == Detected::Utf16Be;
  model.charSet = utf16 ? "UNICODE" : "ANSI";
  model.recordTextCharSet = model.charSet;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void WinnowGEDCOM::AnalyzeGedcomData(std::string_view data, bool withGedcomString) {
  impl_->Clear();
  impl_->status = StatusReading;
  const Detected detected = Detect(data);
  Begin(*impl_, detected);
  std::string decoded;
  if (detected == Detected::Utf16Le || detected == Detected::Utf16Be) {
    decoded = Utf16Body(data, detected == Detected::Utf16Be);
    data = decoded;
  } else if (detected == Detected::Utf8Bom) {
    data.remove_prefix(3);
  }
  const bool unicodeFile = detected != Detected::Bytes;
  GedcomReader reader(*impl_, withGedcomString, unicodeFile);
  LineSplitter<GedcomReader> lines(reader);
  lines.Feed(data);
  lines.Finish();
  Finish(*impl_, reader, unicodeFile);
}

void WinnowGEDCOM::AnalyzeGedcom(const std::string& Filename, bool withGedcomString) {
  impl_->Clear();
  impl_->status = StatusReading;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(Filename.c_str(), "rb"));
  if (!file) throw std::system_error(errno, std::generic_category(), "cannot open " + Filename);

  // 256 KiB reads cost no more time than larger ones, and the buffer is
  // still held when the model is at its largest.
  constexpr size_t kBlock = 1 << 18;
  std::string block(kBlock, '\0');
  auto readBlock = [&]() -> std::string_view {
    const size_t n = std::fread(block.data(), 1, block.size(), file.get());
    if (n < block.size() && std::ferror(file.get()))
      throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot read " + Filename);
    return std::string_view(block.data(), n);
  };

  std::string_view first = readBlock();
  const Detected detected = Detect(first);
  if (detected == Detected::Utf16Le || detected == Detected::Utf16Be) {
    // UTF-16 files are rare and small: decode the whole file at once.
    std::string all(first);
    for (std::string_view more = readBlock(); !more.empty(); more = readBlock()) all.append(more);
    file.reset();
    AnalyzeGedcomData(all, withGedcomString);
    return;
  }
  Begin(*impl_, detected);
  if (detected == Detected::Utf8Bom) first.remove_prefix(3);
  const bool unicodeFile = detected != Detected::Bytes;
  GedcomReader reader(*impl_, withGedcomString, unicodeFile);
  LineSplitter<GedcomReader> lines(reader);
  for (std::string_view data = first; !data.empty(); data = readBlock()) lines.Feed(data);
  lines.Finish();
  file.reset();
  Finish(*impl_, reader, unicodeFile);
}

}  // namespace kt::winnow
