// Ancestor, descendant and close-family extracts: a walk over the family
// links from one individual, copying the kept lines of each record reached,
// then link-only families and stub individuals so that the links resolve.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <kintrail/platform/messagepump.h>
#include <kintrail/winnow/winnowgedcom.h>

#include "outputchannel.h"
#include "textscan.h"
#include "winnowimpl.h"

namespace kt::winnow {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
using textscan::FindTag;

// The identifier of the link line that starts at p ("1 FAMC @F1@"): from
// p + 8 to one before the line end. Trailing spaces before the line end are
// not part of it, so "1 FAMC @F1@ " still links to F1.
// A view into text: the lookups take it as it is.
std::string_view LinkAt(std::string_view text, size_t p) {
  size_t e = text.find(kLineEnd, p);
  if (e == std::string_view::npos) e = text.size();
  while (e > p && text[e - 1] == ' ') --e;
  if (e < p + 9) return {};
  return text.substr(p + 8, e - p - 9);
}

// Calls f(line) for each line that holds `tag`, each line once, in order; a
// line runs from after the nearest control character before the hit to the
// next CR LF.
template <class F>
void ForEachLineWith(std::string_view text, std::string_view tag, F&& f) {
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t hit = text.find(tag, pos);
    if (hit == std::string_view::npos) return;
    size_t start = hit;
    while (start > 0 && static_cast<unsigned char>(text[start - 1]) >= 32) --start;
    size_t end = text.find(kLineEnd, hit);
    if (end == std::string_view::npos) end = text.size();
    f(text.substr(start, end - start));
    pos = end + 1;
  }
}

// The first year of a DATE line; none for a date before Christ.
int32_t YearOf(std::string_view line) {
  return textscan::FirstYearOfDate(line);
}

class Extraction {
 public:
  explicit Extraction(WinnowGEDCOM::Impl& model) : m_(model), self_(model.self) {}

  void WriteHeader(const std::string& idVal) {
    out_.Start();
    // The identifier comes from the server: escaped, so that a quote in it
    // cannot break the document (a number, as always, is unchanged).
    out_ << "<result questionid='";
    AppendXmlEscaped(out_, idVal);
    out_ << "'>" << "<data><![CDATA[";
    if (!self_.headerGEDCOM.empty()) {
      CdataOfHost(self_.headerGEDCOM);
      return;
    }
    std::string charLine;
    if (m_.recordTextCharSet == "UTF-8") {
      // The bytes carried are the file's UTF-8 bytes (UTF-16 files are kept as UTF-8).
      charLine = "1 CHAR UTF-8";
    } else if (!m_.charSet.empty()) {
      charLine = "1 CHAR " + m_.charSet;
    } else {
      switch (ThreadOutput().CharEncoding) {
        case 1: charLine = "1 CHAR ASCII"; break;
        case 2: charLine = "1 CHAR ANSEL"; break;
        case 3: charLine = "1 CHAR UNICODE"; break;
        default: break;
      }
    }
    out_ << "0 HEAD\r\n1 SOUR Kintrail\r\n2 VERS 1.0\r\n";
    // The character set named by the file is the file's text: it may hold "]]>".
    if (!charLine.empty()) {
      CdataOfHost(charLine);
      out_ << kLineEnd;
    }
  }

  void ResetMarks() {
    m_.status = StatusExtracting;
    // The walk looks people and families up by identifier: the indexes are
    // brought up to date in the pass that clears the marks.
    const auto people = static_cast<size_t>(m_.individuals.Bound(self_.LIndividualsCount));
    m_.individuals.BuildIndex(people, [](TCGedcomIndividual* p) {
      p->alreadyScant = false;
      p->alreadyScantAsSpouse = false;
    });
    const auto families = static_cast<size_t>(m_.marriages.Bound(self_.LMarriagesCount));
    m_.marriages.BuildIndex(families, [](TCGedcomMarriage* f) { f->alreadyScant = false; });
    m_.extractedIndividuals = 0;
    m_.RaiseAddIndividual(0, StatusExtracting);
    m_.extractedFamilies = 0;
    m_.RaiseAddMarriage(0, StatusExtracting);
    m_.extractMinYear = 9999;
    m_.extractMaxYear = -9999;
    PumpMessages();
  }

