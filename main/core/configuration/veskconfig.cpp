/*
 * Keeps the client's saved settings and the objects built from them. Reset, run by the
 * constructor, creates the account, the shared list, the requests built on that list and the
 * request checker built on the requests, in that order. Load empties them in place, reads the file
 * through LoadFromXML and falls back to defaults, and Save writes everything back through
 * SaveToXML. The destructor saves once more whenever FileName is set. CopyToSession hands the
 * session a pointer to the owned account, which is why Load never replaces that object.
 */
#include "core/configuration/veskconfig.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "core/base/xmlparser.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/questions.h"
#include "core/requests/requestchecker.h"
#include "core/sharing/gedcom.h"
#include "core/transport/account.h"
#include "core/transport/webclientfactory.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform/folders.h"

namespace {

constexpr const char* FileEncoding = "iso-8859-1";

// Strips bytes up to and including space, and DEL, from both ends; bytes from 0x80 up stay. For
// "\t host \r\n" it gives "host". For a string made only of such bytes the two searches cross and
// the result is empty.
std::string TrimBlanksAndControls(const std::string& text) {
  const auto blank = [](unsigned char c) { return c <= ' ' || c == 0x7F; };
  auto first = std::find_if_not(text.begin(), text.end(), blank);
  auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

TVeskConfig::TVeskConfig() {
  Reset();
}

TVeskConfig::~TVeskConfig() {
  if (!FileName.empty()) {
    try {
      Save();
    } catch (const std::exception&) {
    }
  }
  // The checker goes first: it was built on *Questions.
  RequestChecker.reset();
  Gedcoms.reset();
  Account.reset();
  Questions.reset();
}

void TVeskConfig::Reset() {
  // The requests are dropped before the shared list they were built on is replaced, and each new
  // object is made after the one it is given a reference to.
  Questions.reset();
  Account = std::make_unique<TAccount>();
  Gedcoms = std::make_unique<TGedcoms>();
  Questions = std::make_unique<TQuestions>(*Gedcoms);
  RequestChecker = std::make_unique<TRequestChecker>(*Questions);
  // The session is looked up through Globals() on each call, not captured now, so it follows
  // whatever factory exists at that moment.
  RequestChecker->FindSession = [] { return Globals().WebClientFactory.get(); };
}

void TVeskConfig::Load(TXMLParser* parser) {
  Parser = parser;
  FileName = Params().ParamValue("config");
  if (FileName.empty()) FileName = kt::DataFolder() + "config.xml";
  // Summaries live beside the configuration that lists their files: the data
  // folder by default, the named file's folder for another configuration.
  std::error_code folderError;
  // The error_code overload does not throw; when no absolute path can be formed the summary folder
  // is set empty. For config=/home/u/alt.xml, SetSummaryFolder receives "/home/u".
  const auto absolute = std::filesystem::absolute(FileName, folderError);
  SetSummaryFolder(folderError ? std::string() : absolute.parent_path().string());
  // The account object stays the same: the session may already refer to it.
  *Account = TAccount();
  // The list, the requests and the checker are cleared in place rather than rebuilt, since the
  // requests and the checker hold references to them; a second Load starts from the same empty
  // state as the first.
  Gedcoms->clear();
  Questions->Clear();
  RequestChecker->SetEnabled(false);
  RequestChecker->SetIntervalMinutes(0);
  Server.clear();
  ProxyAddress.clear();
  ProxyPort.clear();
  ProxyUsername.clear();
  ProxyPassword.clear();
  SpellingVariants = false;

  std::unique_ptr<pugi::xml_document> document;
  std::error_code error;
  if (std::filesystem::is_regular_file(FileName, error)) {
    try {
      document = Parser->Parse(kt::ReadWholeFile(FileName));
    } catch (const std::exception&) {
      document.reset();  // unreadable or malformed: the defaults, file left alone
    }
  }
  if (document && document->document_element()) {
    LoadFromXML(document->document_element());
  } else if (Server.empty()) {
    Server = DefaultServer;
  }
}

void TVeskConfig::Save() {
  const TXMLParser fallback;
  const TXMLParser& parser = Parser ? *Parser : fallback;
  auto document = parser.NewDocument(FileEncoding);
  if (Server.empty()) Server = DefaultServer;
  SaveToXML(document->append_child("veskconfiguration"));
  kt::WriteFileAtomically(FileName, parser.Write(*document), kt::AtomicWriteOptions{true});
}

void TVeskConfig::CopyToSession(TWebClientFactory& session) const {
  session.Server = Server;
  // A pointer, not a copy: later changes to the account are seen by the session.
  session.Account = Account.get();
  session.Proxy = ProxyAddress;
  session.ProxyPort = ProxyPort;
  session.ProxyUsername = ProxyUsername;
  session.ProxyPassword = ProxyPassword;
}

void TVeskConfig::LoadFromXML(pugi::xml_node root) {
  if (const pugi::xml_node account = FindChild(root, "account")) Account->LoadFromXML(account);
  Server = TrimBlanksAndControls(GetChildText(root, "server", ""));
  if (Server.empty()) Server = DefaultServer;
  // Only the exact text "1" turns it on; "true" or a missing element read as off.
  SpellingVariants = GetChildText(root, "spellingvariants", "0") == "1";
  if (const pugi::xml_node proxy = FindChild(root, "proxy")) {
    ProxyAddress = GetChildText(proxy, "address", "");
    ProxyPort = GetChildText(proxy, "port", "");
    ProxyUsername = GetChildText(proxy, "username", "");
    ProxyPassword = GetChildText(proxy, "password", "");
  }
  if (const pugi::xml_node gedcoms = FindChild(root, "gedcoms")) {
    // Every element child is read as an entry whatever its name, and text and comment nodes
    // between them are skipped; SaveToXML writes them as "gedcom" elements.
    for (pugi::xml_node entry = gedcoms.first_child(); entry; entry = entry.next_sibling()) {
      if (entry.type() != pugi::node_element) continue;
      try {
        Gedcoms->push_back(std::make_unique<TGedcom>(entry));
      } catch (const std::exception&) {
        // An entry that cannot be read is skipped; the others still load.
      }
    }
  }
  const pugi::xml_node requests = FindChild(root, "requests");
  if (!requests) return;
  if (const pugi::xml_node autoupdate = FindChild(requests, "autoupdate"))
    RequestChecker->LoadFromXML(autoupdate);
  if (const pugi::xml_node saved = FindChild(requests, "saved")) Questions->LoadFromXML(saved);
}

void TVeskConfig::SaveToXML(pugi::xml_node root) const {
  Account->SaveToXML(root.append_child("account"));
  SetChildText(root, "server", Server);
  pugi::xml_node proxy = root.append_child("proxy");
  SetChildText(proxy, "address", ProxyAddress);
  SetChildText(proxy, "port", ProxyPort);
  SetChildText(proxy, "username", ProxyUsername);
  SetChildText(proxy, "password", ProxyPassword);
  // Written only when on: a configuration without it reads as off.
  if (SpellingVariants) SetChildText(root, "spellingvariants", "1");
  pugi::xml_node gedcoms = root.append_child("gedcoms");
  for (const auto& gedcom : *Gedcoms) gedcom->SaveToXML(gedcoms.append_child("gedcom"));
  pugi::xml_node requests = root.append_child("requests");
  RequestChecker->SaveToXML(requests.append_child("autoupdate"));
  Questions->SaveToXML(requests.append_child("saved"));
}
