// Accept of a request on a large shared file, against the real server on
// loopback: the time of the extraction (analysis of the whole file and the
// walk) and of the upload of the answer, for each kind of request.
//
//   vesk_bench_accept SERVER_BINARY WORKDIR [MEGABYTES]
//
// WORKDIR receives the generated GEDCOM files (kept between runs), the
// server's database and the configurations.
#include <zlib.h>

#include <kintrail/winnow/factory.h>
#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/stepprogress.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/gedcomextract.h"
#include "core/requests/gedcomquestionasker.h"
#include "core/requests/questions.h"
#include "core/sharing/gedcom.h"
#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/exchange.h"
#include "core/transport/veskserver.h"
#include "core/transport/webclientfactory.h"
#include "core/transport/xmlrecordset.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform_qt/qtdatetime.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Converts the time since `since` into seconds with a fractional part, measured on the steady
// clock so that a change of the wall clock during a run does not distort the timings.
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A progress sink that shows nothing, because the extraction needs a TStepProgress. Only the step
// is kept, so CurrentStep returns what SetStep last set; captions, texts and bar positions are
// dropped so that no printing weighs on the measured time.
class TQuietProgress : public TStepProgress {
 public:
  void SetCaption(const std::string&) override {}
  void SetStepTexts(const std::vector<std::string>&) override {}
  void SetStep(int index) override { Step = index; }
  int CurrentStep() const override { return Step; }
  void SetText(const std::string&) override {}
  void SetBarMaximum(uint32_t) override {}
  void SetBarPosition(uint32_t) override {}
  int Step = 0;
};

// Clans of five generations (the first of eight): a founder couple, three
// children per couple, each child married to a spouse from outside. Clan 0's founder bears the
// surname TARGET (the requests name him, I1, and a grandson, I9); every record carries the events a
// real file has.
void WriteGedcom(const std::string& path, uintmax_t minimumBytes) {
  // Every GEDCOM line below ends in CR LF, and the stream is opened in binary mode so that no
  // line-end translation is added on top.
  std::ofstream out(path, std::ios::binary);
  out << "0 HEAD\r\n1 SOUR bench\r\n1 CHAR ANSI\r\n";
  int person = 0, family = 0;
  // Writes one INDI record under the next identifier and returns that identifier. famc is the
  // family the person is a child of and fams the family they are a spouse in; a zero leaves that
  // link out. Death is dated 70 years after birth, e.g. 1700 gives 1770.
  auto individual = [&](const std::string& surname, int year, char sex, int famc, int fams) {
    const int id = ++person;
    out << "0 @I" << id << "@ INDI\r\n1 NAME Given" << id << " /" << surname << "/\r\n1 SEX " << sex
        << "\r\n1 BIRT\r\n2 DATE 12 MAR " << year
        << "\r\n2 PLAC Springfield, Hampden, Massachusetts, USA\r\n"
        << "1 DEAT\r\n2 DATE 3 NOV " << year + 70
        << "\r\n2 PLAC Boston, Suffolk, Massachusetts, USA\r\n"
        << "1 OCCU Farmer\r\n1 NOTE Generated for the accept benchmark, record " << id << ".\r\n";
    if (famc) out << "1 FAMC @F" << famc << "@\r\n";
    if (fams) out << "1 FAMS @F" << fams << "@\r\n";
    return id;
  };
  // Clan 0 is always written, and further clans only while the file is still under minimumBytes.
  // The size is tested between clans, so the file can end up to one clan over the minimum, and a
  // minimum of 1 byte yields clan 0 alone.
  for (int clan = 0; clan == 0 || static_cast<uintmax_t>(out.tellp()) < minimumBytes; ++clan) {
    const std::string surname = clan == 0 ? "TARGET" : "CLAN" + std::to_string(clan);
    struct Couple {
      int Family, Generation;
    };
    // couples grows while the loop below walks it, breadth first: each couple appends the couples
    // of its three children, and the same loop visits those later. families[c] collects the HUSB,
    // WIFE and CHIL lines of couples[c], and both vectors always grow together, index for index.
    std::vector<Couple> couples{{++family, 1}};
    const int husband = individual(surname, 1700, 'M', 0, couples[0].Family);
    const int wife = individual("SPOUSE", 1702, 'F', 0, couples[0].Family);
    std::vector<std::string> families{"1 HUSB @I" + std::to_string(husband) + "@\r\n1 WIFE @I" +
                                      std::to_string(wife) + "@\r\n"};
    for (size_t c = 0; c < couples.size(); ++c) {
      // Couples of the last generation get no children. With last generation G a clan has (3^G -
      // 1) / 2 couples: G = 5 gives 121 couples (242 people), and G = 8 for clan 0 gives 3280
      // couples (6560 people).
      if (couples[c].Generation == (clan == 0 ? 8 : 5)) continue;
      for (int k = 0; k < 3; ++k) {
        // Children of a generation-g couple are born in 1700 + 30g, e.g. 1730 for the founders'
        // children.
        const int year = 1700 + 30 * couples[c].Generation;
        const int own = ++family;
        // The second child (k == 1) is a daughter, so she is WIFE and her spouse HUSB in her own
        // family. In clan 0 the founders are I1 and I2, their children are I3, I5 and I7 with
        // spouses I4, I6 and I8, and I3's first son is I9, a grandson of I1.
        const int child = individual(surname, year, k == 1 ? 'F' : 'M', couples[c].Family, own);
        const int spouse = individual("SPOUSE", year, k == 1 ? 'M' : 'F', 0, own);
        families[c] += "1 CHIL @I" + std::to_string(child) + "@\r\n";
        couples.push_back({own, couples[c].Generation + 1});
        families.push_back(k == 1 ? "1 HUSB @I" + std::to_string(spouse) + "@\r\n1 WIFE @I" +
                                        std::to_string(child) + "@\r\n"
                                  : "1 HUSB @I" + std::to_string(child) + "@\r\n1 WIFE @I" +
                                        std::to_string(spouse) + "@\r\n");
      }
    }
    // Families are written only after all of the clan's individuals, in couples order, each with
    // the same marriage date.
    for (size_t c = 0; c < couples.size(); ++c)
      out << "0 @F" << couples[c].Family << "@ FAM\r\n"
          << families[c] << "1 MARR\r\n2 DATE 1750\r\n";
  }
  // The trailer closes the file once, after the last clan.
  out << "0 TRLR\r\n";
}