  // The walks go generation by generation: each person is reached first by
  // the shortest route, so everyone within the generation limit by any route
  // is in the extract (a walk by depth that marks a person on its first,
  // longer route would leave out what lies beyond the limit from there).
  // A person is written, and his or her families looked at, when first
  // reached; a family is written and its children (descendants) or parents
  // (ancestors) looked up at once, while its record is in the cache, and
  // queued as the next generation. No recursion, so no depth limit.
  struct Queued {
    int32_t person;  // index in the individuals
    int32_t gen;     // his or her generation
  };

  void Ascendants(const std::string& id, int32_t gen) { Walk(m_.FindIndiv(id), gen, &Extraction::AscendantOf); }
  void Descendants(const std::string& id, int32_t gen) { Walk(m_.FindIndiv(id), gen, &Extraction::DescendantOf); }

  void Parents(const std::string& id) {
    auto p = Individual(m_.FindIndiv(id));
    if (!p) return;
    const size_t at = FindTag(p->gedcomString, "1 FAMC");
    if (at == std::string::npos) return;
    auto f = Marriage(m_.FindFam(LinkAt(p->gedcomString, at)));
    if (!f || f->alreadyScant) return;
    f->alreadyScant = true;
    CountFamily(false);
    Write(*f);
    // With the limit 1 the parents are written and nothing beyond them.
    GenerationLimit limit(self_, 1);
    if (m_.extractedIndividuals + 1 < IndividualLimit()) {
      const std::string husband = f->husbandID;
      const std::string wife = f->WifeID;
      queue_.clear();
      AscendantOf(m_.FindIndiv(husband), 1);
      AscendantOf(m_.FindIndiv(wife), 1);
    }
  }

  void Supplementary() {
    stubWritten_.assign(m_.individuals.slots.size(), false);
    const int32_t people = m_.individuals.Bound(self_.LIndividualsCount);
    for (int32_t i = 0; i < people; ++i) {
      auto p = m_.individuals.slots[static_cast<size_t>(i)];
      if (!p || !(p->alreadyScant || p->alreadyScantAsSpouse)) continue;
      const std::string& text = p->gedcomString;
      for (size_t at = FindTag(text, "1 FAM"); at != std::string::npos; at = FindTag(text, "1 FAM", at + 5))
        LinkedFamily(LinkAt(text, at));
    }
    const int32_t families = m_.marriages.Bound(self_.LMarriagesCount);
    for (int32_t i = 0; i < families; ++i) {
      auto f = m_.marriages.slots[static_cast<size_t>(i)];
      if (!f || !f->alreadyScant) continue;
      Stubs("CHIL", *f);
      Stubs("HUSB", *f);
      Stubs("WIFE", *f);
    }
  }

  void Finish() {
    out_ << "0 TRLR\r\n";
    out_ << "]]></data><Stats " << " nbindi='" << static_cast<long long>(m_.extractedIndividuals) << "'"
         << " nbfam='" << static_cast<long long>(m_.extractedFamilies) << "'"
         << " minYear='" << static_cast<long long>(m_.extractMinYear) << "'"
         << " maxYear='" << static_cast<long long>(m_.extractMaxYear) << "'"
         << " />" << "</result>" << kLineEnd;
    m_.status = StatusExtractionDone;
    m_.RaiseAddIndividual(m_.extractedIndividuals, StatusExtractionDone);
    out_.Finish();
  }

  // Sets MaxGen for the length of a scope; the caller's value comes back
  // even when the walk ends with an exception.
  class GenerationLimit {
   public:
    GenerationLimit(WinnowGEDCOM& self, int32_t limit) : self_(self), saved_(self.MaxGen) { self.MaxGen = limit; }
    ~GenerationLimit() { self_.MaxGen = saved_; }
    GenerationLimit(const GenerationLimit&) = delete;
    GenerationLimit& operator=(const GenerationLimit&) = delete;

