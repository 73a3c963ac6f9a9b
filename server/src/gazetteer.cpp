#include "gazetteer.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "kintrail/platform/folders.h"
#include "kintrail/wire/name_key.h"

namespace kt::server {

std::string DefaultGazetteerPath() {
  // Beside the program, else in ../share/kintrail-server/: the installed
  // layout, which the build tree copies with a link to the npm data package.
  return DeliveredFile("cities500.txt", "kintrail-server");
}

std::optional<Town> ParseGazetteerLine(const std::string& line) {
  // geonameid, name, asciiname, alternatenames, latitude, longitude, feature
  // class, feature code, country code, cc2, admin1-4, population, ...
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (fields.size() < 15) {
    const size_t tab = line.find('\t', start);
    fields.emplace_back(std::string_view(line).substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (fields.size() < 15 || fields[1].empty() || fields[8].size() != 2) return std::nullopt;
  Town town;
  try {
    town.name = std::string(fields[1]);
    town.asciiName = std::string(fields[2]);
    town.latitude = std::stod(std::string(fields[4]));
    town.longitude = std::stod(std::string(fields[5]));
    town.country = std::string(fields[8]);
    town.population = fields[14].empty() ? 0 : std::stoll(std::string(fields[14]));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  town.nameKey = wire::ContainsKey(town.name);
  return town;
}

int64_t LoadGazetteerOnce(Storage& storage, const std::string& path) {
  if (storage.TownCount() > 0) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read the gazetteer " + path);
  // One transaction for the whole file, so that an interrupted load leaves
  // no towns and is done again at the next start.
  std::vector<Town> towns;
  std::string line;
  while (std::getline(in, line)) {
    if (auto town = ParseGazetteerLine(line)) towns.push_back(std::move(*town));
  }
  storage.AddTowns(towns);
  return static_cast<int64_t>(towns.size());
}

std::optional<Town> PlaceTown(Storage& storage, const std::string& town, const std::string& country) {
  std::string code = country;
  std::string name = town;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  while (!code.empty() && code.front() == ' ') code.erase(0, 1);
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return storage.FindTown(wire::ContainsKey(name), code);
}

}  // namespace kt::server
