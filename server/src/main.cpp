// kintrail-server: serves the Kintrail pages, or runs one administration command.
#include <filesystem>
#include <iostream>

#include "admin_commands.h"
#include "credentials.h"
#include "gazetteer.h"
#include "http_server.h"
#include "page_handler.h"
#include "server_options.h"
#include "storage_factory.h"
#include "storage_migration.h"

using namespace kt::server;

namespace {

// The database as the log shows it: a PostgreSQL URI without its password.
std::string DatabaseLabel(const std::string& database) {
  if (!IsPostgresDatabase(database)) return database;
  const size_t scheme = database.find("://") + 3;
  const size_t at = database.find('@', scheme);
  const size_t colon = database.find(':', scheme);
  // A URI with no '@', or whose first colon comes after the '@' (a user with no password, then
  // host:port), has no password to hide and is logged unchanged.
  if (at == std::string::npos || colon == std::string::npos || colon > at) return database;
  return database.substr(0, colon) + ":***" + database.substr(at);
}

}  // namespace

// Exit codes: 2 for a bad command line or option, 1 for a startup or runtime failure, 0 for
// success.
int main(int argc, char** argv) {
  ServerOptions options;
  try {
    options = ParseServerOptions(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n" << UsageText();
    return 2;
  }
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  // The credentials library is started before any command, migration or page can hash or check a
  // password.
  if (!InitCredentials()) {
    std::cerr << "libsodium cannot start\n";
    return 1;
  }
  try {
    // Migration runs before any storage is opened and does not use --database. It needs both
    // --from and a PostgreSQL --to.
    if (options.command.size() == 1 && options.command[0] == "migrate") {
      if (!IsPostgresDatabase(options.migrateTo) || options.migrateFrom.empty()) {
        std::cerr << "migrate expects --from sqlite:PATH --to postgresql://...\n";
        return 2;
      }
      MigrateSqliteToPostgres(SqlitePath(options.migrateFrom), options.migrateTo, std::cout);
      std::cout << "Migration complete" << std::endl;
      return 0;
    }
    // This check comes before OpenStorage, so a PostgreSQL database is never opened with a field
    // limit its indexes cannot hold.
    if (IsPostgresDatabase(options.database) && options.handler.maxFieldBytes > 2000) {
      // PostgreSQL's indexes hold keys of at most about 2.7 kB.
      std::cerr << "--max-field-bytes can be at most 2000 with PostgreSQL\n";
      return 2;
    }
    const auto opened = OpenStorage(options.database, options.databaseConnections);
    Storage& storage = *opened;
    // "none" skips the gazetteer, and an empty option means the default path. Towns are loaded
    // only into a storage that has none, so later starts do not load them again.
    if (options.gazetteer != "none") {
      const std::string path = options.gazetteer.empty() ? DefaultGazetteerPath() : options.gazetteer;
      if (storage.TownCount() == 0) {
        if (std::filesystem::is_regular_file(path)) {
          std::cerr << "Loaded " << LoadGazetteerOnce(storage, path) << " towns from " << path << "\n";
        } else {
          std::cerr << "warning: no gazetteer at " << path << "; towns cannot be placed\n";
        }
      }
    }
    // An administration command runs against the opened storage after the gazetteer step and stops
    // there. Its result is the exit code, and no server is started.
    if (!options.command.empty()) return RunAdminCommand(storage, options, std::cin, std::cout, std::cerr);

    if (options.minClient) {
      const auto version = ParseClientVersion(*options.minClient);
      if (!version) {
        std::cerr << "--min-client expects a version such as 0.2.1.0\n";
        return 2;
      }
      // The version is stored in its canonical text, because every session lookup reads this
      // setting and compares client versions against it.
      storage.SetSetting(kMinClientSetting, ClientVersionText(*version));
    }
    if (options.seedDemo && SeedDemoAccount(storage)) {
      std::cout << "Demo account created: login " << kDemoLogin << ", password " << kDemoPassword << std::endl;
    }
    PageHandler handler(storage, options.handler);
    HttpServer server(handler, options.listenAddress, options.listenPort, options.limits);
    // The port logged is the one the server reports, not the option. The database label hides any
    // password.
    std::cout << "Kintrail server listening on http://" << options.listenAddress << ":" << server.Port()
              << " (database " << DatabaseLabel(options.database) << ")" << std::endl;
    server.Run();
    std::cout << "Kintrail server stopped" << std::endl;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "kintrail-server: " << error.what() << "\n";
    return 1;
  }
}
