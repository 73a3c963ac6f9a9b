/*
 * Turns the command line into ServerOptions in a single pass over argv. An option either sets a
 * flag or takes the next argument through the value lambda. Numbers go through Number, which
 * rejects partial or out-of-range text, and coordinates go through Degrees. Words that do not
 * start with '-' are collected as the administration command. A repeated option overrides its
 * earlier value, the database path falls back to its default only after the loop, and every
 * problem is thrown as std::invalid_argument with a message meant for a person.
 */
#include "server_options.h"

#include <stdexcept>

#include "kintrail/platform/folders.h"

namespace kt::server {
namespace {

// Parses the whole of `text` as a base-10 integer within min..max, or throws naming the option.
// When stoll throws (no digits, or beyond long long), `used` is set to 0 so the check below
// rejects the text. Leading whitespace is skipped by stoll, so " 12" is accepted, but "12abc"
// stops at 2 of 5 characters and is refused.
long long Number(const std::string& option, const std::string& text, long long min, long long max) {
  size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The empty check is needed because stoll throws on "" and `used` then equals the size 0;
  // without it an empty value would pass as 0.
  if (used != text.size() || text.empty() || value < min || value > max) {
    throw std::invalid_argument(option + " expects a number from " + std::to_string(min) + " to " +
                                std::to_string(max) + ", not '" + text + "'");
  }
  return value;
}

// Follows the same whole-text rule as Number but with no range check, so any form stod reads, such
// as "4.5e1", is accepted.
double Degrees(const std::string& option, const std::string& text) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty()) throw std::invalid_argument(option + " expects degrees, not '" + text + "'");
  return value;
}

}  // namespace

std::string DefaultDatabasePath() { return XdgDataHome() + "kintrail-server/kintrail.db"; }

const char* UsageText() {
  return "Usage:\n"
         "  kintrail-server [--listen ADDRESS:PORT] [--db PATH] [--page-size N] [--min-client VERSION]\n"
         "                  [--news-url URL] [--gazetteer PATH|none] [--seed-demo] [--threads N]\n"
         "                  [--max-connections N] [--read-timeout SECONDS] [--max-buffered MIB]\n"
         "                  [--workers N] [--queue N] [--slow-queue N]\n"
         "                  [--max-individuals N] [--max-field-bytes N] [--max-files N]\n"
         "                  [--max-requests-made N] [--max-requests-received N] [--asks-per-minute N]\n"
         "                  [--reuse-port] [--db-connections N]\n"
         "  --db takes a file path, sqlite:PATH or postgresql://USER@HOST/DATABASE (any libpq URI).\n"
         "  kintrail-server [--db PATH] user add LOGIN --password-stdin (--town T --country CC | --lat X --lon Y ...)\n"
         "  kintrail-server [--db PATH] user list\n"
         "  kintrail-server [--db PATH] min-client VERSION\n"
         "  kintrail-server [--db PATH] stats\n"
         "  kintrail-server [--db PATH] gazetteer load [--gazetteer PATH]\n"
         "  kintrail-server migrate --from sqlite:PATH --to postgresql://...\n";
}

ServerOptions ParseServerOptions(int argc, char** argv) {
  ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` past the value so the value is never read as an option. A trailing "--db" with
    // nothing after it throws "--db needs a value".
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--listen") {
      const std::string listen = value();
      // Splitting at the last colon keeps IPv6 addresses whole, so "[::1]:8080" splits into
      // "[::1]" and "8080". The bracket strip then leaves "::1".
      const size_t colon = listen.rfind(':');
      if (colon == std::string::npos) throw std::invalid_argument("--listen expects ADDRESS:PORT");
      options.listenAddress = listen.substr(0, colon);
      if (options.listenAddress.size() > 2 && options.listenAddress.front() == '[') {
        options.listenAddress = options.listenAddress.substr(1, options.listenAddress.size() - 2);
      }
      options.listenPort = static_cast<unsigned short>(Number("--listen", listen.substr(colon + 1), 0, 65535));
    } else if (arg == "--db") {
      options.database = value();
    } else if (arg == "--db-connections") {
      options.databaseConnections = static_cast<int>(Number(arg, value(), 1, 1000));
    } else if (arg == "--reuse-port") {
      options.limits.reusePort = true;
    } else if (arg == "--from") {
      options.migrateFrom = value();
    } else if (arg == "--to") {
      options.migrateTo = value();
    } else if (arg == "--page-size") {
      options.handler.pageSize = Number(arg, value(), 1, 10000);
    } else if (arg == "--min-client") {
      options.minClient = value();
    } else if (arg == "--news-url") {
      options.handler.newsUrl = value();
    } else if (arg == "--gazetteer") {
      options.gazetteer = value();
    } else if (arg == "--seed-demo") {
      options.seedDemo = true;
    } else if (arg == "--threads") {
      options.limits.threads = static_cast<unsigned>(Number(arg, value(), 1, 256));
    } else if (arg == "--max-connections") {
      options.limits.maxConnections = static_cast<size_t>(Number(arg, value(), 1, 1000000));
    } else if (arg == "--workers") {
      options.limits.workers = static_cast<unsigned>(Number(arg, value(), 1, 256));
    } else if (arg == "--queue") {
      options.limits.maxQueued = static_cast<size_t>(Number(arg, value(), 1, 1000000));
    } else if (arg == "--max-individuals") {
      options.handler.maxIndividuals = static_cast<size_t>(Number(arg, value(), 1, 100'000'000));
    } else if (arg == "--max-field-bytes") {
      options.handler.maxFieldBytes = static_cast<size_t>(Number(arg, value(), 16, 1 << 20));
    } else if (arg == "--max-files") {
      options.handler.maxFiles = Number(arg, value(), 1, 1'000'000);
    } else if (arg == "--max-requests-made") {
      options.handler.maxRequestsMade = Number(arg, value(), 1, 1'000'000);
    } else if (arg == "--max-requests-received") {
      options.handler.maxRequestsReceived = Number(arg, value(), 1, 10'000'000);
    } else if (arg == "--asks-per-minute") {
      options.handler.asksPerMinute = Number(arg, value(), 1, 1'000'000);
    } else if (arg == "--slow-queue") {
      options.limits.maxSlowQueued = static_cast<size_t>(Number(arg, value(), 1, 1000000));
    } else if (arg == "--max-buffered") {
      // The value is given in MiB and shifted into bytes, so 64 becomes 67108864.
      options.limits.maxBufferedBytes = static_cast<size_t>(Number(arg, value(), 1, 1 << 20)) << 20;
    } else if (arg == "--read-timeout") {
      options.limits.readTimeout = std::chrono::seconds(Number(arg, value(), 1, 3600));
    } else if (arg == "--password-stdin") {
      options.passwordStdin = true;
    } else if (arg == "--town") {
      options.town = value();
    } else if (arg == "--country") {
      options.country = value();
    } else if (arg == "--lat") {
      options.latitude = Degrees(arg, value());
    } else if (arg == "--lon") {
      options.longitude = Degrees(arg, value());
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (!arg.empty() && arg[0] == '-') {
      throw std::invalid_argument("Unknown option " + arg);
    } else {
      options.command.push_back(arg);
    }
  }
  // The default is applied after the loop so that a --db given anywhere on the line wins.
  if (options.database.empty()) options.database = DefaultDatabasePath();
  return options;
}

}  // namespace kt::server
