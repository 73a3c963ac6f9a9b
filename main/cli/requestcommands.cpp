/*
 * Implements vesk-cli's request commands, each as a function with the TCliCommand signature,
 * collected by RequestCommands. A command checks its word count and identifier first and returns 2
 * with its usage line on a mismatch; the work then runs inside RunCliGuarded, so any failure
 * prints a message and exits with 1. Commands acting on one request look it up in a freshly
 * fetched list through FindRequest, work on a copy, and refresh the list afterwards, so the list
 * saved at exit reflects the change. Questions() stops the checker's timer on every use, so only
 * explicit calls change the list.
 */
#include "cli/requestcommands.h"

#include <kintrail/winnow/factory.h>
#include <QDateTime>
#include <filesystem>
#include <ostream>

#include "cli/clisession.h"
#include "cli/terminalprogress.h"
#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/gedcomextract.h"
#include "core/requests/gedcomquestionasker.h"
#include "core/requests/questions.h"
#include "core/requests/requestchecker.h"
#include "core/transport/connectedwebclient.h"
#include "kintrail/platform_qt/qtdatetime.h"

namespace {

std::string DateText(kt::DateTime date) {
  // A default-constructed date, one never set, prints as "-"; any other prints as year-month-day
  // hours:minutes.
  if (date == kt::DateTime()) return "-";
  return kt::ToQDateTime(date).toString("yyyy-MM-dd HH:mm").toStdString();
}

bool ReadId(const std::string& text, int& id, std::ostream& err) {
  // Only positive integers pass: "0", "-3" or "abc" print this message, and the callers exit with
  // 2.
  if (TryParseInt(text, id) && id > 0) return true;
  err << "vesk-cli: '" << text << "' is not a request identifier\n";
  return false;
}

// The requests of the configuration (the list fetched last is the next
// check's baseline: the configuration is saved as vesk-cli ends). The
// checker's timer is stopped, its setting kept: a command checks only when
// asked to, and no tick replaces the list while a command works on it.
TQuestions& Questions() {
  TVeskConfig& config = LoadCliConfig();
  config.RequestChecker->Timer.stop();
  return *config.Questions;
}

int Usage(std::ostream& err, const char* usage) {
  err << "usage: vesk-cli [config=PATH] " << usage << "\n";
  return 2;
}

int Requests(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) return Usage(err, "requests");
  return RunCliGuarded(err, [&] {
    Questions().Refresh(*CliWebClient());
    // Two passes over the same list print first the requests made, then those received, one
    // tab-separated line each.
    for (const bool mine : {true, false}) {
      out << (mine ? "Requests made" : "Requests received") << "\n";
      for (const auto& q : Questions().Items) {
        if (q->IsMine() != mine) continue;
        out << q->QuestionId << "\t" << q->Login << "\t" << q->Subject << "\t"
            << DateText(q->PostedDate) << "\t" << DateText(q->AnsweredDate) << "\t"
            << StatusText(*q) << "\n";
      }
    }
    return 0;
  });
}

int Ask(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const char* usage = "ask ACCOUNTID INDIVIDUALID ascendants|descendants|family";
  if (args.size() != 3) return Usage(err, usage);
  const std::string& kind = args[2];
  // Any word other than the three kinds gives -1, which leads to the usage line.
  const int type = kind == "ascendants"    ? rtAscendants
                   : kind == "descendants" ? rtDescendants
                   : kind == "family"      ? rtCloseFamily
                                           : -1;
  if (type < 0) return Usage(err, usage);
  return RunCliGuarded(err, [&] {
    const auto client = CliWebClient();
    int id = 0;
    try {
      id = TGedcomQuestionAsker(args[0], type, args[1]).Ask(*client);
    } catch (const ECantAskToSelfError&) {
      throw ECliError("You can't send a request to yourself.");
    }
    // The refresh puts the new request into the list that is saved when vesk-cli ends.
    Questions().Refresh(*client);
    out << id << "\n";
    return 0;
  });
}

// Request `id` of that kind in the list fetched afresh (a copy: the next
// refresh deletes the list's objects); ECliError when the list has none.
template <typename T>
T FindRequest(TWebClient& client, int id) {
  Questions().Refresh(client);
  const T* found = nullptr;
  // The type argument picks the list: TMyGedcomQuestion searches the requests made, any other type
  // those received.
  constexpr bool mine = std::is_same_v<T, TMyGedcomQuestion>;
  if constexpr (mine)
    found = Questions().FindMine(id);
  else
    found = Questions().FindOther(id);
  if (!found)
    throw ECliError("no request " + std::to_string(id) + " among the requests " +
                    (mine ? "made" : "received"));
  return *found;
}

