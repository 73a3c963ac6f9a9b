// The object model: lists, lookups, properties, events and output settings.
#include <kintrail/winnow/winnowgedcom.h>

#include <algorithm>
#include <utility>

#include <kintrail/platform/messagepump.h>

#include "outputchannel.h"
#include "winnowimpl.h"

namespace kt::winnow {
namespace {
// Per-thread flag, set only by SetProcessMessagesCallback on the same thread; a callback installed
// on one thread leaves PumpMessages inert on every other thread.
thread_local bool messageCallbackInstalled = false;
}  // namespace

// Runs the platform's pending-message pass `times` times, or not at all when no callback is
// installed here; a zero or negative `times` does nothing.
void PumpMessages(int times) {
  if (!messageCallbackInstalled) return;
  for (int i = 0; i < times; ++i) kt::ProcessPendingMessages();
}

// Each sink registered when the event starts is called, even one that an earlier sink unadvised
// during this event; a sink advised during the event is first called on the next one.
void WinnowGEDCOM::Impl::RaiseAddIndividual(int32_t number, int32_t statusCode) {
  // A sink may unadvise itself from inside the event: iterate over a copy.
  const std::vector<Sink> current = sinks;
  for (const Sink& s : current) s.events->OnAddIndividual(number, statusCode);
}

void WinnowGEDCOM::Impl::RaiseAddMarriage(int32_t number, int32_t statusCode) {
  const std::vector<Sink> current = sinks;
  for (const Sink& s : current) s.events->OnAddMarriage(number, statusCode);
}

// The thread's output settings (file name, strings, encoding) are left as they are, so they
// survive removeAll.
void WinnowGEDCOM::Impl::Clear() {
  individuals.Reset();
  self.LIndividualsCount = 0;
  marriages.Reset();
  self.LMarriagesCount = 0;
  lastNames.Reset();
  places.Reset();
  kinship.Clear();
  living.clear();
  ++clears;
}

// Append returns the new count. The event fires when the low five bits are all set, i.e. at counts
// 31, 63, 95 and so on, once per 32 individuals, and messages are pumped only then.
void WinnowGEDCOM::Impl::AddIndividual(uint32_t place) {
  self.LIndividualsCount = individuals.Append(place, self.LIndividualsCount, 50);
  if ((self.LIndividualsCount & 31) == 31) {
    RaiseAddIndividual(self.LIndividualsCount, status);
    PumpMessages();
  }
}

// Same pattern with four bits: events at counts 15, 31, 47, once per 16 marriages.
void WinnowGEDCOM::Impl::AddMarriage(uint32_t place) {
  self.LMarriagesCount = marriages.Append(place, self.LMarriagesCount, 50);
  if ((self.LMarriagesCount & 15) == 15) {
    RaiseAddMarriage(self.LMarriagesCount, status);
    PumpMessages();
  }
}

// Each lookup gives what the forward scan from index 0 would give: the lowest
// index below the count whose key is equal; the position is left where that
// scan stops (the hit, or the count).
int32_t WinnowGEDCOM::Impl::FindIndiv(std::string_view id) {
  const int32_t found = individuals.Find(id, self.LIndividualsCount);
  // On a miss the position is the count, clamped to 0: with 10 individuals a miss leaves 10, and a
  // negative count leaves 0.
  indivSearchPosition = found >= 0 ? found : std::max(self.LIndividualsCount, 0);
  return found;
}

int32_t WinnowGEDCOM::Impl::FindFam(std::string_view id) {
  const int32_t found = marriages.Find(id, self.LMarriagesCount);
  famSearchPosition = found >= 0 ? found : std::max(self.LMarriagesCount, 0);
  return found;
}

int32_t WinnowGEDCOM::Impl::FindLastName(const std::string& name) {
  const int32_t found = lastNames.Find(name);
  // On a miss the position is the number of names, one past the last entry.
  lastNameSearchPosition = found >= 0 ? found : static_cast<int32_t>(lastNames.entries.size());
  return found;
}

int32_t WinnowGEDCOM::Impl::FindPlaceId(const std::string& name) {
  const int32_t found = places.Find(name);
  placeSearchPosition = found >= 0 ? found : static_cast<int32_t>(places.entries.size());
  return found;
}

int32_t WinnowGEDCOM::Impl::RegisterPlace(const std::string& name) {
  // An empty name, or one of spaces only, is never registered and gives -1; a tab counts as
  // content here. Otherwise the existing index is returned, or the new entry's.
  if (name.find_first_not_of(' ') == std::string::npos) return -1;
  const int32_t found = places.Find(name);
  return found >= 0 ? found : places.Add(name);
}

// The settings belong to the thread, not the object: a second WinnowGEDCOM made on this thread
// clears strings set through the first, while file name and encoding stay.
WinnowGEDCOM::WinnowGEDCOM() : impl_(std::make_unique<Impl>(*this)) {
  OutputSettings& out = ThreadOutput();
  out.StringAtBeginning.clear();
  out.StringAtEnd.clear();
}

WinnowGEDCOM::~WinnowGEDCOM() = default;

void WinnowGEDCOM::removeAll() { impl_->Clear(); }

int32_t WinnowGEDCOM::FindIndiv(const std::string& indivId) { return impl_->FindIndiv(indivId); }

int32_t WinnowGEDCOM::FindFam(const std::string& famId) { return impl_->FindFam(famId); }

std::shared_ptr<TCGedcomIndividual> WinnowGEDCOM::getIndiv(int32_t l) const {
  return impl_->individuals.Share(l, LIndividualsCount);
}

std::shared_ptr<TCGedcomMarriage> WinnowGEDCOM::getMarri(int32_t l) const {
  return impl_->marriages.Share(l, LMarriagesCount);
}

int32_t WinnowGEDCOM::FindPlaceId(const std::string& Name) { return impl_->FindPlaceId(Name); }

void WinnowGEDCOM::SetCharEncodingForGedcom(int16_t ce) { ThreadOutput().CharEncoding = ce; }

std::string WinnowGEDCOM::SetFilename(const std::string& fn) {
  // Returns the previous name. An empty name makes the next output start choose winnow.tmp.ged in
  // the library's folder, or in the data folder.
  return std::exchange(ThreadOutput().OutputFileName, fn);
}

std::string WinnowGEDCOM::SetStringAtBeginning(const std::string& strAtBeginning) {
  return std::exchange(ThreadOutput().StringAtBeginning, strAtBeginning);
}

std::string WinnowGEDCOM::SetStringAtEnd(const std::string& strAtEnd) {
  return std::exchange(ThreadOutput().StringAtEnd, strAtEnd);
}

uint32_t WinnowGEDCOM::Advise(WinnowGEDCOMEvents* sink) {
  // A null sink is refused with 0; each accepted sink gets the next value of nextCookie.
  if (sink == nullptr) return 0;
  const uint32_t cookie = impl_->nextCookie++;
  impl_->sinks.push_back({cookie, sink});
  return cookie;
}

void WinnowGEDCOM::Unadvise(uint32_t cookie) {
  auto& sinks = impl_->sinks;
  // Removes every entry with this cookie; an unknown cookie changes nothing.
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [cookie](const Impl::Sink& s) { return s.cookie == cookie; }),
              sinks.end());
}

