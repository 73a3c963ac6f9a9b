/*
 * Commands that keep the list of shared GEDCOM files in the configuration and upload them. shared,
 * share and unshare read or change the list, and the configuration is saved after each change.
 * update hands the list, a web client and a GEDCOM winnower to RunUpdate, with TCliFrontEnd as the
 * front end. TCliFrontEnd draws progress on standard error through a TTerminalProgress wrapped in
 * TTimedProgress, which records when each step starts; the client's send signals move the bar and
 * mark the send and reply times that PrintTimes reports.
 */
#include "cli/sharingcommands.h"

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "cli/clisession.h"
#include "cli/terminalprogress.h"
#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/sharing/gedcom.h"
#include "core/sharing/gedcomupload.h"
#include "core/sharing/updaterun.h"
#include "core/transport/connectedwebclient.h"
#include "kintrail/winnow/factory.h"

namespace {

using Clock = std::chrono::steady_clock;

// The path as the list keeps it: absolute, without "." and ".." parts.
std::string FullPath(const std::string& path) {
  // Purely textual, so symlinks are not resolved. From /home/x, "../a/./b.ged" becomes
  // "/home/a/b.ged" whether or not that file exists.
  return std::filesystem::absolute(path).lexically_normal().string();
}

// Matches a stored name either as typed or in its full form. The pointer belongs to the list and
// is null when nothing matches.
TGedcom* FindEntry(TGedcoms& list, const std::string& path) {
  const std::string full = FullPath(path);
  for (const auto& entry : list)
    if (entry->FileName == path || entry->FileName == full) return entry.get();
  return nullptr;
}

int Shared(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "usage: vesk-cli [config=PATH] shared\n";
    return 2;
  }
  return RunCliGuarded(err, [&] {
    const TGedcoms& list = *LoadCliConfig().Gedcoms;
    if (list.empty()) out << "No GEDCOM file is shared.\n";
    // The status is padded to 28 columns, left-aligned, and followed by the file name; an empty
    // list prints only the message.
    for (const auto& entry : list)
      out << std::left << std::setw(28) << GedcomStatusText(entry->GetStatus()) << entry->FileName
          << "\n";
    return 0;
  });
}

int Share(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: vesk-cli [config=PATH] share FILE\n";
    return 2;
  }
  return RunCliGuarded(err, [&] {
    TVeskConfig& config = LoadCliConfig();
    const std::string path = FullPath(args[0]);
    std::error_code error;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
      throw ECliError("no such file: " + args[0]);
    // A file already in the list is not a failure: a note goes to standard error and the status is
    // 0.
    if (FindEntry(*config.Gedcoms, path)) {
      err << "vesk-cli: " << LoadMessage(msg::AlreadyAdded) << ": " << path << "\n";
      return 0;
    }
    // The configuration is saved right after the entry is added, before any upload.
    TGedcom& entry = config.Gedcoms->push_back(std::make_unique<TGedcom>(path));
    config.Save();
    out << GedcomStatusText(entry.GetStatus()) << ": " << path
        << " (vesk-cli update uploads its summary)\n";
    return 0;
  });
}

int Unshare(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: vesk-cli [config=PATH] unshare FILE\n";
    return 2;
  }
  return RunCliGuarded(err, [&] {
    TVeskConfig& config = LoadCliConfig();
    TGedcom* entry = FindEntry(*config.Gedcoms, args[0]);
    if (!entry) throw ECliError(args[0] + " is not shared (vesk-cli shared lists the files)");
    // The path is copied because erase destroys the entry the pointer refers to.
    const std::string path = entry->FileName;
    // Its summaries are named after its path and used by nothing else.
    std::error_code ignored;
    // Errors are ignored, so a summary that was never made does not stop the removal.
    std::filesystem::remove(entry->SummaryFileName(), ignored);
    std::filesystem::remove(entry->CompressedSummaryFileName(), ignored);
    config.Gedcoms->erase(entry);
    config.Save();
    out << "No longer shared: " << path << " (the server forgets it at the next exchange)\n";
    return 0;
  });
}

