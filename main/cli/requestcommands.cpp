#include "cli/requestcommands.h"

#include <kintrail/winnow/factory.h>
#include <QDateTime>
#include <filesystem>
#include <ostream>

#include "core/account.h"
#include "core/gedcomextract.h"
#include "core/gedcomquestionasker.h"
#include "core/questions.h"
#include "core/requestchecker.h"
#include "core/stepprogress.h"
#include "core/veskconfig.h"
#include "core/veskerrors.h"
#include "core/veskglobals.h"
#include "core/veskmessage.h"
#include "core/webclientfactory.h"
#include "kintrail/platform_qt/qtdatetime.h"

namespace {

// The configuration loaded and the session open for one command; saved
// (the request list is the next check's baseline) and closed at the end.
class TRequestSession {
 public:
  TRequestSession() {
    TVeskConfig& config = Config();
    config.Load(Globals().Parser.get());
    TWebClientFactory& session = *Globals().WebClientFactory;
    session.Server = config.Server;
    session.Account = config.Account.get();
    session.Proxy = config.ProxyAddress;
    session.ProxyPort = config.ProxyPort;
    session.ProxyUsername = config.ProxyUsername;
    session.ProxyPassword = config.ProxyPassword;
    session.Connect();
  }
  ~TRequestSession() {
    try {
      Config().Save();
    } catch (const std::exception&) {
    }
    Globals().WebClientFactory->Disconnect();
  }
  TRequestSession(const TRequestSession&) = delete;
  TRequestSession& operator=(const TRequestSession&) = delete;

  std::unique_ptr<TConnectedWebClient> Client() {
    return Globals().WebClientFactory->CreateWebClient();
  }
  TQuestions& Questions() { return *Config().Questions; }
};

// Steps and their last texts as lines on the error stream.
class TTerminalProgress : public TStepProgress {
 public:
  explicit TTerminalProgress(std::ostream& out) : Out(out) {}
  ~TTerminalProgress() override { Flush(); }

  void SetCaption(const std::string& caption) override { Out << caption << "\n"; }
  void SetStepTexts(const std::vector<std::string>& texts) override { Names = texts; }
  void SetStep(int index) override {
    Flush();
    const int last = Names.empty() ? 0 : static_cast<int>(Names.size()) - 1;
    Step = index > last ? last : (index < 0 ? 0 : index);
    if (Step < static_cast<int>(Names.size()))
      Out << "[" << Step + 1 << "/" << Names.size() << "] " << Names[Step] << "\n";
  }
  int CurrentStep() const override { return Step; }
  void SetText(const std::string& text) override { Text = text; }
  void SetBarMaximum(uint32_t) override {}
  void SetBarPosition(uint32_t) override {}

 private:
  void Flush() {
    if (!Text.empty()) Out << "  " << Text << "\n";
    Text.clear();
  }
  std::ostream& Out;
  std::vector<std::string> Names;
  int Step = 0;
  std::string Text;
};

std::string DateText(kt::DateTime date) {
  if (date == kt::DateTime()) return "-";
  return kt::ToQDateTime(date).toString("yyyy-MM-dd HH:mm").toStdString();
}

bool ReadId(const std::string& text, int& id, std::ostream& err) {
  if (TryParseInt(text, id) && id > 0) return true;
  err << "'" << text << "' is not a request identifier\n";
  return false;
}

// Runs `body`; what it raises is printed and gives exit code 1.
template <typename F>
int Guarded(std::ostream& err, F&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    err << error.what() << "\n";
    return 1;
  }
}

int Usage(std::ostream& err, const char* usage) {
  err << "usage: vesk-cli " << usage << "\n";
  return 2;
}

