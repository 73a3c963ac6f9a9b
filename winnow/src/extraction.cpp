// Ancestor, descendant and close-family extracts: a walk over the family
// links from one individual chooses the records; then the answer is made
// self-contained (link-only families, stub individuals, and the notes,
// sources, repositories, media and submitters the copied records point to)
// and written, living people reduced to stubs (see README.md).
#include <algorithm>
#include <cstring>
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
    // The version the answer follows: 5.5.1, or 7.0 for a 7.0 file (which
    // names no character set: it is UTF-8).
    if (Version7()) {
      out_ << "1 GEDC\r\n2 VERS 7.0\r\n";
      return;
    }
    out_ << "1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n";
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
    m_.living.clear();  // verdicts for the slots as they are now
    clears_ = m_.clears;
    m_.extractedLiving = 0;
    m_.extractedCarried.clear();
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

  void Ascendants(const std::string& id, int32_t gen) { Walk(m_.FindIndivLink(id), gen, &Extraction::AscendantOf); }
  void Descendants(const std::string& id, int32_t gen) { Walk(m_.FindIndivLink(id), gen, &Extraction::DescendantOf); }

  void Parents(const std::string& id) {
    auto p = Individual(m_.FindIndivLink(id));
    if (!p) return;
    const size_t at = FindLink(p->gedcomString, "1 FAMC");
    if (at == std::string::npos) return;
    const int32_t fk = m_.FindFamLink(LinkAt(p->gedcomString, at));
    auto f = Marriage(fk);
    if (!f || f->alreadyScant) return;
    f->alreadyScant = true;
    CountFamily(false);
    TakeFamily(fk);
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

  // Makes the answer self-contained, then writes it: see Complete().
  void Supplementary() {
    if (m_.clears != clears_) {
      // A host emptied the model during the walk (the user closed the
      // file): the records reached are still held, but nothing can be
      // looked up to reduce or complete them, so only their level-0 lines go.
      for (const Taken& t : walked_)
        if (t.record != nullptr)
          LevelZero(t.family ? static_cast<const TCGedcomMarriage*>(t.record)->Id
                           : static_cast<const TCGedcomIndividual*>(t.record)->Id,
                  t.family ? "FAM" : "INDI");
      return;
    }
    Complete();
    WriteAnswer();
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

  // The walk chooses the records; they are written once the answer is complete.
  void TakePerson(int32_t k) { walked_.push_back({false, k, Individual(k)}); }
  void TakeFamily(int32_t k) { walked_.push_back({true, k, Marriage(k)}); }

  void Spouse(int role, const TCGedcomMarriage& f) {
    std::string_view tag;
    if (role == 1) {
      tag = "1 WIFE";
    } else if (role == 0) {
      tag = "1 HUSB";
    } else {
      return;
    }
    const size_t at = FindLink(f.gedcomString, tag);
    if (at == std::string::npos) return;
    const int32_t k = m_.FindIndivLink(LinkAt(f.gedcomString, at));
    auto s = Individual(k);
    if (!s || s->alreadyScant || s->alreadyScantAsSpouse) return;
    s->alreadyScantAsSpouse = true;
    CountIndividual();
    TakePerson(k);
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
    // A person already written as a spouse (a close family where someone
    // married a parent's relative) is not written again.
    if (!p || p->alreadyScant) return;
    p->alreadyScant = true;
    if (!p->alreadyScantAsSpouse) {
      CountIndividual();
      TakePerson(k);
    }
    const size_t at = FindLink(p->gedcomString, "1 FAMC");
    if (at == std::string::npos) return;
    const int32_t fk = m_.FindFamLink(LinkAt(p->gedcomString, at));
    auto f = Marriage(fk);
    if (!f || f->alreadyScant || gen >= Generations()) return;
    f->alreadyScant = true;
    CountFamily(true);
    TakeFamily(fk);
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
      TakePerson(k);
    }
    const std::string& text = p->gedcomString;
    for (size_t at = FindLink(text, "1 FAMS"); at != std::string::npos; at = FindLink(text, "1 FAMS", at + 6)) {
      const int32_t fk = m_.FindFamLink(LinkAt(text, at));
      auto f = Marriage(fk);
      if (!f || f->alreadyScant) continue;
      f->alreadyScant = true;
      CountFamily(true);
      TakeFamily(fk);
      Spouse(1 - p->Sex, *f);
      if (gen >= Generations() || m_.extractedIndividuals + 1 >= IndividualLimit()) continue;
      const std::string& lines = f->gedcomString;
      for (size_t c = FindLink(lines, "1 CHIL"); c != std::string::npos; c = FindLink(lines, "1 CHIL", c + 6)) {
        const int32_t child = m_.FindIndivLink(LinkAt(lines, c));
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

  // ---- Completing the answer ----
  //
  // The walk chose the records. Every pointer of the answer must resolve
  // inside it: the families of the walk's people that the walk did not
  // write become link-only families, the members of the answer's families
  // that it did not write become stubs (both as designed, when
  // SupplementaryLinks is not empty), and the notes, sources, repositories,
  // media and submitters that the copied records point to are carried with
  // what they point to in turn. A line whose pointer still finds nothing in
  // the answer is left out with the lines below it. Living people of the
  // walk are written as stubs named "Living", and a family with a living
  // spouse as a link-only family.
  enum State : uint8_t { kOutside = 0, kFull = 1, kReduced = 2, kLinkOnly = 3 };
  // What completing found of a record's pointers: its family links, or its
  // other pointers, all find a record of the answer as written.
  enum Clean : uint8_t { kLinksClean = 1, kPointersClean = 2 };

  struct Target {
    char kind = 0;  // 'I' individual, 'F' family, 'O' other record, 0 none
    int32_t index = -1;
  };

  // One line of a record (without its CR LF).
  struct Line {
    int level = -1;  // -1: not a GEDCOM line
    std::string_view tag;
    std::string_view pointer;  // the identifier of a pointer value, without "@"
    size_t pointerAt = 0;      // where its first "@" is in the line
  };

  // The level and tag of a line without "@" (the tag of a level-1 line
  // and "DATE" only: what the statistics read).
  static Line LevelAndTag(std::string_view text) {
    Line line;
    if (text.size() < 3 || text[0] < '0' || text[0] > '9') return line;
    size_t at = 1;
    int level = text[0] - '0';
    if (text[1] >= '0' && text[1] <= '9') {
      level = level * 10 + (text[1] - '0');
      at = 2;
    }
    if (at >= text.size() || text[at] != ' ') return line;
    line.level = level;
    if (level <= 2) {
      while (at < text.size() && text[at] == ' ') ++at;
      size_t end = at;
      while (end < text.size() && text[end] != ' ') ++end;
      line.tag = text.substr(at, end - at);
    }
    return line;
  }

  static Line ParseLine(std::string_view text) {
    Line line;
    size_t at = 0;
    int level = 0;
    while (at < text.size() && at < 2 && text[at] >= '0' && text[at] <= '9') level = level * 10 + (text[at++] - '0');
    if (at == 0 || at >= text.size() || text[at] != ' ') return line;
    line.level = level;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && text[at] == '@') {  // a cross-reference: not below level 0
      line.level = -1;
      return line;
    }
    size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    line.tag = text.substr(at, end - at);
    if (end + 1 < text.size() && text[end + 1] == '@') {
      std::string_view value = textscan::TrimSpaces(text.substr(end + 1));
      // "@@" starts an escaped "@" and "@#" a calendar escape: text, not a pointer.
      if (value.size() >= 3 && value.back() == '@' && value[1] != '@' && value[1] != '#' &&
          value.substr(1, value.size() - 2).find('@') == std::string_view::npos) {
        line.pointer = value.substr(1, value.size() - 2);
        line.pointerAt = end + 1;
      }
    }
    return line;
  }

  static bool PersonTag(std::string_view tag) {
    return tag == "HUSB" || tag == "WIFE" || tag == "CHIL" || tag == "ASSO" || tag == "ALIA" || tag == "ANCI" ||
           tag == "DESI";
  }

  Target Resolve(std::string_view tag, std::string_view id) {
    if (tag == "FAMC" || tag == "FAMS") {
      const int32_t k = m_.FindFamLink(id);
      return Marriage(k) ? Target{'F', k} : Target{};
    }
    if (!PersonTag(tag)) {
      const auto& index = m_.kinship.otherIndex;
      if (!index.empty()) {
        textscan::UpperCase(id, key_);
        if (const auto it = index.find(key_); it != index.end()) return {'O', it->second};
      }
    }
    if (const int32_t k = m_.FindIndivLink(id); Individual(k)) return {'I', k};
    if (PersonTag(tag)) return {};
    if (const int32_t k = m_.FindFamLink(id); Marriage(k)) return {'F', k};
    return {};
  }

  bool Version7() const { return !m_.kinship.version.empty() && m_.kinship.version[0] == '7'; }

  void AddLinkOnly(int32_t k) {
    if (!supplementary_ || familyState_[static_cast<size_t>(k)] != kOutside) return;
    familyState_[static_cast<size_t>(k)] = kLinkOnly;
    linkOnly_.push_back(k);
  }
  void AddStub(int32_t k, std::vector<int32_t>& list) {
    if (!supplementary_ || personState_[static_cast<size_t>(k)] != kOutside) return;
    personState_[static_cast<size_t>(k)] = kLinkOnly;
    list.push_back(k);
  }
  void Carry(int32_t i) {
    if (otherCarried_[static_cast<size_t>(i)] != 0) return;
    otherCarried_[static_cast<size_t>(i)] = 1;
    carried_.push_back(i);
  }

  static bool FamilyLink(const Line& line) {
    return line.level == 1 && (line.tag == "FAMC" || line.tag == "FAMS" || line.tag == "HUSB" ||
                               line.tag == "WIFE" || line.tag == "CHIL");
  }

  // Whether a pointer found `t` written as its record writes it, so that the
  // line goes into the answer as it is.
  bool AsWritten(const Target& t, std::string_view pointer) {
    return t.kind == 'O' || ((t.kind == 'I' || t.kind == 'F') && Spelling(t) == pointer);
  }

  // The pointers of a record copied in full, other than the family links
  // (which the designed steps follow, in their order). Returns kPointersClean
  // when each found a record as written (so, with stubs, the writing need
  // not look them up again).
  uint8_t FollowPointers(std::string_view text, bool skipFamilyLinks) {
    bool clean = supplementary_;
    // Only the lines that hold an "@" are read.
    for (size_t at = text.find('@'); at != std::string_view::npos;) {
      const size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 is 0
      size_t end = text.find(kLineEnd, at);
      if (end == std::string_view::npos) end = text.size();
      at = text.find('@', end);
      const Line line = ParseLine(text.substr(start, end - start));
      if (line.level < 0) clean = false;  // a cross-reference below level 0: the writing leaves it out
      if (line.pointer.empty() || (skipFamilyLinks && FamilyLink(line))) continue;
      const Target t = Resolve(line.tag, line.pointer);
      if (t.kind == 'I') AddStub(t.index, pointedStubs_);
      if (t.kind == 'F') AddLinkOnly(t.index);
      if (t.kind == 'O') Carry(t.index);
      clean = clean && AsWritten(t, line.pointer);
    }
    return clean ? kPointersClean : 0;
  }

  // Calls f(line, its text) for each level-1 line with `tag` ("1 CHIL") of a record.
  template <class F>
  static void ForEachLink(std::string_view text, std::string_view tag, F&& f) {
    for (size_t at = FindLink(text, tag); at != std::string::npos; at = FindLink(text, tag, at + tag.size())) {
      const size_t end = std::min(text.size(), text.find(kLineEnd, at));
      const Line line = ParseLine(text.substr(at, end - at));
      if (!line.pointer.empty() && FamilyLink(line)) f(line);
    }
  }

  bool LivingSpouse(const TCGedcomMarriage& f) {
    return m_.IsLiving(m_.FindIndiv(f.husbandID)) || m_.IsLiving(m_.FindIndiv(f.WifeID));
  }

  void Complete() {
    supplementary_ = !self_.SupplementaryLinks.empty();
    personState_.assign(m_.individuals.slots.size(), kOutside);
    familyState_.assign(m_.marriages.slots.size(), kOutside);
    personClean_.assign(m_.individuals.slots.size(), 0);
    familyClean_.assign(m_.marriages.slots.size(), 0);
    otherCarried_.assign(m_.kinship.others.size(), 0);
    std::vector<int32_t> people;
    std::vector<int32_t> families;
    for (const Taken& t : walked_) {
      const auto k = static_cast<size_t>(t.index);
      if (t.family) {
        if (familyState_[k] != kOutside) continue;
        familyState_[k] = LivingSpouse(*Marriage(t.index)) ? kReduced : kFull;
        families.push_back(t.index);
      } else {
        if (personState_[k] != kOutside) continue;
        const bool living = m_.IsLiving(t.index);
        if (living) ++m_.extractedLiving;
        personState_[k] = living ? kReduced : kFull;
        people.push_back(t.index);
      }
    }
    // The families of the walk's people, in the order of the people.
    std::sort(people.begin(), people.end());
    for (int32_t k : people) {
      bool clean = supplementary_;
      ForEachLink(Individual(k)->gedcomString, "1 FAM", [&](const Line& line) {
        const Target t = Resolve(line.tag, line.pointer);
        if (t.kind == 'F') AddLinkOnly(t.index);
        clean = clean && AsWritten(t, line.pointer);
      });
      if (clean) personClean_[static_cast<size_t>(k)] |= kLinksClean;
    }
    // What the full records point to, and what that points to in turn.
    for (const Taken& t : walked_) {
      const auto k = static_cast<size_t>(t.index);
      if (t.family && familyState_[k] == kFull) familyClean_[k] |= FollowPointers(Marriage(t.index)->gedcomString, true);
      if (!t.family && personState_[k] == kFull)
        personClean_[k] |= FollowPointers(Individual(t.index)->gedcomString, true);
    }
    for (size_t next = 0; next < carried_.size(); ++next) {
      const std::string& text = m_.kinship.others[static_cast<size_t>(carried_[next])].text;
      const size_t firstLineEnd = text.find(kLineEnd);
      FollowPointers(std::string_view(text).substr(firstLineEnd == std::string::npos ? text.size() : firstLineEnd + 2),
                     false);
    }
    // The members of the answer's families, family by family in the order
    // of the file: children, then husbands, then wives.
    families.insert(families.end(), linkOnly_.begin(), linkOnly_.end());
    std::sort(families.begin(), families.end());
    for (int32_t k : families) {
      bool clean = supplementary_;
      for (std::string_view tag : {"1 CHIL", "1 HUSB", "1 WIFE"})
        ForEachLink(Marriage(k)->gedcomString, tag, [&](const Line& line) {
          const Target t = Resolve(line.tag, line.pointer);
          if (t.kind == 'I') AddStub(t.index, stubs_);
          clean = clean && AsWritten(t, line.pointer);
        });
      if (clean) familyClean_[static_cast<size_t>(k)] |= kLinksClean;
    }
    stubs_.insert(stubs_.end(), pointedStubs_.begin(), pointedStubs_.end());
  }

  bool InAnswer(const Target& t) const {
    switch (t.kind) {
      case 'I': return personState_[static_cast<size_t>(t.index)] != kOutside;
      case 'F': return familyState_[static_cast<size_t>(t.index)] != kOutside;
      case 'O': return otherCarried_[static_cast<size_t>(t.index)] != 0;
      default: return false;
    }
  }
  std::string_view Spelling(const Target& t) {
    switch (t.kind) {
      case 'I': return m_.PersonSpelling(t.index);
      case 'F': return m_.FamilySpelling(t.index);
      default: return {};
    }
  }

  static bool LifeEvent(std::string_view tag) {
    static constexpr std::string_view kEvents[] = {
        "BIRT", "CHR",  "BAPM", "DEAT", "BURI", "CREM", "ADOP", "BARM", "BASM", "BLES", "CHRA", "CONF", "FCOM",
        "ORDN", "NATU", "EMIG", "IMMI", "CENS", "PROB", "WILL", "GRAD", "RETI", "EVEN", "RESI", "MARR", "MARB",
        "MARC", "MARL", "MARS", "ENGA", "DIV",  "DIVF", "ANUL"};
    return std::find(std::begin(kEvents), std::end(kEvents), tag) != std::end(kEvents);
  }

  // Writes the lines of a record below its level-0 line, leaving out what
  // the answer cannot hold: a line that is not a GEDCOM line, a line more
  // than one level below the line before it, a pointer that finds nothing in
  // the answer (each with the lines below it). A pointer written in another
  // case than its record is written as the record writes it. With
  // `scanYears`, the years of life events go to the statistics.
  // A record of the walk whose lines are all in form and whose pointers
  // completing found all as written goes as it is; only its life events'
  // dates are read, for the statistics.
  void WriteRecord(std::string_view text, uint8_t clean, bool malformed) {
    if (malformed || clean != (kLinksClean | kPointersClean)) {
      WriteLines(text, true, clean);
      return;
    }
    Cdata(text);
    for (size_t at = FindLink(text, "2 DATE"); at != std::string_view::npos; at = FindLink(text, "2 DATE", at + 6)) {
      const size_t event = text.rfind("\n1 ", at) + 1;  // the level-1 line above; npos + 1 is 0
      const size_t tagEnd = std::min(text.find_first_of(" \r", event + 2), text.size());
      if (LifeEvent(text.substr(event + 2, tagEnd - event - 2)))
        Year(textscan::TagValue(text.substr(at, std::min(text.size(), text.find(kLineEnd, at)) - at)));
    }
  }

  void WriteLines(std::string_view text, bool scanYears, uint8_t clean = 0) {
    size_t done = 0;  // text before this is written
    int previous = 0;
    int dropBelow = -1;  // lines deeper than this are left out
    std::string_view event;
    size_t at = 0;
    auto flushTo = [&](size_t end) {
      if (end > done) Cdata(text.substr(done, end - done));
    };
    while (at < text.size()) {
      size_t end = text.find(kLineEnd, at);
      if (end == std::string_view::npos) end = text.size();
      const size_t next = std::min(text.size(), end + 2);
      const std::string_view raw = text.substr(at, end - at);
      // Only a line with an "@" can hold a pointer (or a misplaced
      // cross-reference): the others need their level and tag only.
      // In a record whose pointers completing found all as written, no line
      // is read again.
      const bool pointerLike = clean != (kLinksClean | kPointersClean) && std::memchr(raw.data(), '@', raw.size()) != nullptr;
      const Line line = pointerLike ? ParseLine(raw) : LevelAndTag(raw);
      bool keep = line.level > 0;
      if (keep && dropBelow >= 0) {
        if (line.level > dropBelow) keep = false;
        else dropBelow = -1;
      }
      if (keep && line.level > previous + 1) {
        keep = false;
        dropBelow = line.level;
      }
      Target target;
      const bool checked = line.pointer.empty() || (clean & (FamilyLink(line) ? kLinksClean : kPointersClean)) != 0;
      if (keep && !checked && !(line.pointer == "VOID" && Version7())) {
        target = Resolve(line.tag, line.pointer);
        if (!InAnswer(target)) {
          keep = false;
          dropBelow = line.level;
        }
      }
      if (!keep) {
        flushTo(at);
        done = next;
        at = next;
        continue;
      }
      previous = line.level;
      if (line.level == 1) event = line.tag;
      if (scanYears && line.level == 2 && line.tag == "DATE" && LifeEvent(event)) Year(textscan::TagValue(raw));
      if (target.kind == 'I' || target.kind == 'F') {
        const std::string_view spelling = Spelling(target);
        if (spelling != line.pointer) {
          flushTo(at);
          Cdata(raw.substr(0, line.pointerAt));
          out_ << "@";
          Cdata(spelling);
          out_ << "@" << kLineEnd;
          done = next;
        }
      }
      at = next;
    }
    flushTo(text.size());
  }

  static bool Malformed(const std::vector<uint8_t>& flags, uint32_t place) {
    return place >= flags.size() || flags[place] != 0;
  }

  void Year(std::string_view date) {
    const int32_t y = textscan::FirstYearOfDate(date);
    if (y <= 0) return;
    if (y < m_.extractMinYear) m_.extractMinYear = static_cast<int16_t>(y);
    if (y > m_.extractMaxYear) m_.extractMaxYear = static_cast<int16_t>(y);
  }

  void LevelZero(std::string_view id, std::string_view tag) {
    out_ << "0 @";
    CdataOfHost(id);
    out_ << "@ " << tag << kLineEnd;
  }

  // The level-1 lines of `text` with one of the tags that link to a record
  // in the answer, written as "1 TAG @ID@".
  void LinkLines(std::string_view text, std::string_view tag) {
    std::string pattern = "1 ";
    pattern.append(tag);
    for (size_t at = FindLink(text, pattern); at != std::string::npos; at = FindLink(text, pattern, at + 5)) {
      const size_t end = std::min(text.size(), text.find(kLineEnd, at));
      const Line line = ParseLine(text.substr(at, end - at));
      if (line.pointer.empty()) continue;
      const Target t = Resolve(line.tag, line.pointer);
      if (!InAnswer(t)) continue;
      out_ << "1 " << line.tag << " @";
      CdataOfHost(Spelling(t));
      out_ << "@" << kLineEnd;
    }
  }

  // A stub: the person's name as designed (SupplementaryLinks), or for a
  // living person of the walk "Living" and the surname, and the links to the
  // answer's families; nothing else.
  void WriteStub(int32_t k, bool living) {
    const TCGedcomIndividual& p = *Individual(k);
    LevelZero(m_.PersonSpelling(k), "INDI");
    out_ << "1 NAME ";
    if (living) {
      std::string_view surname;
      const std::string& text = p.gedcomString;
      for (size_t at = FindLink(text, "1 NAME"); at != std::string::npos && surname.empty();
           at = FindLink(text, "1 NAME", at + 6)) {
        const size_t end = std::min(text.size(), text.find(kLineEnd, at));
        surname = textscan::Surname(std::string_view(text).substr(at, end - at));
      }
      out_ << "Living /";
      Cdata(surname);
      out_ << "/";
    } else {
      CdataOfHost(self_.SupplementaryLinks);
    }
    out_ << kLineEnd;
    // The links in the order of the record, FAMC and FAMS alike.
    LinkLines(p.gedcomString, "FAM");
  }

  void WriteLinkOnly(int32_t k) {
    const TCGedcomMarriage& f = *Marriage(k);
    LevelZero(m_.FamilySpelling(k), "FAM");
    for (std::string_view tag : {"HUSB", "WIFE", "CHIL"}) LinkLines(f.gedcomString, tag);
  }

  void WriteAnswer() {
    for (const Taken& t : walked_) {
      const auto k = static_cast<size_t>(t.index);
      if (t.family) {
        if (familyState_[k] == kReduced) {
          WriteLinkOnly(t.index);
          continue;
        }
        LevelZero(m_.FamilySpelling(t.index), "FAM");
        WriteRecord(Marriage(t.index)->gedcomString, familyClean_[k], Malformed(m_.kinship.familyMalformed, m_.marriages.slots.Place(k)));
      } else {
        if (personState_[k] == kReduced) {
          WriteStub(t.index, true);
          continue;
        }
        LevelZero(m_.PersonSpelling(t.index), "INDI");
        WriteRecord(Individual(t.index)->gedcomString, personClean_[k],
                    Malformed(m_.kinship.personMalformed, m_.individuals.slots.Place(k)));
      }
    }
    for (int32_t k : linkOnly_) WriteLinkOnly(k);
    for (int32_t k : stubs_) WriteStub(k, false);
    for (int32_t i : carried_) {
      const Kinship::Other& record = m_.kinship.others[static_cast<size_t>(i)];
      const size_t firstLineEnd = std::min(record.text.size(), record.text.find(kLineEnd));
      const std::string_view text(record.text);
      Cdata(text.substr(0, firstLineEnd));
      out_ << kLineEnd;
      WriteLines(text.substr(std::min(text.size(), firstLineEnd + 2)), false);
      auto& counts = m_.extractedCarried;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == record.tag; });
      if (it == counts.end()) counts.emplace_back(record.tag, 1);
      else ++it->second;
    }
  }

  // A level-1 line with this tag: a hit at the start of a line.
  static size_t FindLink(std::string_view text, std::string_view tag, size_t pos = 0) {
    for (size_t at = FindTag(text, tag, pos); at != std::string_view::npos; at = FindTag(text, tag, at + 1))
      if (at == 0 || text[at - 1] == '\n') return at;
    return std::string_view::npos;
  }

  WinnowGEDCOM::Impl& m_;
  WinnowGEDCOM& self_;
  OutputBuffer out_;
  std::vector<Queued> queue_;  // the walk's people, in order of generation
  struct Taken {
    bool family;
    int32_t index;
    const void* record;  // the record itself, held while the model is pinned
  };
  uint32_t clears_ = 0;  // the model's clears when the walk began
  std::vector<Taken> walked_;             // the walk's records, in the order reached
  std::vector<uint8_t> personState_;      // by individual slot: State
  std::vector<uint8_t> familyState_;      // by family slot: State
  std::vector<uint8_t> personClean_;      // by individual slot: Clean
  std::vector<uint8_t> familyClean_;      // by family slot: Clean
  std::vector<uint8_t> otherCarried_;     // by other record: carried
  std::vector<int32_t> linkOnly_;         // families outside the walk, in the order added
  std::vector<int32_t> stubs_;            // individuals outside the walk, in the order added
  std::vector<int32_t> pointedStubs_;     // individuals pointed to by other lines than family links
  std::vector<int32_t> carried_;          // other records, in the order added
  std::string key_;                       // an identifier upper-cased for a lookup
  bool supplementary_ = true;             // stubs and link-only families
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
  x.Supplementary();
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
