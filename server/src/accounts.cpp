/*
 * Checks a new account's fields in a fixed order and stops at the first failure, putting its
 * message in result.error, so only one problem is reported at a time. Once every field passes, the
 * country is upper-cased and the town is placed from the given coordinates or through the
 * gazetteer. The password is then hashed and storage creates the record, and an empty id from
 * storage is reported as a taken login.
 */
#include "accounts.h"

#include "credentials.h"
#include "gazetteer.h"
#include "kintrail/platform/text.h"

namespace kt::server {
namespace {

// Logins travel unescaped inside the client's connect document, so they hold
// only characters that cannot break it.
bool IsLoginCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == '@';
}

}  // namespace

RegistrationResult RegisterAccount(Storage& storage, const NewAccount& account, int64_t now) {
  RegistrationResult result;
  // Every accepted login character is ASCII, so these byte counts are also character counts.
  if (account.login.size() < 2 || account.login.size() > 32) {
    result.error = "The login must have 2 to 32 characters.";
    return result;
  }
  for (char c : account.login) {
    if (!IsLoginCharacter(c)) {
      result.error = "The login may hold only letters, digits and . - _ @";
      return result;
    }
  }
  // An account made by an administrator may have a one-character password; any other needs at
  // least eight, such as "abc12345".
  const size_t shortest = account.byAdministrator ? 1 : 8;
  if (account.password.size() < shortest || account.password.size() > 128) {
    result.error = "The password must have " + std::to_string(shortest) + " to 128 characters.";
    return result;
  }
  if (!IsValidUtf8(account.password) || account.password.find('\0') != std::string::npos) {
    result.error = "The password holds characters that cannot be used.";
    return result;
  }
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (account.country.size() != 2 || !isLetter(account.country[0]) || !isLetter(account.country[1])) {
    result.error = "The country is its two-letter code (FR, GB, US...).";
    return result;
  }
  // The town is stored and shown as typed: text, never bytes or controls.
  bool plainText = IsValidUtf8(account.town);
  // Rejects control bytes below 0x20 and DEL, while the UTF-8 bytes of accented letters are 0x80
  // or more as unsigned char and pass.
  for (char c : account.town) plainText = plainText && (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  if (!plainText) {
    result.error = "The town holds characters that cannot be used.";
    return result;
  }
  AccountRecord record;
  record.login = account.login;
  record.country = account.country;
  for (char& c : record.country) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  record.created = now;
  // The typed town is kept only when both coordinates are given; otherwise the gazetteer's
  // spelling and position replace it.
  if (account.latitude && account.longitude) {
    if (*account.latitude < -90 || *account.latitude > 90 || *account.longitude < -180 ||
        *account.longitude > 180) {
      result.error = "The latitude or longitude is out of range.";
      return result;
    }
    record.town = account.town;
    record.latitude = account.latitude;
    record.longitude = account.longitude;
  } else {
    const auto town = PlaceTown(storage, account.town, record.country);
    if (!town) {
      result.error = "The town \"" + account.town + "\" was not found in country " + record.country + ".";
      return result;
    }
    record.town = town->name;
    record.latitude = town->latitude;
    record.longitude = town->longitude;
  }
  // This check comes after placing because the name may come from the gazetteer; an empty town
  // given with coordinates is refused here.
  if (record.town.empty() || record.town.size() > 100) {
    result.error = "The town must be given.";
    return result;
  }
  record.passwordHash = HashPassword(account.password);
  result.id = storage.CreateAccount(record);
  if (!result.id) result.error = "The login \"" + account.login + "\" is taken.";
  result.placedTown = record.town;
  return result;
}

}  // namespace kt::server