// Rebuilds the global objects from scratch and loads the given configuration through a config=
// argument, as on a command line. It then logs in with that file's server and account; this is how
// the benchmark switches between the two genealogists.
void Connect(const std::string& config) {
  DestroyVeskObjects();
  Params().Arguments = {"config=" + config};
  Config().Load(Globals().Parser.get());
  TWebClientFactory& session = *Globals().WebClientFactory;
  session.Server = Config().Server;
  session.Account = Config().Account.get();
  session.Connect();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  kt::InstallQtMessagePump();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SERVER_BINARY WORKDIR [MEGABYTES]\n", argv[0]);
    return 2;
  }
  const QString server = argv[1];
  const fs::path work = fs::absolute(argv[2]);
  // MEGABYTES defaults to 100 and counts decimal megabytes, matching the division by 1e6 in the
  // size printed below.
  const uintmax_t megabytes = argc > 3 ? std::stoul(argv[3]) : 100;
  fs::create_directories(work);
  const std::string big = (work / ("big-" + std::to_string(megabytes) + ".ged")).string();
  const std::string small = (work / "clan0.ged").string();
  // Generated files are kept between runs and reused; the big file's name carries its size, so a
  // different MEGABYTES value writes a new file.
  if (!fs::exists(big)) WriteGedcom(big, megabytes * 1000 * 1000);
  if (!fs::exists(small)) WriteGedcom(small, 1);
  std::printf("file %s: %.1f MB\n", big.c_str(), fs::file_size(big) / 1e6);

  // A fresh server with the two genealogists.
  const QString database = QString::fromStdString((work / "bench.sqlite").string());
  // The database is removed on each run, so the server starts with no accounts, files or requests.
  fs::remove(database.toStdString());
  // Each account is created by running the server binary's "user add" command, with the password
  // fed on standard input.
  for (const char* who : {"anna", "bert"}) {
    QProcess add;
    add.start(server,
              {"--db", database, "--gazetteer", "none", "user", "add", who, "--password-stdin",
               "--town", "Paris", "--country", "FR", "--lat", "48.85", "--lon", "2.35"});
    add.write("bench-secret");
    add.closeWriteChannel();
    add.waitForFinished(30000);
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // The server listens on loopback port 18431, the address the configurations below name.
  process.start(server, {"--listen", "127.0.0.1:18431", "--db", database, "--gazetteer", "none"});
  process.waitForStarted(10000);
  while (!process.readAll().contains("listening")) process.waitForReadyRead(200);
  std::map<std::string, std::string> configs;
  for (const char* who : {"anna", "bert"}) {
    configs[who] = (work / (std::string(who) + ".xml")).string();
    // Each configuration names the loopback server and one account with the shared password.
    kt::WriteFileAtomically(
        configs[who],
        std::string("<veskconfiguration><server>http://127.0.0.1:18431</server>"
                    "<account><login>") +
            who + "</login><password>bench-secret</password></account></veskconfiguration>");
  }

  // A shares: the summary of clan 0 goes up; A's entry names the large file,
  // which holds clan 0 with the same identifiers.
  Connect(configs["anna"]);
  {
    const std::string summary = (work / "clan0.ged.xml").string();
    // Summarises the small file (clan 0 alone) into an XML file that starts with an iso-8859-1
    // declaration, and then gzips it at level 9 ("wb9") for the upload.
    auto winnower = kt::winnow::CreateWinnowGEDCOM();
    winnower->SetFilename(summary);
    winnower->SetStringAtBeginning("<?xml version='1.0' encoding='iso-8859-1'?>");
    winnower->AnalyzeGedcom(small, true);
    winnower->SynthetizeGedcom();
    winnower->GetXMLindividuals(0);
    winnower->removeAll();
    winnower->SetStringAtBeginning("");
    const std::string xml = kt::ReadWholeFile(summary);
    gzFile gz = gzopen((summary + ".gz").c_str(), "wb9");
    gzwrite(gz, xml.data(), static_cast<unsigned>(xml.size()));
    gzclose(gz);
    auto client = Globals().WebClientFactory->CreateWebClient();
    // The server's reply to the upload carries the gedcomid attribute that ties the entry below to
    // the shared summary.
    const auto reply = Exchange(*client, page::UploadFile, kt::ReadWholeFile(summary + ".gz"));
    // The entry names the big file, not the small one that was summarised. Clan 0 is written first
    // in both, with the same identifiers, so the requests about I1 and I9 still match while their
    // extraction analyses the whole large file.
    TGedcom& entry = Config().Gedcoms->push_back(std::make_unique<TGedcom>(big));
    entry.GedcomId = reply->document_element().attribute("gedcomid").as_int();
    entry.UploadDate = kt::DateTime::Now();
    // Saving matters because the later Connect for anna reloads the configuration from file, entry
    // included.
    Config().Save();
  }
  Globals().WebClientFactory->Disconnect();

  // B asks for the three kinds about clan 0's founder and about one of his
  // grandsons (generation 3).
  Connect(configs["bert"]);
  {
    // Searches for every individual with the surname TARGET, page by page; PageCount is read again
    // on each pass, after Open.
    TXMLPagedWebRecordset found(page::AdvancedSearchIndividuals);
    for (const char* field : {"individualid", "firstname", "accountid"}) found.AddField(field);
    found.Params = "<params lastname='TARGET'/>";
    auto client = Globals().WebClientFactory->CreateWebClient();
    for (uint32_t page = 1; page <= found.PageCount; ++page) {
      found.CurrentPage = page;
      found.Open(*client);
      for (size_t i = 0; i < found.Count(); ++i) {
        const std::string given = found.Record(i).Field("firstname");
        // Only the founder I1 and his grandson I9 are kept, matched by first name in capitals.
        if (given != "GIVEN1" && given != "GIVEN9") continue;
        // Types 0 to 2 are the three kinds, so six requests are made: two individuals times three
        // kinds.
        for (int type = 0; type < 3; ++type)
          TGedcomQuestionAsker(found.Record(i).Field("accountid"), type,
                               found.Record(i).Field("individualid"))
              .Ask(*client);
      }
    }
  }
  Globals().WebClientFactory->Disconnect();

  Connect(configs["anna"]);
  auto client = Globals().WebClientFactory->CreateWebClient();
  // anna fetches the requests she has received; she made none herself, so each item is cast as a
  // received request.
  Config().Questions->Refresh(*client);
  // A single winnower serves all extractions in turn.
  const auto winnower = kt::winnow::CreateWinnowGEDCOM();
  std::printf("%-34s %10s %10s %12s %10s\n", "request", "extract s", "upload s", "answer bytes",
              "people");
  for (const auto& item : Config().Questions->Items) {
    const TOtherGedcomQuestion question = static_cast<const TOtherGedcomQuestion&>(*item);
    TGedcom& entry = SharedEntryOf(question, *Config().Gedcoms);
    TQuietProgress progress;
    // The extraction and the upload are timed separately, so each column shows one phase.
    const auto start = Clock::now();
    const std::string text = Extract(entry, *winnower, question, progress);
    const double extracted = Seconds(start);
    const auto upload = Clock::now();
    question.Answer(*client, text);
    const double uploaded = Seconds(upload);
    // The people count is the number that follows "nbindi='" in the answer, 8 characters past the
    // match; atoi stops at the closing quote.
    const size_t stats = text.find("nbindi='");
    std::printf(
        "%-34s %10.2f %10.3f %12zu %10d\n",
        (question.Subject.substr(0, question.Subject.find(" (")) + " " + question.IndividualId)
            .c_str(),
        extracted, uploaded, text.size(), std::atoi(text.c_str() + stats + 8));
  }
  // The client is released before the session is closed and the globals are destroyed.
  client.reset();
  Globals().WebClientFactory->Disconnect();
  DestroyVeskObjects();
  // The server gets a terminate signal and up to 5 seconds to exit.
  process.terminate();
  process.waitForFinished(5000);
  return 0;
}