// Converts a duration to fractional seconds for the three-decimal timings.
double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The Update run on a terminal: a progress line per file, its result on
// standard output, failures on standard error. With --times, how long each
// step took (the upload split into sending and the server's work).
class TCliFrontEnd : public TUpdateRunFrontEnd {
 public:
  // Members are built in declaration order, so Progress and Marks exist before Timer takes
  // references to them.
  TCliFrontEnd(std::ostream& out, std::ostream& err, TWebClient& client, bool times)
      : Out(out),
        Err(err),
        Progress(err, TTerminalProgress::StandardErrorIsTerminal(), TTerminalProgress::TerminalWidth()),
        Timer(Progress, Marks),
        Times(times) {
    // The upload moves the bar as the body goes out.
    QObject::connect(&client, &TWebClient::OnSendBegin, [this, &client] {
      // Each request body restarts the count; the bar maximum is the body length narrowed to 32
      // bits.
      Sent = 0;
      Timer.SetBarMaximum(static_cast<uint32_t>(client.BodyLength()));
    });
    QObject::connect(&client, &TWebClient::OnSendData, [this](qint64 bytes) {
      Sent += static_cast<uint32_t>(bytes);
      Timer.SetBarPosition(Sent);
    });
    // SendEnd and DocBegin let PrintTimes split the upload step into sending, the server's wait
    // and the reply.
    QObject::connect(&client, &TWebClient::OnSendEnd, [this] { SendEnd = Clock::now(); });
    QObject::connect(&client, &TWebClient::OnDocBegin, [this](qint64) { DocBegin = Clock::now(); });
  }

  void ListExchangeBegin() override { ListStart = Clock::now(); }
  void ListExchangeEnd() override {
    if (Times) Err << "  list exchange " << std::fixed << std::setprecision(3)
                   << Seconds(Clock::now() - ListStart) << " s\n";
  }
  TStepProgress& EntryProgress() override { return Timer; }
  void EntryBegin(TGedcom&) override {
    // Starts with one mark at step 0, so the first step is timed from here even when SetStep(0)
    // adds no new mark.
    Marks.assign(1, {0, Clock::now()});
    EntryStart = Clock::now();
  }
  void EntryDone(TGedcom& entry, const TEntryUpload& upload) override {
    // The end time is taken before Finish, so the final redraw is not counted in the times.
    const Clock::time_point end = Clock::now();
    // Finish closes the progress line before the result line goes to standard output.
    Progress.Finish();
    Out << GedcomStatusText(entry.GetStatus()) << ": " << entry.FileName << " (identifier "
        << entry.GedcomId << ", " << upload.Counts.Individuals << " individuals)\n";
    if (Times) PrintTimes(end);
  }
  void EntryFailed(TGedcom&, const std::string& message) override {
    Progress.Finish();
    Err << "vesk-cli: " << message << "\n";
  }

 private:
  // Step changes, timed.
  class TTimedProgress : public TStepProgress {
   public:
    TTimedProgress(TStepProgress& inner, std::vector<std::pair<int, Clock::time_point>>& marks)
        : Inner(inner), Marks(marks) {}
    void SetCaption(const std::string& caption) override { Inner.SetCaption(caption); }
    void SetStepTexts(const std::vector<std::string>& texts) override { Inner.SetStepTexts(texts); }
    // The mark uses the inner step as it stands after SetStep, which TTerminalProgress clamps. A
    // repeated step adds no mark, so each mark is a step change.
    void SetStep(int index) override {
      Inner.SetStep(index);
      if (Marks.empty() || Marks.back().first != Inner.CurrentStep())
        Marks.emplace_back(Inner.CurrentStep(), Clock::now());
    }
    int CurrentStep() const override { return Inner.CurrentStep(); }
    void SetText(const std::string& text) override { Inner.SetText(text); }
    void SetBarMaximum(uint32_t maximum) override { Inner.SetBarMaximum(maximum); }
    void SetBarPosition(uint32_t position) override { Inner.SetBarPosition(position); }

