// The Daitch–Mokotoff soundex, from the coding chart published by Avotaynu and
// JewishGen (1985, G. Mokotoff and R. Daitch).
//
// A name is cut into letter groups, the longest group of the chart first. Each
// group has a code for the start of the name, one for a group followed by a
// vowel and one for any other place; "" is a group that is not coded there.
// Some groups sound two ways (CH as in Bach or in church, RZ as in Rzeszów or
// as R+Z, J as a vowel or as in Jackson): each way continues as its own
// branch, so a name can have several codes. A code digit equal to the one just
// before it is written once (TOPF 370000, not 377000); a group that is not
// coded separates (KOKOT 553000), and MN or NM are two sounds (KLEINMAN
// 586660). The codes stop at six digits and are padded with 0.
#include <kintrail/winnow/daitchmokotoff.h>

#include <algorithm>
#include <array>

#include <kintrail/platform/text.h>
#include <kintrail/winnow/mfunctions.h>

namespace kt::winnow {
namespace {

// The codes of a group in each place: at the start of the name, before a
// vowel, elsewhere.
struct Sound {
  const char* start;
  const char* beforeVowel;
  const char* other;
};

// One line of the chart: its letter groups (comma-separated), its sound and,
// for the groups that sound two ways, the second one.
struct ChartLine {
  const char* groups;
  Sound sound;
  Sound second = {nullptr, nullptr, nullptr};
};

// The vowels of the chart are the groups coded 0 or 1 at the start of a name;
// "before a vowel" means before one of them.
bool IsVowel(const Sound& s) { return s.start[0] == '0' || s.start[0] == '1'; }

constexpr Sound kNotCoded{"", "", ""};

// The chart. Where a group sounds two ways, the reading listed first is the
// one met more often: RS is mostly R+S (PETERS), RZ mostly the Polish sound
// of Ż (SCHWARZENEGGER's 474659 before 479465).
const std::array kChart = {
    ChartLine{"AI,AJ,AY", {"0", "1", ""}},
    ChartLine{"AU", {"0", "7", ""}},
    ChartLine{"A", {"0", "", ""}},
    ChartLine{"B", {"7", "7", "7"}},
    ChartLine{"CHS", {"5", "54", "54"}},
    ChartLine{"CH", {"5", "5", "5"}, {"4", "4", "4"}},
    ChartLine{"CK", {"5", "5", "5"}, {"45", "45", "45"}},
    ChartLine{"CZ,CS,CSZ,CZS", {"4", "4", "4"}},
    ChartLine{"C", {"5", "5", "5"}, {"4", "4", "4"}},
    ChartLine{"DRZ,DRS", {"4", "4", "4"}},
    ChartLine{"DS,DSH,DSZ", {"4", "4", "4"}},
    ChartLine{"DZ,DZH,DZS", {"4", "4", "4"}},
    ChartLine{"D,DT", {"3", "3", "3"}},
    ChartLine{"EI,EJ,EY", {"0", "1", ""}},
    ChartLine{"EU", {"1", "1", ""}},
    ChartLine{"E", {"0", "", ""}},
    ChartLine{"FB", {"7", "7", "7"}},
    ChartLine{"F", {"7", "7", "7"}},
    ChartLine{"G", {"5", "5", "5"}},
    ChartLine{"H", {"5", "5", ""}},
    ChartLine{"IA,IE,IO,IU", {"1", "", ""}},
    ChartLine{"I", {"0", "", ""}},
    ChartLine{"J", {"1", "", ""}, {"4", "4", "4"}},
    ChartLine{"KS", {"5", "54", "54"}},
    ChartLine{"KH", {"5", "5", "5"}},
    ChartLine{"K", {"5", "5", "5"}},
    ChartLine{"L", {"8", "8", "8"}},
    ChartLine{"MN", {"66", "66", "66"}},
    ChartLine{"M", {"6", "6", "6"}},
    ChartLine{"NM", {"66", "66", "66"}},
    ChartLine{"N", {"6", "6", "6"}},
    ChartLine{"OI,OJ,OY", {"0", "1", ""}},
    ChartLine{"O", {"0", "", ""}},
    ChartLine{"P,PF,PH", {"7", "7", "7"}},
    ChartLine{"Q", {"5", "5", "5"}},
    ChartLine{"RS", {"94", "94", "94"}, {"4", "4", "4"}},
    ChartLine{"RZ", {"4", "4", "4"}, {"94", "94", "94"}},
    ChartLine{"R", {"9", "9", "9"}},
    ChartLine{"SCHTSCH,SCHTSH,SCHTCH", {"2", "4", "4"}},
    ChartLine{"SCH", {"4", "4", "4"}},
    ChartLine{"SHTCH,SHCH,SHTSH", {"2", "4", "4"}},
    ChartLine{"SHT,SCHT,SCHD", {"2", "43", "43"}},
    ChartLine{"SH", {"4", "4", "4"}},
    ChartLine{"STCH,STSCH,SC", {"2", "4", "4"}},
    ChartLine{"STRZ,STRS,STSH", {"2", "4", "4"}},
    ChartLine{"ST", {"2", "43", "43"}},
    ChartLine{"SZCZ,SZCS", {"2", "4", "4"}},
    ChartLine{"SZT,SHD,SZD,SD", {"2", "43", "43"}},
    ChartLine{"SZ", {"4", "4", "4"}},
    ChartLine{"S", {"4", "4", "4"}},
    ChartLine{"TCH,TTCH,TTSCH", {"4", "4", "4"}},
    ChartLine{"TH", {"3", "3", "3"}},
    ChartLine{"TRZ,TRS", {"4", "4", "4"}},
    ChartLine{"TSCH,TSH", {"4", "4", "4"}},
    ChartLine{"TS,TTS,TTSZ,TC", {"4", "4", "4"}},
    ChartLine{"TZ,TTZ,TZS,TSZ", {"4", "4", "4"}},
    ChartLine{"T", {"3", "3", "3"}},
    ChartLine{"UI,UJ,UY,UE", {"0", "1", ""}},
    ChartLine{"U", {"0", "", ""}},
    ChartLine{"V", {"7", "7", "7"}},
    ChartLine{"W", {"7", "7", "7"}},
    ChartLine{"X", {"5", "54", "54"}},
    ChartLine{"Y", {"1", "", ""}},
    ChartLine{"ZDZ,ZDZH,ZHDZH", {"2", "4", "4"}},
    ChartLine{"ZD,ZHD", {"2", "43", "43"}},
    ChartLine{"ZH,ZS,ZSCH,ZSH", {"4", "4", "4"}},
    ChartLine{"Z", {"4", "4", "4"}},
};

struct Group {
  std::string letters;
  const ChartLine* line;
};

// The groups of the chart by first letter, longest first.
const std::array<std::vector<Group>, 26>& GroupsByLetter() {
  static const auto table = [] {
    std::array<std::vector<Group>, 26> t;
    for (const ChartLine& line : kChart) {
      std::string_view groups = line.groups;
      while (!groups.empty()) {
        const size_t comma = std::min(groups.find(','), groups.size());
        const std::string_view g = groups.substr(0, comma);
        t[static_cast<size_t>(g[0] - 'A')].push_back({std::string(g), &line});
        groups.remove_prefix(std::min(comma + 1, groups.size()));
      }
    }
    for (auto& list : t)
      std::stable_sort(list.begin(), list.end(),
                       [](const Group& a, const Group& b) { return a.letters.size() > b.letters.size(); });
    return t;
  }();
  return table;
}

// The chart lines of a name made of the letters A to Z only.
std::vector<const ChartLine*> CutIntoGroups(std::string_view letters) {
  std::vector<const ChartLine*> lines;
  const auto& byLetter = GroupsByLetter();
  for (size_t i = 0; i < letters.size();) {
    for (const Group& g : byLetter[static_cast<size_t>(letters[i] - 'A')]) {
      if (letters.substr(i, g.letters.size()) == g.letters) {
        lines.push_back(g.line);
        i += g.letters.size();
        break;  // a single letter always matches, the chart has every letter alone
      }
    }
  }
  return lines;
}

constexpr size_t kDigits = 6;

// One way of reading the name so far.
struct Branch {
  std::string code;
  char last = '\0';  // the last digit met, 'X' after a group not coded
  int nextIsVowel = -1;  // how this reading took the next group (J), -1 when free
  bool operator==(const Branch&) const = default;
};

void Append(Branch& b, std::string_view digits) {
  if (digits.empty()) {
    b.last = 'X';
    return;
  }
  for (size_t k = 0; k < digits.size(); ++k) {
    const char d = digits[k];
    if (k == 0 && d == b.last) continue;
    if (b.code.size() < kDigits) b.code += d;
    b.last = d;
  }
}

std::vector<Sound> Readings(const ChartLine& line) {
  std::vector<Sound> r{line.sound};
  if (line.second.start) r.push_back(line.second);
  return r;
}

}  // namespace

std::vector<std::string> DaitchMokotoffCodes(std::string_view name) {
  std::string letters = MFunctions::NormalizeNameFully(name);
  std::erase_if(letters, [](char c) { return c < 'A' || c > 'Z'; });
  const std::vector<const ChartLine*> groups = CutIntoGroups(letters);
  if (groups.empty()) return {};

  std::vector<Branch> branches{Branch{}};
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::vector<Sound> readings = Readings(*groups[i]);
    const std::vector<Sound> nextReadings = i + 1 < groups.size() ? Readings(*groups[i + 1]) : std::vector<Sound>{};
    std::vector<Branch> next;
    auto keep = [&](Branch&& b) {
      if (std::find(next.begin(), next.end(), b) == next.end()) next.push_back(std::move(b));
    };
    for (const Branch& b : branches) {
      for (const Sound& s : readings) {
        // A branch that coded the group before as followed by a vowel reads
        // this group as a vowel, and the other way round.
        if (b.nextIsVowel != -1 && b.nextIsVowel != static_cast<int>(IsVowel(s))) continue;
        if (nextReadings.empty()) {
          Branch n = b;
          Append(n, i == 0 ? s.start : s.other);
          n.nextIsVowel = -1;
          keep(std::move(n));
          continue;
        }
        for (const Sound& following : nextReadings) {
          Branch n = b;
          Append(n, i == 0 ? s.start : IsVowel(following) ? s.beforeVowel : s.other);
          n.nextIsVowel = IsVowel(following) ? 1 : 0;
          keep(std::move(n));
        }
      }
    }
    branches = std::move(next);
  }

  std::vector<std::string> codes;
  for (Branch& b : branches) {
    b.code.resize(kDigits, '0');
    if (std::find(codes.begin(), codes.end(), b.code) == codes.end()) codes.push_back(std::move(b.code));
  }
  return codes;
}

std::vector<std::string> DaitchMokotoffCodesUtf8(std::string_view utf8) {
  return DaitchMokotoffCodes(kt::Utf8ToWin1252(utf8));
}

}  // namespace kt::winnow