int32_t WinnowGEDCOM::Status() const { return impl_->status; }
const std::string& WinnowGEDCOM::CharSet() const { return impl_->charSet; }
const std::string& WinnowGEDCOM::RecordTextCharSet() const { return impl_->recordTextCharSet; }
const std::vector<std::string>& WinnowGEDCOM::LastNames() const { return impl_->lastNames.entries; }
const std::vector<std::string>& WinnowGEDCOM::Places() const { return impl_->places.entries; }
int32_t WinnowGEDCOM::ExtractedIndividuals() const { return impl_->extractedIndividuals; }
int32_t WinnowGEDCOM::ExtractedFamilies() const { return impl_->extractedFamilies; }
int32_t WinnowGEDCOM::ExtractedLiving() const { return impl_->extractedLiving; }
int32_t WinnowGEDCOM::ExtractedCarried(std::string_view tag) const {
  // First entry whose tag matches; an unknown tag reads as 0, the same as a count of zero.
  for (const auto& [t, n] : impl_->extractedCarried)
    if (t == tag) return n;
  return 0;
}
bool WinnowGEDCOM::IsLiving(int32_t l) { return impl_->IsLiving(l); }
int32_t WinnowGEDCOM::LivingLeftOut() const { return impl_->livingLeftOut; }
int16_t WinnowGEDCOM::ExtractMinYear() const { return impl_->extractMinYear; }
int16_t WinnowGEDCOM::ExtractMaxYear() const { return impl_->extractMaxYear; }
int32_t WinnowGEDCOM::IndividualsCapacity() const { return static_cast<int32_t>(impl_->individuals.slots.size()); }
int32_t WinnowGEDCOM::MarriagesCapacity() const { return static_cast<int32_t>(impl_->marriages.slots.size()); }

void SetProcessMessagesCallback(void (*callback)(void* context), void* context) {
  kt::SetProcessMessagesCallback(callback, context);
  // A null callback turns pumping off for this thread only.
  messageCallbackInstalled = callback != nullptr;
}

// Returns a copy of this thread's name: empty until set, or until the first output start fills in
// the default.
std::string OutputFileName() { return ThreadOutput().OutputFileName; }

int16_t CharEncoding() { return ThreadOutput().CharEncoding; }

}  // namespace kt::winnow