int Requests(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) return Usage(err, "requests");
  return Guarded(err, [&] {
    TRequestSession session;
    session.Questions().Refresh(*session.Client());
    for (const bool mine : {true, false}) {
      out << (mine ? "Requests made" : "Requests received") << "\n";
      for (const auto& q : session.Questions().Items) {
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
  const int type = kind == "ascendants"    ? rtAscendants
                   : kind == "descendants" ? rtDescendants
                   : kind == "family"      ? rtCloseFamily
                                           : -1;
  if (type < 0) return Usage(err, usage);
  return Guarded(err, [&] {
    TRequestSession session;
    const auto client = session.Client();
    int id = 0;
    try {
      id = TGedcomQuestionAsker(args[0], type, args[1]).Ask(*client);
    } catch (const ECantAskToSelfError&) {
      err << "You can't send a request to yourself.\n";
      return 1;
    }
    session.Questions().Refresh(*client);
    out << id << "\n";
    return 0;
  });
}

// The request `text` names, fetched afresh; an error message when the list
// has none of that kind.
template <typename T>
const T* FindRequest(TRequestSession& session, TWebClient& client, int id, bool mine,
                     std::ostream& err) {
  session.Questions().Refresh(client);
  const T* found = nullptr;
  if constexpr (std::is_same_v<T, TMyGedcomQuestion>)
    found = session.Questions().FindMine(id);
  else
    found = session.Questions().FindOther(id);
  if (!found)
    err << "No request " << id << " among the requests " << (mine ? "made" : "received") << "\n";
  return found;
}

int Accept(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 1) return Usage(err, "accept QID");
  if (!ReadId(args[0], id, err)) return 2;
  return Guarded(err, [&] {
    TRequestSession session;
    const auto client = session.Client();
    const auto* found = FindRequest<TOtherGedcomQuestion>(session, *client, id, false, err);
    if (!found) return 1;
    const TOtherGedcomQuestion question = *found;
    if (question.Status != qsWaiting) {
      err << "Request " << id << " is " << StatusText(question) << ", not waiting\n";
      return 1;
    }
    TGedcom& entry = SharedEntryOf(question, *Config().Gedcoms);
    const auto winnower = kt::winnow::CreateWinnowGEDCOM();
    {
      TTerminalProgress progress(err);
      AnswerFromEntry(entry, *winnower, question, *client, progress);
    }
    session.Questions().Refresh(*client);
    out << "Request " << id << " answered\n";
    return 0;
  });
}

int Refuse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 1) return Usage(err, "refuse QID");
  if (!ReadId(args[0], id, err)) return 2;
  return Guarded(err, [&] {
    TRequestSession session;
    const auto client = session.Client();
    const auto* found = FindRequest<TOtherGedcomQuestion>(session, *client, id, false, err);
    if (!found) return 1;
    found->Refuse(*client);
    session.Questions().Refresh(*client);
    out << "Request " << id << " refused\n";
    return 0;
  });
}

int Delete(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 1) return Usage(err, "delete QID");
  if (!ReadId(args[0], id, err)) return 2;
  return Guarded(err, [&] {
    TRequestSession session;
    const auto client = session.Client();
    const auto* found = FindRequest<TMyGedcomQuestion>(session, *client, id, true, err);
    if (!found) return 1;
    found->Delete(*client);
    session.Questions().Refresh(*client);
    out << "Request " << id << " deleted\n";
    return 0;
  });
}

int Answer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int id = 0;
  if (args.size() != 2) return Usage(err, "answer QID FILE.ged");
  if (!ReadId(args[0], id, err)) return 2;
  return Guarded(err, [&] {
    TRequestSession session;
    const auto client = session.Client();
    const auto* found = FindRequest<TMyGedcomQuestion>(session, *client, id, true, err);
    if (!found) return 1;
    const std::string path = std::filesystem::absolute(args[1]).string();
    found->GetAnswer(*client)->SaveToFile(path);
    out << path << "\n";
    return 0;
  });
}

int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) return Usage(err, "check");
  return Guarded(err, [&] {
    TRequestSession session;
    TRequestChecker& checker = *Config().RequestChecker;
    checker.Check();
    if (!checker.LastError.empty()) {
      err << checker.LastError << "\n";
      return 1;
    }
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

std::vector<TCliCommand> RequestCommands() {
  return {
      {"requests", "requests", "Lists the requests made and received", &Requests},
      {"ask", "ask ACCOUNTID INDIVIDUALID ascendants|descendants|family",
       "Asks a genealogist for an extract about one of their individuals", &Ask},
      {"accept", "accept QID", "Answers a received request from the shared file", &Accept},
      {"refuse", "refuse QID", "Refuses a received request", &Refuse},
      {"delete", "delete QID", "Deletes a request made", &Delete},
      {"answer", "answer QID FILE.ged", "Retrieves the answer of a request made and saves it",
       &Answer},
      {"check", "check", "Checks once for new requests and answers since the last run", &Check},
  };
}
