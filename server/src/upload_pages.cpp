// The shared-list exchange and summary uploads.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <semaphore>
#include <set>

#include "kintrail/wire/gzip_reader.h"
#include "pages.h"
#include "reply_writer.h"
#include "summary_document.h"

namespace kt::server {
namespace {

// A summary is held decompressed and as a tree while it is read; bounding
// the number read at once bounds the memory uploads can take.
std::counting_semaphore<2> gSummarySlots(2);

// Holds one of the two summary slots for as long as it lives: the constructor blocks until a slot
// is free, so a third concurrent upload waits here, and the destructor gives the slot back on
// every return path, exceptions included.
class SummarySlot {
public:
  SummarySlot() { gSummarySlots.acquire(); }
  ~SummarySlot() { gSummarySlots.release(); }
};

}  // namespace

// Collects the id of each <gedcom> child and rejects the whole request, before storage is touched,
// if any id is missing or not an integer. The account's stored ids are read before the forgetting
// call. The reply lists each named id that the account does not hold.
PageResponse UploadListPage(PageContext& context) {
  PageResponse error;
  auto document = ParseXmlBody(context, error);
  if (!document) return error;
  const pugi::xml_node root = document->Root();
  if (std::strcmp(root.name(), doc::kGedcoms) != 0) {
    return XmlError(errors::kMalformedRequest, "Expected a <gedcoms> document");
  }
  std::vector<Id> named;
  for (pugi::xml_node gedcom : root.children(doc::kGedcom)) {
    const auto id = RequestDocument::Integer(gedcom, field::kId);
    if (!id) return XmlError(errors::kMalformedRequest, "A <gedcom> element lacks a valid id");
    named.push_back(*id);
  }
  const Id account = context.session->accountId;
  const std::vector<Id> owned = context.storage.GedcomIds(account);
  // Files the client no longer shares are forgotten; identifiers it shares
  // that this account does not have are sent back for the client to forget.
  context.storage.ForgetGedcomsExcept(account, named);
  ReplyWriter writer(doc::kGedcoms);
  writer.Open(doc::kRows);
  std::set<Id> answered;
  for (Id id : named) {
    // Owned ids are skipped before the set is tried, so only unowned ids enter it, and the insert
    // makes a repeated id answer once. For example, with named {5, 7, 7} and owned {5}, the reply
    // has a single row for 7.
    if (std::find(owned.begin(), owned.end(), id) != owned.end() || !answered.insert(id).second) continue;
    const std::string text = std::to_string(id);
    writer.Empty(doc::kRow, {{field::kGedcomId, text}});
  }
  writer.Close(doc::kRows);
  return XmlResponse(writer.Finish());
}

// The slot is taken first and held through decompression, parsing, reading and storing. Gunzip
// refuses output past maxDecompressed, and its status text becomes the error message.
PageResponse UploadFilePage(PageContext& context) {
  SummarySlot slot;
  wire::GunzipResult unpacked = wire::Gunzip(context.request.body, context.options.maxDecompressed);
  if (unpacked.status != wire::GunzipStatus::Ok) {
    return XmlError(errors::kBadUpload, wire::GunzipStatusText(unpacked.status));
  }
  std::string message;
  auto document = RequestDocument::Parse(std::move(unpacked.data), message);
  if (!document) return XmlError(errors::kBadSummary, message);
  const HandlerOptions& o = context.options;
  SummaryOverLimit overLimit = SummaryOverLimit::No;
  auto summary = ReadSummary(*document, message, {o.maxIndividuals, o.maxFieldBytes}, &overLimit);
  // Frees the parsed tree once the Summary is built, so only the individuals stay in memory while
  // the storage call runs.
  document.reset();
  if (!summary) {
    // ReadSummary leaves overLimit at No for malformed input. In that case its message is sent
    // with the generic summary error, and each limit gets its own error code.
    switch (overLimit) {
      case SummaryOverLimit::No: return XmlError(errors::kBadSummary, message);
      case SummaryOverLimit::Individuals: return XmlError(errors::kTooManyIndividuals, message);
      case SummaryOverLimit::FieldBytes: return XmlError(errors::kFieldTooLong, message);
    }
  }
  // The summary's gedcomId is 0 for a new file. StoreSummary either refuses the upload, when the
  // id belongs to another account or the account is at maxFiles, or reports the id it stored
  // under.
  const StoreResult stored = context.storage.StoreSummary(context.session->accountId, summary->gedcomId,
                                                          summary->individuals, context.now,
                                                          CurrentPrivacy(context.now), o.maxFiles);
  if (stored.outcome == StoreOutcome::OtherAccount) {
    return XmlError(errors::kOtherAccountsFile, "This shared GEDCOM belongs to another account");
  }
  if (stored.outcome == StoreOutcome::TooManyFiles) {
    return XmlError(errors::kTooManyFiles,
                    "This account shares " + std::to_string(o.maxFiles) + " files already; stop sharing one first");
  }
  // The reply uses the stored id rather than the summary's, because a new file is sent as 0 and
  // gets its id from the storage.
  const std::string id = std::to_string(stored.gedcomId);
  const std::string count = std::to_string(summary->individuals.size());
  ReplyWriter writer(doc::kGedcom, {{field::kGedcomId, id}});
  writer.Empty(doc::kIndividuals, {{field::kCount, count}});
  return XmlResponse(writer.Finish());
}

}  // namespace kt::server
