/*
 * Supplies database locations for the tests, either SQLite or a PostgreSQL cluster whose details
 * are kept as files in the folder named by KINTRAIL_TEST_PG_STATE. ClusterUri reads the state's
 * url file, or turns its error file into an exception. PostgresUri and FreshDatabase both build on
 * that URI.
 */
#include "backends.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "postgres_connection.h"

namespace kt::server::testing {
namespace {

// Returns empty when the variable is unset or the file is absent, and strips trailing newlines and
// spaces from what it reads.
std::string ReadState(const std::string& file) {
  const char* state = std::getenv("KINTRAIL_TEST_PG_STATE");
  if (!state) return {};
  std::ifstream in(std::filesystem::path(state) / file);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The cluster's URI of its postgres database.
std::string ClusterUri() {
  const std::string url = ReadState("url");
  if (!url.empty()) return url;
  const std::string error = ReadState("error");
  if (!error.empty()) throw std::runtime_error("No PostgreSQL for the tests: " + error);
  throw std::runtime_error(
      "No PostgreSQL for the tests: run them through ctest, whose fixture starts a cluster "
      "(KINTRAIL_TEST_PG_STATE names its state folder)");
}

}  // namespace

void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::Sqlite ? "sqlite" : "postgresql"); }

// Swaps only the ":///postgres?" part for the given name and keeps the rest. For example,
// "...:///postgres?x" becomes "...:///kt_a_1?x" for the name kt_a_1.
std::string PostgresUri(const std::string& name) {
  std::string uri = ClusterUri();
  const std::string from = ":///postgres?";
  const size_t at = uri.find(from);
  if (at == std::string::npos) throw std::runtime_error("unexpected cluster URI " + uri);
  return uri.replace(at, from.size(), ":///" + name + "?");
}

// SQLite gets the path dir/kintrail.db whatever the name. For PostgreSQL, letters and digits are
// lowercased and anything else becomes '_', up to 40 characters counting "kt_". A hash of the full
// name modulo 100000000 is then added, so long names with the same head still differ. The database
// is dropped, forcing off its connections, and created anew.
std::string FreshDatabase(Backend backend, const std::filesystem::path& dir, const std::string& name) {
  if (backend == Backend::Sqlite) return (dir / "kintrail.db").string();
  // Names are kept short and plain: a readable head and a hash of the whole.
  std::string database = "kt_";
  for (char c : name) {
    if (database.size() >= 40) break;
    database += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  }
  database += "_" + std::to_string(std::hash<std::string>{}(name) % 100000000);
  PgConnection admin(ClusterUri());
  admin.Execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  admin.Execute("CREATE DATABASE " + database + " TEMPLATE template0 ENCODING 'UTF8'");
  return PostgresUri(database);
}

}  // namespace kt::server::testing