int Accept(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 1) return Usage(err, "accept QID");
  if (!ReadId(args[0], id, err)) return 2;
  return RunCliGuarded(err, [&] {
    const auto client = CliWebClient();
    const TOtherGedcomQuestion question = FindRequest<TOtherGedcomQuestion>(*client, id);
    // Only a waiting request can be accepted; otherwise the error names its current status.
    if (question.Status != qsWaiting)
      throw ECliError("request " + std::to_string(id) + " is " + StatusText(question) +
                      ", not waiting");
    TGedcom& entry = SharedEntryOf(question, *LoadCliConfig().Gedcoms);
    const auto winnower = kt::winnow::CreateWinnowGEDCOM();
    {
      // Progress goes to err, drawn according to whether standard error is a terminal and to the
      // terminal's width.
      TTerminalProgress progress(err, TTerminalProgress::StandardErrorIsTerminal(),
                                 TTerminalProgress::TerminalWidth());
      // What the answer holds is printed before it is sent; no question.
      AnswerFromEntry(entry, *winnower, question, *client, progress, [&out](const TAnswerPreview& preview) {
        out << preview.Text() << "\n";
        return true;
      });
      // The progress display is finished before the result line is printed on out.
      progress.Finish();
    }
    Questions().Refresh(*client);
    out << "Request " << id << " answered\n";
    return 0;
  });
}

int Refuse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 1) return Usage(err, "refuse QID");
  if (!ReadId(args[0], id, err)) return 2;
  return RunCliGuarded(err, [&] {
    const auto client = CliWebClient();
    // Refusing acts on a freshly found copy; unlike accept, this command does not check the
    // request's status first.
    FindRequest<TOtherGedcomQuestion>(*client, id).Refuse(*client);
    Questions().Refresh(*client);
    out << "Request " << id << " refused\n";
    return 0;
  });
}

int Delete(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 1) return Usage(err, "delete QID");
  if (!ReadId(args[0], id, err)) return 2;
  return RunCliGuarded(err, [&] {
    const auto client = CliWebClient();
    FindRequest<TMyGedcomQuestion>(*client, id).Delete(*client);
    Questions().Refresh(*client);
    out << "Request " << id << " deleted\n";
    return 0;
  });
}

int Answer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 2) return Usage(err, "answer QID FILE.ged");
  if (!ReadId(args[0], id, err)) return 2;
  return RunCliGuarded(err, [&] {
    const auto client = CliWebClient();
    const TMyGedcomQuestion question = FindRequest<TMyGedcomQuestion>(*client, id);
    // The path is made absolute before saving, so the printed path is a full one.
    const std::string path = std::filesystem::absolute(args[1]).string();
    question.GetAnswer(*client)->SaveToFile(path);
    out << path << "\n";
    return 0;
  });
}

int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) return Usage(err, "check");
  return RunCliGuarded(err, [&] {
    // Called only for its side effects: the configuration is loaded and the checker's timer
    // stopped before Check runs.
    Questions();
    OpenCliSession();
    TRequestChecker& checker = *LoadCliConfig().RequestChecker;
    checker.Check();
    // The checker reports a failure through LastError rather than by throwing; a non-empty text
    // becomes exit code 1.
    if (!checker.LastError.empty()) throw ECliError(checker.LastError);
    // Changes is a bit set: each bit alone gives its own message, both together the combined
    // message, and no bit the "no new" line.
    switch (checker.Changes) {
      case TRequestChecker::MyQuestionChanged:
        out << LoadMessage(msg::RequestAnswered) << "\n";
        break;
      case TRequestChecker::NewOtherQuestion:
        out << LoadMessage(msg::NewRequest) << "\n";
        break;
      case TRequestChecker::MyQuestionChanged | TRequestChecker::NewOtherQuestion:
        out << LoadMessage(msg::NewRequestAndAnswer) << "\n";
        break;
      default:
        out << "No new request or answer.\n";
    }
    return 0;
  });
}

}  // namespace

// Within the request commands, --help lists them in this order.
std::vector<TCliCommand> RequestCommands() {
  return {
      {"requests", "requests", "list the requests made and received", &Requests},
      {"ask", "ask ACCOUNTID INDIVIDUALID ascendants|descendants|family",
       "ask a genealogist for an extract about one of their individuals", &Ask},
      {"accept", "accept QID", "answer a received request with an extract of the shared file",
       &Accept},
      {"refuse", "refuse QID", "refuse a received request", &Refuse},
      {"delete", "delete QID", "delete a request made", &Delete},
      {"answer", "answer QID FILE.ged", "retrieve the answer of a request made and save it",
       &Answer},
      {"check", "check", "check once for new requests and answers since the last list", &Check},
  };
}
