// config.xml: reading with its defaults, writing in ISO-8859-1, atomically
// and privately, and the exit order that saves it once more.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "core/base/xmlparser.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/questions.h"
#include "core/requests/requestchecker.h"
#include "core/sharing/gedcom.h"
#include "core/transport/account.h"
#include "kintrail/platform/atomicfile.h"

namespace {

// Each test uses its own file in the working folder, named after the test, passed through config=
// in the global parameters.
class VeskConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Path =
        std::filesystem::absolute(
            "config-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".xml")
            .string();
    // Removes a file left by an earlier run so each test starts with no file.
    std::filesystem::remove(Path);
    Params().Arguments = {"config=" + Path};
  }
  void TearDown() override {
    // Cleared here as well, so a test that fails with the hook set cannot leave it for the next
    // one.
    kt::SetAtomicWriteHookForTests(nullptr);
    // With an empty FileName, DestroyVeskObjects saves nothing; ExitSavesTheConfigurationOnceMore
    // relies on destroying before this clears it.
    Config().FileName.clear();  // no save at exit
    DestroyVeskObjects();
  }
  // Binary mode writes the bytes as given, Latin-1 bytes included and newlines unchanged.
  void Write(const std::string& text) const {
    FILE* file = std::fopen(Path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // Loads into the global Config with the global parser and returns it, so a second call reloads
  // the same object from disk.
  TVeskConfig& Load() {
    Config().Load(Globals().Parser.get());
    return Config();
  }
  std::string Path;
};

std::string Document(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><veskconfiguration>" + inner +
         "</veskconfiguration>";
}

struct LoadCase {
  const char* Name;
  std::string File;  // empty: no file at all
  std::function<void(const TVeskConfig&)> Check;
};

// Each case removes the file, writes its text unless empty, loads and checks, then compares the
// file byte for byte with what was written.
TEST_F(VeskConfigTest, LoadingEdgeCases) {
  const LoadCase cases[] = {
      {"no file", "",
       [](const TVeskConfig& c) {
         // With no file, every value is a default: default server, no login, automatic check off,
         // variants off.
         EXPECT_EQ(c.Server, DefaultServer);
         EXPECT_EQ(c.Account->Login, "");
         EXPECT_FALSE(c.RequestChecker->Enabled());
         EXPECT_FALSE(c.SpellingVariants);
       }},
      {"spelling variants: on with 1, off otherwise", Document("<spellingvariants>1</spellingvariants>"),
       [](const TVeskConfig& c) { EXPECT_TRUE(c.SpellingVariants); }},
      {"spelling variants another value", Document("<spellingvariants>yes</spellingvariants>"),
       [](const TVeskConfig& c) { EXPECT_FALSE(c.SpellingVariants); }},
      {"malformed file", "<veskconfiguration><server>x</server>",
       [](const TVeskConfig& c) { EXPECT_EQ(c.Server, DefaultServer); }},
      {"blank server", Document("<server>   </server>"),
       [](const TVeskConfig& c) { EXPECT_EQ(c.Server, DefaultServer); }},
      {"server trimmed, proxy port not",
       Document("<server>\t host:8080 \n</server><proxy><address> p </address>"
                "<port> 8080</port><username>u</username><password>w</password></proxy>"),
       [](const TVeskConfig& c) {
         // The server loses surrounding spaces, tab and newline; the proxy address and port keep
         // theirs.
         EXPECT_EQ(c.Server, "host:8080");
         EXPECT_EQ(c.ProxyAddress, " p ");
         EXPECT_EQ(c.ProxyPort, " 8080");
         EXPECT_EQ(c.ProxyUsername + c.ProxyPassword, "uw");
       }},
      {"escaped password and Latin-1 login",
       Document(
           "<account><login>Ren\xe9\x80</login><password>a&amp;b&lt;c&gt;</password></account>"),
       [](const TVeskConfig& c) {
         // The Latin-1 bytes read back converted to UTF-8.
         EXPECT_EQ(c.Account->Login, "Ren\xc3\xa9\xe2\x82\xac");
         // Entities in the file become the plain characters.
         EXPECT_EQ(c.Account->Password, "a&b<c>");
         EXPECT_EQ(c.Account->SaveToString(),
                   "<account><login>Ren\xc3\xa9\xe2\x82\xac</login><password>a&b<c></password></"
                   "account>");
       }},
      {"CDATA value ignored", Document("<account><login><![CDATA[ann]]></login></account>"),
       [](const TVeskConfig& c) { EXPECT_EQ(c.Account->Login, ""); }},
      {"gedcoms: any tag is an entry, bad id reads as 0",
       Document("<gedcoms><gedcom><filename>/a.ged</filename><gedcomid>0</gedcomid></gedcom>"
                "<other><filename>/b.ged</filename><gedcomid>abc</gedcomid>"
                "<uploaddate>whatever</uploaddate></other></gedcoms>"),
       [](const TVeskConfig& c) {
         // Both children of gedcoms are entries, whatever their tag, in file order.
         ASSERT_EQ(c.Gedcoms->size(), 2u);
         EXPECT_EQ((*std::next(c.Gedcoms->begin()))->FileName, "/b.ged");
         // The unreadable identifier "abc" reads as 0.
         EXPECT_EQ((*std::next(c.Gedcoms->begin()))->GedcomId, 0);
       }},
      {"unreadable upload date forgets the identifier",
       Document("<gedcoms><gedcom><filename>/a.ged</filename><gedcomid>42</gedcomid>"
                "<uploaddate>not a date</uploaddate></gedcom></gedcoms>"),
       [](const TVeskConfig& c) { EXPECT_EQ((*c.Gedcoms->begin())->GedcomId, 0); }},
      {"interval abc",
       Document("<requests><autoupdate><interval>abc</interval></autoupdate></requests>"),
       [](const TVeskConfig& c) {
         // A requests element with an unreadable interval turns the check on with a 5-minute
         // default.
         EXPECT_TRUE(c.RequestChecker->Enabled());
         EXPECT_EQ(c.RequestChecker->IntervalMinutes(), 5);
       }},
      {"check disabled",
       Document("<requests><autoupdate><disabled/><interval>17</interval></autoupdate></requests>"),
       [](const TVeskConfig& c) {
         // disabled turns the check off but the interval, 17, is still read.
         EXPECT_FALSE(c.RequestChecker->Enabled());
         EXPECT_EQ(c.RequestChecker->IntervalMinutes(), 17);
       }},
      {"no requests element", Document("<server>s</server>"),
       [](const TVeskConfig& c) {
         // Without a requests element the check is off and the interval is zero.
         EXPECT_FALSE(c.RequestChecker->Enabled());
         EXPECT_EQ(c.RequestChecker->IntervalMs(), 0);
       }},
      {"root with another name", "<other><server>elsewhere</server></other>",
       [](const TVeskConfig& c) { EXPECT_EQ(c.Server, "elsewhere"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Path);
    if (!c.File.empty()) Write(c.File);
    c.Check(Load());
    if (!c.File.empty()) {
      EXPECT_EQ(kt::ReadWholeFile(Path), c.File) << "loading never writes";
    }
  }
}

// A file with no requests element saves it back as disabled with interval 0, each level indented
// by two spaces.
TEST_F(VeskConfigTest, NoRequestsElementSavesDisabledAndIntervalZero) {
  Write(Document(""));
  Load().Save();
  const std::string saved = kt::ReadWholeFile(Path);
  EXPECT_NE(
      saved.find("<requests>\n    <autoupdate>\n      <disabled />\n      <interval>0</interval>"),
      std::string::npos)
      << saved;
}

// The check box of the searches is kept only when on, and read back.
TEST_F(VeskConfigTest, SpellingVariantsAreRemembered) {
  Write(Document(""));
  TVeskConfig& config = Load();
  config.Save();
  // With variants off no spellingvariants element is written at all.
  EXPECT_EQ(kt::ReadWholeFile(Path).find("spellingvariants"), std::string::npos);
  config.SpellingVariants = true;
  config.Save();
  // Load reads the saved file back into the same global object.
  EXPECT_TRUE(Load().SpellingVariants);
}

TEST_F(VeskConfigTest, SaveWritesTheLayoutInLatin1PrivatelyAndIdenticallyTwice) {
  TVeskConfig& config = Load();
  config.Account->Login = "Ren\xc3\xa9";
  config.Account->Password = "p<&>\xe2\x82\xac";
  config.Server = "kintrail.example";
  config.ProxyPort = " 8080";
  // A new entry without an identifier, which is saved as gedcomid 0.
  config.Gedcoms->push_back(std::make_unique<TGedcom>("/home/ann/smith.ged"));
  config.RequestChecker->SetEnabled(true);
  config.RequestChecker->SetIntervalMinutes(12);
  pugi::xml_document rows;
  pugi::xml_node saved = rows.append_child("saved");
  // Quotes and angle brackets in an attribute value must survive the save and the reread.
  saved.append_child("row").append_attribute("login") = "bob \"the\" <builder>";
  config.Questions->LoadFromXML(saved);
  config.Save();

  const std::string first = kt::ReadWholeFile(Path);
  struct stat info {};
  ASSERT_EQ(::stat(Path.c_str(), &info), 0);
  // Only the owner may read and write: mode 0600.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // rfind from position 0 checks only that the file starts with the declaration.
  EXPECT_EQ(first.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 0), 0u);
  EXPECT_NE(first.find("<login>Ren\xe9</login>"), std::string::npos) << "one Latin-1 byte";
  // The markup characters are written as entities, and the last character, which has no single
  // Latin-1 byte, as a numeric character reference.
  EXPECT_NE(first.find("<password>p&lt;&amp;&gt;&#8364;</password>"), std::string::npos) << first;
  // These parts must appear in this order, each search starting where the previous part was found.
  const char* order[] = {
      "<account>",  "<server>",     "<proxy>",      "<address",   "<port>",
      "<username",  "<gedcoms>",    "<gedcom>",     "<filename>", "<gedcomid>0",
      "<requests>", "<autoupdate>", "<interval>12", "<saved>",    "<row mine=\"\" questionid"};
  size_t at = 0;
  for (const char* part : order) {
    const size_t found = first.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << " in order";
    // A missing part leaves the position unchanged, so it does not make the later parts fail too.
    at = found == std::string::npos ? at : found;
  }
  // With the check enabled no disabled element is written.
  EXPECT_EQ(first.find("<disabled"), std::string::npos);

  config.Save();
  // A second save of unchanged values gives the same bytes.
  EXPECT_EQ(kt::ReadWholeFile(Path), first);

  // Everything reads back as it was.
  TVeskConfig reread;
  // The new object reads the file named by config= in the global parameters.
  Params().Arguments = {"config=" + Path};
  reread.Load(Globals().Parser.get());
  EXPECT_EQ(reread.Account->Password, "p<&>\xe2\x82\xac");
  EXPECT_EQ(reread.ProxyPort, " 8080");
  EXPECT_EQ(reread.Questions->Record(0).Field("login"), "bob \"the\" <builder>");
  EXPECT_EQ(reread.RequestChecker->IntervalMinutes(), 12);
  reread.FileName.clear();
}

// The hook throws during the atomic write, before the rename: the file must keep its old text, the
// object its new value, and no temporary file may remain.
TEST_F(VeskConfigTest, CrashBetweenWriteAndRenameLeavesTheOldFile) {
  Write(Document("<server>old</server>"));
  TVeskConfig& config = Load();
  config.Server = "new";
  kt::SetAtomicWriteHookForTests([](const std::string&) { throw std::runtime_error("crash"); });
  EXPECT_ANY_THROW(config.Save());
  kt::SetAtomicWriteHookForTests(nullptr);
  EXPECT_EQ(kt::ReadWholeFile(Path), Document("<server>old</server>"));
  EXPECT_EQ(config.Server, "new") << "the object keeps its values";
  const std::filesystem::path saved(Path);
  for (const auto& entry : std::filesystem::directory_iterator(saved.parent_path())) {
    const std::string name = entry.path().filename().string();
    // Temporary files are recognised by the test's file name prefix, the saved file itself
    // excepted.
    if (name != saved.filename() && name.find("config-Crash") != std::string::npos)
      ADD_FAILURE() << "temporary file left: " << name;
  }
}

// Loading a path in a folder that does not exist raises nothing; only Save throws
// std::system_error.
TEST_F(VeskConfigTest, UnwritableFolderRaisesOnSave) {
  Params().Arguments = {"config=/nonexistent-folder/config.xml"};
  TVeskConfig& config = Load();
  EXPECT_THROW(config.Save(), std::system_error);
}

// An empty config= value falls back to an absolute path ending in config.xml.
TEST_F(VeskConfigTest, EmptyConfigArgumentFallsBackToTheDataFolder) {
  Params().Arguments = {"config="};
  EXPECT_EQ(std::filesystem::path(Load().FileName).filename(), "config.xml");
  EXPECT_TRUE(std::filesystem::path(Config().FileName).is_absolute());
}

// DestroyVeskObjects saves once more while FileName is still set, so the login set after loading
// reaches the file.
TEST_F(VeskConfigTest, ExitSavesTheConfigurationOnceMore) {
  Load().Account->Login = "kept";
  Config().Server = "s.example";
  DestroyVeskObjects();
  EXPECT_NE(kt::ReadWholeFile(Path).find("<login>kept</login>"), std::string::npos);
}

// Names match regardless of case, a word with a leading dash is another name, the first occurrence
// wins, the value is everything after the first "=", and a name without "=" has an empty value.
TEST(VeskParamsTest, NamesIgnoreCaseAndMustStandAlone) {
  TVeskParams params;
  params.Arguments = {"MINIMIZED", "-autoconnect", "Config=a.xml", "config=b.xml", "x=1=2"};
  EXPECT_TRUE(params.HasParam("minimized"));
  EXPECT_FALSE(params.HasParam("autoconnect")) << "a leading dash makes another word";
  EXPECT_EQ(params.ParamValue("config"), "a.xml") << "the first occurrence";
  EXPECT_EQ(params.ParamValue("x"), "1=2");
  EXPECT_EQ(params.ParamValue("minimized"), "");
}

}  // namespace
