// Sharing end to end: vesk-cli shares the test files with the real server on
// loopback (through a recording proxy, so the bytes on the wire are checked),
// a second account finds their people by an advanced search over HTTP, and
// modifications, removals, a server that forgot a file and a change of
// account each end in working identifiers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "clirunner.h"
#include "core/base/versinfo.h"
#include "core/base/xmlparser.h"
#include "core/sharing/gedcom.h"
#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/veskserver.h"
#include "core/transport/webclientfactory.h"
#include "core/transport/xmlresponse.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform/text.h"
#include "kintrail/winnow/factory.h"
#include "realserver.h"
#include "recordingserver.h"

namespace fs = std::filesystem;

namespace {

const std::string CliBinary = VESK_CLI_BINARY;

// The proxy's work: the request, its target made a plain path again, sent to
// the server at `port`, and its reply, byte for byte.
bool Has(const std::vector<std::string>& logins, const std::string& login) {
  return std::find(logins.begin(), logins.end(), login) != logins.end();
}

std::string Forward(const RecordedRequest& request, int port) {
  std::string raw = request.Raw;
  const size_t space = raw.find(' ');
  const size_t scheme = raw.find("://", space);
  if (scheme != std::string::npos && scheme < raw.find("\r\n"))
    raw.erase(space + 1, raw.find('/', scheme + 3) - space - 1);
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return RecordingServer::Reply("proxy: no server", 502, "Bad Gateway");
  }
  for (size_t sent = 0; sent < raw.size();) {
    const ssize_t n = ::send(socket, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string reply;
  char buffer[65536];
  for (ssize_t n; (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
  ::close(socket);
  return reply;
}

// One individual of a file that the server shows to others: a last name and
// a death year (living people are hidden).
struct Person {
  std::string LastName, FirstNames;
};

Person FindablePerson(const std::string& file) {
  auto winnower = kt::winnow::CreateWinnowGEDCOM();
  winnower->AnalyzeGedcom(file, false);
  for (int32_t i = 0; i < winnower->LIndividualsCount; ++i) {
    const auto person = winnower->getIndiv(i);
    if (!person->Name.empty() && person->deathDate != 9999 && person->deathDate > 0)
      return {kt::Win1252ToUtf8(person->Name), kt::Win1252ToUtf8(person->firstNames)};
  }
  return {};
}

class SharingRealServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Server.Available())
      GTEST_SKIP() << "kintrail-server is not built in this tree (configure with the server "
                      "component, or -DKINTRAIL_SERVER_BINARY=<path>)";
    ASSERT_TRUE(Folder.isValid());
    Root = Folder.path().toStdString() + "/";
    SetSummaryFolder(Root);  // where vesk-cli puts them: beside its configuration
    for (const char* login : {"tester", "seeker", "other"})
      ASSERT_TRUE(Server.AddUser(login, "secret123")) << Server.Error();
    ASSERT_TRUE(Server.Start()) << Server.Error();
    Port = std::stoi(Server.Url().substr(Server.Url().rfind(':') + 1));
    Proxy.SetHandler([this](const RecordedRequest& request) { return Forward(request, Port); });
    Config = WriteConfig("config.xml", "tester");
    Seeker.Login = "seeker";
    Seeker.Password = "secret123";
    Session = std::make_unique<TWebClientFactory>(&Parser, &VersInfo);
    Session->Server = Server.Url();
    Session->Account = &Seeker;
    Session->Connect();
  }

  void TearDown() override { SetSummaryFolder(""); }

  // A configuration for `login` that goes through the recording proxy.
  std::string WriteConfig(const std::string& name, const std::string& login) {
    const std::string path = Root + name;
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<veskconfiguration>"
                        << "<account><login>" << login << "</login><password>secret123</password></account>"
                        << "<server>" << Server.Url() << "</server><proxy><address>127.0.0.1</address><port>"
                        << Proxy.Port() << "</port></proxy></veskconfiguration>\n";
    return path;
  }
  void SwitchAccount(const std::string& login) {
    std::string text = kt::ReadWholeFile(Config);
    text = std::regex_replace(text, std::regex("<login>[^<]*</login>"), "<login>" + login + "</login>");
    std::ofstream(Config) << text;
  }

  CliResult Cli(std::vector<std::string> args, const std::string& config = "") {
    args.insert(args.begin(), "config=" + (config.empty() ? Config : config));
    return RunVeskCliProgram(CliBinary, args);
  }

  // "<status>: FILE (identifier N, ...)" lines of an update: the files uploaded.
  static std::map<std::string, int> Identifiers(const std::string& out) {
    std::map<std::string, int> ids;
    const std::regex line("(?:Up to date|Modified since last upload): (.*) \\(identifier ([0-9]+),");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
      ids[(*it)[1]] = std::stoi((*it)[2]);
    return ids;
  }

  // The logins of the genealogists whose individuals carry this last name and
  // given names, by the advanced search.
  std::vector<std::string> WhoShares(const Person& person) {
    auto client = Session->CreateWebClient();
    client->Post(page::AdvancedSearchIndividuals,
                 "<getrows page='1'><params lastname=" + QuoteAttribute(person.LastName) +
                     " firstname=" + QuoteAttribute(person.FirstNames) + "/></getrows>",
                 true);
    const auto reply = client->ReceivedDataToXMLDocument();
    TXMLResponse check(*reply);
    std::vector<std::string> logins;
    for (pugi::xml_node row : FindChild(reply->document_element(), "rows").children("row"))
      if (person.FirstNames.empty() || kt::Win1252ToUtf8(kt::Utf8ToWin1252(row.attribute("firstname").value())) ==
                                           person.FirstNames)
        logins.push_back(row.attribute("login").value());
    return logins;
  }

  std::string CopyTestFile(const std::string& name) {
    const std::string path = Root + "trees/" + name;
    fs::create_directories(Root + "trees");
    fs::copy_file(std::string(KINTRAIL_TESTDATA_DIR) + "/gedcom/" + name, path,
                  fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    return path;
  }

  QTemporaryDir Folder;
  std::string Root;
  RealServer Server{KINTRAIL_SERVER_BINARY};
  RecordingServer Proxy;
  int Port = 0;
  std::string Config;
  TXMLParser Parser;
  TVersInfo VersInfo;
  TAccount Seeker;
  std::unique_ptr<TWebClientFactory> Session;
};

TEST_F(SharingRealServerTest, EveryTestFileSharedAndFoundByAnotherGenealogist) {
  std::vector<std::string> files;
  for (const auto& item : fs::directory_iterator(std::string(KINTRAIL_TESTDATA_DIR) + "/gedcom"))
    if (item.path().extension() == ".ged") files.push_back(CopyTestFile(item.path().filename().string()));
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  for (const std::string& file : files) {
    const CliResult shared = Cli({"share", file});
    ASSERT_EQ(shared.ExitCode, 0) << shared.Err;
    EXPECT_EQ(shared.Out, "Not analyzed, not uploaded: " + file + " (vesk-cli update uploads its summary)\n");
  }
  const CliResult twice = Cli({"share", Root + "trees/../trees/" + fs::path(files[0]).filename().string()});
  EXPECT_EQ(twice.ExitCode, 0);
  EXPECT_EQ(twice.Err, "vesk-cli: This file has already been added: " + files[0] + "\n");

  const CliResult update = Cli({"update"});
  ASSERT_EQ(update.ExitCode, 0) << update.Err << update.Out;
  const auto ids = Identifiers(update.Out);
  EXPECT_EQ(ids.size(), files.size()) << update.Out;
  EXPECT_EQ(update.Err.find("\r"), std::string::npos) << "plain lines when not a terminal";
  EXPECT_NE(update.Err.find("Adding file " + files[0] + ".\n  Analysis: Analysis done (total: "),
            std::string::npos) << update.Err;

  const CliResult listed = Cli({"shared"});
  for (const std::string& file : files)
    EXPECT_NE(listed.Out.find("Up to date                  " + file + "\n"), std::string::npos) << listed.Out;

  // On the wire: the list exchange, then each compressed summary as it is on disk.
  const auto lists = Proxy.RequestsFor(page::UploadList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].Body, "<gedcoms></gedcoms>");
  const auto uploads = Proxy.RequestsFor(page::UploadFile);
  ASSERT_EQ(uploads.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const TGedcom entry(files[i]);
    EXPECT_EQ(uploads[i].Body, kt::ReadWholeFile(entry.CompressedSummaryFileName())) << files[i];
  }

  for (const std::string& file : files) {
    const Person person = FindablePerson(file);
    if (person.LastName.empty()) continue;  // nobody visible in this file
    const auto logins = WhoShares(person);
    EXPECT_NE(std::find(logins.begin(), logins.end(), "tester"), logins.end())
        << file << ": " << person.FirstNames << " " << person.LastName;
  }

  const CliResult again = Cli({"update"});
  EXPECT_EQ(again.ExitCode, 0);
  EXPECT_EQ(again.Out, "Nothing to upload: every shared file is up to date or missing.\n");
  EXPECT_EQ(Proxy.RequestsFor(page::UploadFile).size(), files.size());
}

TEST_F(SharingRealServerTest, ModifiedRemovedForgottenAndAnotherAccount) {
  const std::string bach = CopyTestFile("bach.ged");
  const std::string bronte = CopyTestFile("bronte.ged");
  ASSERT_EQ(Cli({"share", bach}).ExitCode, 0);
  ASSERT_EQ(Cli({"share", bronte}).ExitCode, 0);
  CliResult update = Cli({"update"});
  ASSERT_EQ(update.ExitCode, 0) << update.Err;
  const auto first = Identifiers(update.Out);
  ASSERT_EQ(first.size(), 2u);

  // Modified: sent again under the same identifier; the server follows. (The
  // file's time is set ahead of the upload, so it stays modified for a while.)
  const Person added{"ZZSHARETEST", "ADA"};
  EXPECT_TRUE(WhoShares(added).empty());
  std::string text = kt::ReadWholeFile(bach);
  text.insert(text.rfind("0 TRLR"), "0 @IZZ1@ INDI\r\n1 NAME Ada /Zzsharetest/\r\n1 DEAT\r\n2 DATE 1790\r\n");
  std::ofstream(bach, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(bach, fs::file_time_type::clock::now() + std::chrono::seconds(10));
  EXPECT_NE(Cli({"shared"}).Out.find("Modified since last upload  " + bach), std::string::npos);
  update = Cli({"update"});
  ASSERT_EQ(update.ExitCode, 0) << update.Err;
  EXPECT_EQ(Identifiers(update.Out), (std::map<std::string, int>{{bach, first.at(bach)}})) << update.Out;
  EXPECT_EQ(WhoShares(added), std::vector<std::string>{"tester"});

  // The same configuration under another account: the identifiers belong to
  // tester, the exchange makes the client forget them, and the summaries on
  // disk (newer than the file, carrying tester's identifier) are made again
  // instead of being refused on every update.
  fs::last_write_time(bach, fs::file_time_type::clock::now() - std::chrono::hours(1));
  SwitchAccount("other");
  update = Cli({"update"});
  EXPECT_EQ(update.ExitCode, 0) << update.Err;
  const auto underOther = Identifiers(update.Out);
  ASSERT_EQ(underOther.size(), 2u) << update.Out;
  EXPECT_NE(underOther.at(bach), first.at(bach));
  EXPECT_TRUE(Has(WhoShares(added), "other"));
  EXPECT_EQ(Cli({"update"}).Out, "Nothing to upload: every shared file is up to date or missing.\n");

  // Removed: the next exchange makes the server forget it. (tester's files
  // stay tester's: only "other" is looked for from here on.)
  const Person fromBronte = FindablePerson(bronte);
  ASSERT_FALSE(fromBronte.LastName.empty());
  EXPECT_TRUE(Has(WhoShares(fromBronte), "other"));
  const CliResult unshared = Cli({"unshare", bronte});
  EXPECT_EQ(unshared.ExitCode, 0) << unshared.Err;
  EXPECT_EQ(Cli({"unshare", bronte}).ExitCode, 1);
  update = Cli({"update"});
  EXPECT_EQ(update.ExitCode, 0) << update.Err;
  EXPECT_FALSE(Has(WhoShares(fromBronte), "other"));

  // The server forgot the file (another client of the account sent an empty
  // list): the next update uploads it again and it gets a new identifier.
  const std::string emptyConfig = WriteConfig("empty.xml", "other");
  ASSERT_EQ(Cli({"update"}, emptyConfig).ExitCode, 0);
  EXPECT_FALSE(Has(WhoShares(added), "other"));
  update = Cli({"update"});
  ASSERT_EQ(update.ExitCode, 0) << update.Err;
  const int renewed = Identifiers(update.Out).at(bach);
  EXPECT_NE(renewed, underOther.at(bach));
  EXPECT_TRUE(Has(WhoShares(added), "other"));
}

}  // namespace
