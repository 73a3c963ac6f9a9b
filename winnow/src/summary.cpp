// Synthesis (distinct last names and places) and the summary XML.
#include <string>
#include <string_view>

#include <kintrail/platform/messagepump.h>
#include <kintrail/winnow/winnowgedcom.h>

#include "outputchannel.h"
#include "winnowimpl.h"

namespace kt::winnow {

void WinnowGEDCOM::SynthetizeGedcom() {
  Impl& m = *impl_;
  m.RegisterPlace("-");
  m.status = StatusSynthesising;
  m.living.clear();  // verdicts for the slots as they are now
  const int32_t count = LIndividualsCount;
  for (int32_t i = 0; i < count; ++i) {
    if ((i & 7) == 7) {
      m.RaiseAddIndividual(i, StatusSynthesising);
      PumpMessages();
    }
    // A host may change the count from inside the event: re-check the slot.
    const TCGedcomIndividual* p = m.individuals.At(i, LIndividualsCount);
    // Living people leave no trace in the summary: not even a last name or
    // a place that only they carry.
    if (p == nullptr || m.IsLiving(i)) continue;
    if (m.lastNames.Find(p->Name) < 0) m.lastNames.Add(p->Name);
    m.RegisterPlace(p->birthPlace);
    m.RegisterPlace(p->deathPlace);
  }
  m.status = StatusSynthesisDone;
  m.RaiseAddIndividual(LIndividualsCount, StatusSynthesisDone);
}

std::string WinnowGEDCOM::GetXMLindividuals(int32_t GedcomId) {
  Impl& m = *impl_;
  OutputBuffer out;
  out.Start();
  out << "<gedcom id=\"" << static_cast<long long>(GedcomId) << "\">";
  out << "<lnames>";
  for (size_t i = 0; i < m.lastNames.entries.size(); ++i) {
    out << "<ln id=\"" << static_cast<long long>(i) << "\" txt=\"";
    AppendXmlEscaped(out, m.lastNames.entries[i]);
    out << "\" />";
  }
  out << "</lnames><places>";
  for (size_t i = 0; i < m.places.entries.size(); ++i) {
    out << "<p id=\"" << static_cast<long long>(i) << "\" txt=\"";
    AppendXmlEscaped(out, m.places.entries[i]);
    out << "\" />";
  }
  out << "</places><indivs>";
  const int32_t bound = m.individuals.Bound(LIndividualsCount);
  m.livingLeftOut = 0;
  for (int32_t i = 0; i < bound; ++i) {
    const TCGedcomIndividual* p = m.individuals.slots[static_cast<size_t>(i)];
    if (p == nullptr) continue;
    if (m.IsLiving(i)) {
      ++m.livingLeftOut;
      continue;
    }
    // An identifier is written escaped as well: "0 @I<1@ INDI" must not
    // break the whole document.
    out << "<i id=\"";
    AppendXmlEscaped(out, p->Id);
    out << "\" lnid=\"" << static_cast<long long>(m.FindLastName(p->Name)) << "\" fn=\"";
    AppendXmlEscaped(out, p->firstNames);
    out << "\">";
    const int32_t birthPlace = m.FindPlaceId(p->birthPlace);
    if (birthPlace >= 0 || p->birthDate > 0) {
      out << "<birth pid='" << static_cast<long long>(birthPlace >= 0 ? birthPlace : 0) << "' y='"
          << static_cast<long long>(p->birthDate) << "' />";
    }
    const int32_t deathPlace = m.FindPlaceId(p->deathPlace);
    if (deathPlace >= 0 || p->deathDate < 9999) {
      out << "<death pid='" << static_cast<long long>(deathPlace >= 0 ? deathPlace : 0) << "' y='"
          << static_cast<long long>(p->deathDate) << "' />";
    }
    out << "</i>";
  }
  out << "</indivs></gedcom>";
  out.Finish();
  return "0";
}

}  // namespace kt::winnow