   private:
    WinnowGEDCOM& self_;
    int32_t saved_;
  };

 private:
  int32_t Generations() const { return self_.MaxGen == 0 ? 99 : self_.MaxGen; }

  // Text inside the CDATA section: a "]]>" in the file's text would end the
  // section, so it is split into two sections, which a reader joins back
  // into the same bytes. The reading keeps control bytes out of the record
  // lines; CdataOfHost drops them from texts a host may set.
  void Cdata(std::string_view text) {
    size_t done = 0;
    for (size_t at = text.find("]]>"); at != std::string_view::npos; at = text.find("]]>", at + 3)) {
      out_ << text.substr(done, at + 2 - done) << "]]><![CDATA[";
      done = at + 2;
    }
    out_ << text.substr(done);
  }
  void CdataOfHost(std::string_view text) {
    auto control = [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\r' && c != '\n'; };
    // An identifier (every record written) seldom holds either: one pass.
    if (std::none_of(text.begin(), text.end(), [&control](char c) { return c == ']' || control(c); })) {
      out_ << text;
      return;
    }
    if (std::none_of(text.begin(), text.end(), control)) {
      Cdata(text);
      return;
    }
    std::string clean;
    for (char c : text)
      if (!control(c)) clean += c;
    Cdata(clean);
  }
  int32_t IndividualLimit() const { return self_.MaxIndivToRetrieve == 0 ? 99999 : self_.MaxIndivToRetrieve; }

  TCGedcomIndividual* Individual(int32_t k) const {
    if (k < 0 || static_cast<size_t>(k) >= m_.individuals.slots.size()) return nullptr;
    return m_.individuals.slots[static_cast<size_t>(k)];
  }
  TCGedcomMarriage* Marriage(int32_t k) const {
    if (k < 0 || static_cast<size_t>(k) >= m_.marriages.slots.size()) return nullptr;
    return m_.marriages.slots[static_cast<size_t>(k)];
  }

  void CountIndividual() {
    ++m_.extractedIndividuals;
    if ((m_.extractedIndividuals & 3) == 3) {
      m_.RaiseAddIndividual(m_.extractedIndividuals, m_.status);
      PumpMessages();
    }
  }

  void CountFamily(bool keepResponsive) {
    ++m_.extractedFamilies;
    m_.RaiseAddMarriage(m_.extractedFamilies, m_.status);
    if (keepResponsive)
      PumpMessages(100);
  }

  void Write(const TCGedcomIndividual& p) {
    out_ << "0 @";
    CdataOfHost(p.Id);
    out_ << "@ INDI" << kLineEnd;
    Cdata(p.gedcomString);
    ScanYears(p.gedcomString);
  }
  void Write(const TCGedcomMarriage& f) {
    out_ << "0 @";
    CdataOfHost(f.Id);
    out_ << "@ FAM" << kLineEnd;
    Cdata(f.gedcomString);
    ScanYears(f.gedcomString);
  }

  void ScanYears(std::string_view text) {
    ForEachLineWith(text, "DATE", [this](std::string_view line) {
      const int32_t y = YearOf(line);
      if (y <= 0) return;
      if (y < m_.extractMinYear) m_.extractMinYear = static_cast<int16_t>(y);
      if (y > m_.extractMaxYear) m_.extractMaxYear = static_cast<int16_t>(y);
    });
  }

  void Spouse(int role, const TCGedcomMarriage& f) {
    std::string_view tag;
    if (role == 1) {
      tag = "1 WIFE";
    } else if (role == 0) {
      tag = "1 HUSB";
    } else {
      return;
    }
    const size_t at = FindTag(f.gedcomString, tag);
    if (at == std::string::npos) return;
    auto s = Individual(m_.FindIndiv(LinkAt(f.gedcomString, at)));
    if (!s || s->alreadyScant || s->alreadyScantAsSpouse) return;
    s->alreadyScantAsSpouse = true;
    CountIndividual();
    Write(*s);
  }

  // A queued person is not written once the extract holds the individual
  // limit; the requested person always is.
  bool Full() const { return m_.extractedIndividuals >= IndividualLimit(); }

  // Visits the individual at index k (what FindIndiv of its Id gives) and
  // then the queue, generation after generation. The queue holds indexes,
  // not pointers: a host that empties the model from an event ends the walk.
  template <class Visit>
  void Walk(int32_t k, int32_t gen, Visit visit) {
    queue_.clear();
    (this->*visit)(k, gen);
    for (size_t next = 0; next < queue_.size(); ++next) {
      Prefetch(next);
      if (Full()) return;
      (this->*visit)(queue_[next].person, queue_[next].gen);
    }
  }

  // The individual at index k reached at generation gen as an ancestor:
  // written, then the first family he or she is a child of, whose parents
  // are queued as the next generation.
  void AscendantOf(int32_t k, int32_t gen) {
    auto p = Individual(k);
    if (!p || p->alreadyScant) return;
    p->alreadyScant = true;
    CountIndividual();
    Write(*p);
    const size_t at = FindTag(p->gedcomString, "1 FAMC");
    if (at == std::string::npos) return;
    auto f = Marriage(m_.FindFam(LinkAt(p->gedcomString, at)));
    if (!f || f->alreadyScant || gen >= Generations()) return;
    f->alreadyScant = true;
    CountFamily(true);
    Write(*f);
    if (m_.extractedIndividuals + 1 >= IndividualLimit()) return;
    for (const std::string* parent : {&f->husbandID, &f->WifeID}) {
      const int32_t i = m_.FindIndiv(*parent);
      if (Individual(i)) queue_.push_back({i, gen + 1});
    }
  }

  // The individual at index k reached at generation gen as a descendant:
  // written unless already there as a spouse, then each family of which he
  // or she is a spouse, with the other spouse and the children, who are
  // queued as the next generation.
  void DescendantOf(int32_t k, int32_t gen) {
    auto p = Individual(k);
    if (!p || p->alreadyScant) return;
    p->alreadyScant = true;
    if (!p->alreadyScantAsSpouse) {
      CountIndividual();
      Write(*p);
    }
    const std::string& text = p->gedcomString;
    for (size_t at = FindTag(text, "1 FAMS"); at != std::string::npos; at = FindTag(text, "1 FAMS", at + 6)) {
      auto f = Marriage(m_.FindFam(LinkAt(text, at)));
      if (!f || f->alreadyScant) continue;
      f->alreadyScant = true;
      CountFamily(true);
      Write(*f);
      Spouse(1 - p->Sex, *f);
      if (gen >= Generations() || m_.extractedIndividuals + 1 >= IndividualLimit()) continue;
      const std::string& lines = f->gedcomString;
      for (size_t c = FindTag(lines, "1 CHIL"); c != std::string::npos; c = FindTag(lines, "1 CHIL", c + 6)) {
        const int32_t child = m_.FindIndiv(LinkAt(lines, c));
        if (Individual(child)) queue_.push_back({child, gen + 1});
      }
    }
  }

  // The people a few places ahead in the queue are asked into the cache
  // (the slot, the record, then its lines): they were last seen when their
  // family was written, a generation ago.
  void Prefetch(size_t next) const {
#if defined(__GNUC__)
    const auto& slots = m_.individuals.slots;
    if (next + 8 < queue_.size())
      if (const uint32_t* slot = slots.Address(static_cast<size_t>(queue_[next + 8].person))) __builtin_prefetch(slot);
    if (next + 4 < queue_.size())
      if (const auto* p = Individual(queue_[next + 4].person)) {
        __builtin_prefetch(p);
        __builtin_prefetch(&p->alreadyScant);
      }
    if (next + 2 < queue_.size())
      if (const auto* p = Individual(queue_[next + 2].person)) __builtin_prefetch(p->gedcomString.data());
#else
    (void)next;
#endif
  }

  void LinkedFamily(std::string_view link) {
    auto f = Marriage(m_.FindFam(link));
    if (!f || f->alreadyScant) return;
    f->alreadyScant = true;
    out_ << "0 @";
    Cdata(link);
    out_ << "@ FAM" << kLineEnd;
    for (std::string_view tag : {"HUSB", "WIFE", "CHIL"})
      ForEachLineWith(f->gedcomString, tag, [this](std::string_view line) {
        Cdata(line);
        out_ << kLineEnd;
      });
  }

  void Stubs(std::string_view tag, const TCGedcomMarriage& f) {
    std::string pattern = "1 ";
    pattern.append(tag);
    pattern += ' ';
    const std::string& text = f.gedcomString;
    for (size_t at = FindTag(text, pattern); at != std::string::npos;
         at = FindTag(text, pattern, at + pattern.size())) {
      const std::string_view link = LinkAt(text, at);
      const int32_t k = m_.FindIndiv(link);
      auto s = Individual(k);
      if (!s || s->alreadyScant || s->alreadyScantAsSpouse) continue;
      if (static_cast<size_t>(k) >= stubWritten_.size()) stubWritten_.resize(static_cast<size_t>(k) + 1, false);
      if (stubWritten_[static_cast<size_t>(k)]) continue;
      stubWritten_[static_cast<size_t>(k)] = true;
      out_ << "0 @";
      Cdata(link);
      out_ << "@ INDI" << kLineEnd << "1 NAME ";
      CdataOfHost(self_.SupplementaryLinks);
      out_ << kLineEnd;
      const std::string& own = s->gedcomString;
      for (size_t fam = FindTag(own, "1 FAM"); fam != std::string::npos; fam = FindTag(own, "1 FAM", fam + 5)) {
        auto linked = Marriage(m_.FindFam(LinkAt(own, fam)));
        if (!linked || !linked->alreadyScant) continue;
        size_t end = own.find(kLineEnd, fam);
        if (end == std::string::npos) end = own.size();
        Cdata(std::string_view(own).substr(fam, end - fam));
        out_ << kLineEnd;
      }
    }
  }

  WinnowGEDCOM::Impl& m_;
  WinnowGEDCOM& self_;
  OutputBuffer out_;
  std::vector<Queued> queue_;  // the walk's people, in order of generation
  std::vector<bool> stubWritten_;
};

std::string WithoutAtSigns(const std::string& text) {
  std::string id;
  id.reserve(text.size());
  for (char c : text)
    if (c != '@') id += c;
  return id;
}

// The frame the three extractions share: header, reset, the walk, the
// supplementary records, trailer and statistics.
template <class Walk>
void RunExtraction(WinnowGEDCOM::Impl& model, const std::string& indivId, const std::string& idVal, Walk&& walk) {
  const std::string id = WithoutAtSigns(indivId);
  const RecordsPinned pinned(model);
  Extraction x(model);
  x.WriteHeader(idVal);
  x.ResetMarks();
  walk(x, id);
  if (!model.self.SupplementaryLinks.empty()) x.Supplementary();
  x.Finish();
}

}  // namespace

std::string WinnowGEDCOM::GetASCE(const std::string& indivId, const std::string& idVal) {
  RunExtraction(*impl_, indivId, idVal, [](Extraction& x, const std::string& id) { x.Ascendants(id, 1); });
  return "0";
}

std::string WinnowGEDCOM::GetDESC(const std::string& indivId, const std::string& idVal) {
  RunExtraction(*impl_, indivId, idVal, [](Extraction& x, const std::string& id) { x.Descendants(id, 1); });
  return "0";
}

int16_t WinnowGEDCOM::GetFamily(const std::string& indivId, const std::string& idVal) {
  RunExtraction(*impl_, indivId, idVal, [this](Extraction& x, const std::string& id) {
    Extraction::GenerationLimit limit(*this, 2);
    x.Descendants(id, 1);
    x.Parents(id);
  });
  return 0;
}

}  // namespace kt::winnow