   private:
    TStepProgress& Inner;
    std::vector<std::pair<int, Clock::time_point>>& Marks;
  };

  void PrintTimes(Clock::time_point end) {
    // Names for steps 0 to 3; step 4, the upload, is printed as its three parts instead.
    static const char* const names[] = {"analysis", "synthesis", "summary file", "gzip", "upload"};
    std::ostringstream line;
    line << std::fixed << std::setprecision(3) << "  times:";
    for (size_t i = 0; i < Marks.size(); ++i) {
      const int step = Marks[i].first;
      // Each step lasts until the next mark, and the last one until `end`. Marks (0,t) and (1,t+2
      // s) with an end of t+5 s print "analysis 2.000 s; synthesis 3.000 s;".
      const Clock::time_point stop = i + 1 < Marks.size() ? Marks[i + 1].second : end;
      if (step == 4) {
        line << " send " << Seconds(SendEnd - Marks[i].second) << " s, server "
             << Seconds(DocBegin - SendEnd) << " s, reply " << Seconds(stop - DocBegin) << " s;";
      } else if (step >= 0 && step < 4) {
        line << " " << names[step] << " " << Seconds(stop - Marks[i].second) << " s;";
      }
    }
    // The total runs from EntryBegin to `end`.
    line << " total " << Seconds(end - EntryStart) << " s";
    Err << line.str() << "\n";
  }

  std::ostream& Out;
  std::ostream& Err;
  TTerminalProgress Progress;
  std::vector<std::pair<int, Clock::time_point>> Marks;
  TTimedProgress Timer;
  bool Times;
  uint32_t Sent = 0;
  Clock::time_point ListStart, EntryStart, SendEnd, DocBegin;
};

int Update(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool times = false;
  // Only --times is accepted, any number of times; any other word is a usage error with status 2.
  for (const std::string& arg : args) {
    if (arg == "--times") {
      times = true;
    } else {
      err << "usage: vesk-cli [config=PATH] update [--times]\n";
      return 2;
    }
  }
  return RunCliGuarded(err, [&] {
    TVeskConfig& config = LoadCliConfig();
    std::unique_ptr<TConnectedWebClient> client = CliWebClient();
    const auto winnower = kt::winnow::CreateWinnowGEDCOM();
    if (!winnower) throw ECliError("the GEDCOM analysis library cannot be created");
    TUpdateRunResult result;
    {
      // The block scope destroys the front end, and with it its TTerminalProgress, before the
      // summary below is written; the progress destructor finishes any open line.
      TCliFrontEnd frontEnd(out, err, *client, times);
      try {
        result = RunUpdate(*config.Gedcoms, *client, *winnower, frontEnd);
      } catch (...) {
        // Entries uploaded before the failure are saved. A failing save is swallowed so that the
        // original exception is the one rethrown.
        try {
          config.Save();  // what was uploaded before the failure stays known
        } catch (const std::exception&) {
        }
        throw;
      }
    }
    config.Save();
    // Any failed file makes the status 1, after the names of the failed files are listed on
    // standard error.
    if (!result.Failed.empty()) {
      err << "vesk-cli: " << result.Failed.size() << " of the shared files could not be shared:";
      for (const std::string& file : result.Failed) err << "\n  " << file;
      err << "\n";
      return 1;
    }
    // Zero uploads with no failure is still a success.
    if (result.Uploaded == 0) out << "Nothing to upload: every shared file is up to date or missing.\n";
    return 0;
  });
}

}  // namespace

std::vector<TCliCommand> SharingCommands() {
  return {
      {"shared", "shared", "list the shared GEDCOM files with their status", Shared},
      {"share", "share FILE", "share a GEDCOM file (vesk-cli update uploads its summary)", Share},
      {"unshare", "unshare FILE", "stop sharing a GEDCOM file", Unshare},
      {"update", "update [--times]",
       "exchange the shared list with the server, then analyse, compress and upload every file "
       "that needs it (--times: how long each step took)",
       Update},
  };
}
