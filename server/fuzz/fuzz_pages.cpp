// The page handler on arbitrary requests: page, cookie and body fuzzed, over
// a real SQLite database in a temporary folder holding two accounts, a
// session, a shared file and a request.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "accounts.h"
#include "credentials.h"
#include "page_handler.h"
#include "sqlite_storage.h"

using namespace kt::server;

namespace {

// A path byte below the 20 entries picks one of these targets. Any other value, 236 of the 256,
// makes the target a fuzzed string instead.
const char* const kPaths[] = {
    "/connect/connect.asp", "/ping.asp", "/disconnect.asp", "/uploadgedcom/uploadlist.asp",
    "/uploadgedcom/uploadfile.asp", "/question/getquestions.asp", "/question/askgedcomquestion.asp",
    "/question/deletequestion.asp", "/question/refusequestion.asp", "/question/answergedcomquestion.asp",
    "/question/getgedcomanswer.asp", "/worldsearch/searchgenealogists.asp", "/worldsearch/searchindividuals.asp",
    "/advancedsearch/searchlocations.asp", "/advancedsearch/searchindividuals.asp", "/web/register.asp",
    "/web/news.asp", "/web/_client/softlinks.asp?folder=help", "/", "/nothing.asp"};

// Shared by every input in a run, so sessions, shared files and requests build up across inputs.
struct World {
  std::filesystem::path dir;
  std::unique_ptr<SqliteStorage> storage;
  std::unique_ptr<PageHandler> handler;
  std::string cookie;
  // A fake clock that the handler reads through the lambda below; each input moves it forward by 0
  // to 30.
  int64_t now = 1'765'400'000;
};

// Built on first use and never deleted, so the atexit cleanup can still reach its folder. The
// process id in the folder name keeps parallel fuzzing processes apart.
World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    InitCredentials();
    w->dir = std::filesystem::temp_directory_path() / ("kintrail_fuzz_pages_" + std::to_string(getpid()));
    std::filesystem::remove_all(w->dir);
    std::filesystem::create_directories(w->dir);
    w->storage = std::make_unique<SqliteStorage>((w->dir / "kintrail.db").string());
    HandlerOptions options;
    options.pageSize = 5;
    // Small quotas keep the database small over a long run.
    options.maxFiles = 3;
    options.maxIndividuals = 200;
    options.maxRequestsMade = 20;
    options.maxRequestsReceived = 20;
    options.asksPerMinute = 1000;
    w->handler = std::make_unique<PageHandler>(*w->storage, options, [w] { return w->now; });
    RegisterAccount(*w->storage, {"alice", "password-alice", "Paris", "FR", 48.85, 2.35}, w->now);
    RegisterAccount(*w->storage, {"bob", "password-bob", "Lyon", "FR", 45.75, 4.85}, w->now);
    // Logs in as alice once, so that inputs can reuse a live session cookie.
    const PageResponse login = w->handler->Handle(
        {"POST", "/connect/connect.asp", "h", "",
         "<connect><version major='0' minor='2' release='1' build='0'/><account><login>alice</login>"
         "<password>password-alice</password></account></connect>"});
    for (const auto& [name, value] : login.headers) {
      // Keeps only name=value, cutting everything from the first ';': "a=b; Path=/" gives "a=b".
      if (name == "Set-Cookie") w->cookie = value.substr(0, value.find(';'));
    }
    std::atexit([] { std::filesystem::remove_all(TheWorld().dir); });
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = TheWorld();
  FuzzedDataProvider input(data, size);
  PageRequest request;
  request.method = input.ConsumeBool() ? "POST" : "GET";
  const uint8_t pathChoice = input.ConsumeIntegral<uint8_t>();
  // The extra string is consumed only when the byte falls outside the table, so every later field
  // shifts with it.
  request.target = pathChoice < std::size(kPaths) ? kPaths[pathChoice] : input.ConsumeRandomLengthString(200);
  // Picks one of four cookies: alice's alone, alice's among others, random bytes, or none.
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: request.cookie = world.cookie; break;
    case 1: request.cookie = "x=1; " + world.cookie + "; " + input.ConsumeRandomLengthString(100); break;
    case 2: request.cookie = input.ConsumeRandomLengthString(200); break;
    default: break;
  }
  request.host = input.ConsumeRandomLengthString(64);
  world.now += input.ConsumeIntegralInRange<int>(0, 30);
  // Must be consumed last, since it takes every remaining byte.
  request.body = input.ConsumeRemainingBytesAsString();
  (void)world.handler->Admit(request, request.body.size());
  (void)world.handler->Handle(request);
  return 0;
}
