/*
 * Holds the message texts in a static map keyed by identifier and built on first use. LoadMessage
 * returns the text, or empty for an unknown identifier. FormatMessage loads a text and formats it
 * printf-style in two vsnprintf passes: the first only measures the result and the second writes
 * it into a string of exactly that size.
 */
#include "core/base/veskmessage.h"

#include <cstdarg>
#include <cstdio>
#include <map>

namespace {

// Several texts repeat under different identifiers (513 and 2561, 515 and 3591). The numbering has
// gaps, and an identifier absent here, such as 1544, loads as the empty text.
const std::map<uint16_t, std::string>& StringTable() {
  // The conversions in each text fix what a caller must pass, and in which order: 1554 needs six
  // ints, 1552 four C strings, and 3841 two ints and then a C string.
  static const std::map<uint16_t, std::string> table = {
      {257, "Kintrail"},
      {513, "You must fill at least the last name"},
      {514, "Your search returned no results."},
      {515, "Page %d/%d"},
      {516, "?"},
      {517, "?"},
      {769, "You need to reconnect to use this new configuration"},
      {1025, "Unable to log in with given data"},
      {1026, "Could not connect"},
      {1281, "Online"},
      {1282, "Offline"},
      {1283, "You're not connected, would you like to connect now ?"},
      {1284,
       "You've been disconnected.\nYou need to update your version of Kintrail before "
       "connecting again."},
      {1285,
       "A new version of Kintrail has been released.\nYou need to install this new version "
       "to continue using Kintrail.\n\nWould you like to download it now ?"},
      {1286, "You received a new request."},
      {1287, "One of your request has been answered."},
      {1288, "You received a new request and an answer to one of your request."},
      {1289, "Checking for new requests..."},
      {1290,
       "No web browser could be started for this page.\nTo see it, copy its address into "
       "your browser:\n\n%s"},
      {1291, "Account: %s"},
      {1292,
       "Kintrail keeps running here, in the notification area. To end it, choose Quit in "
       "its menu."},
      {1540, "Are you sure you want to delete this question ?"},
      {1541, "Are you sure you want to refuse this question ?"},
      {1542, "Can't accept request, gedcom is not shared anymore or has been updated"},
      {1543, "Analysis"},
      {1545, "Create temporary GEDCOM file to transfer"},
      {1547, "Upload temporary file"},
      {1548, "Extracting data from %s"},
      {1549, "Do you want to view the gedcom now ?"},
      {1550, "The answer could not be read from the server's reply"},
      {1551, "Can't accept request, individual %s is not in %s anymore"},
      {1552, "Can't accept request: individual %s of %s is now %s, not %s as the request says. The file has changed since it was shared: Update first"},
      {1553, "Can't accept request: individual %s of %s is a living person, and nothing about the living leaves this computer"},
      {1554, "The answer holds %d people (%d of them living, sent as \"Living\" with their family links only), %d families, %d sources, %d notes and %d other records"},
      {1555, "Send this answer?"},
      {1793, "This file has already been added"},
      {1794, "Do you want to upload your gedcom summaries on the server now ?"},
      {1795, "Are you sure you want to remove this gedcom ?"},
      {1796, "File not found"},
      {1797, "Not analyzed, not uploaded"},
      {1798, "Modified since last upload"},
      {1799, "Up to date"},
      {1800, "Analyzed, not uploaded"},
      {1801, "Analysis"},
      {1802, "Synthesis"},
      {1803, "Create File"},
      {1804, "Zip File"},
      {1805, "Send File"},
      {1809, "Adding file %s."},
      {2305, "Sending..."},
      {2306, "Waiting for response..."},
      {2307, "Receiving..."},
      {2561, "You must fill at least the last name"},
      {2562, "Your search returned no results."},
      {2563, "%d of the genealogists found could not be placed on the map: their position is unreadable."},
      {2817, "Error uploading gedcom '%s'\n%s"},
      {2819, "Error uploading gedcom list"},
      {2820, "<?xml version='1.0' encoding='iso-8859-1'?>"},
      {2821, "Summary file created."},
      {2822, "Summary file compressed."},
      {2823, "File successfully uploaded"},
      {2824, "Create temporary file (%s)"},
      {2918, "Analysing gedcom : individual #%d, family #%d"},
      {2919, "Analysis done (total: %d individuals, %d families)."},
      {2920, "Synthetizing gedcom : individual #%d, family #%d"},
      {2921, "Synthesis done (total %d individuals, %d families)"},
      {2926, "Extracting individual #%d"},
      {2927, "Extraction done (total : %d individuals, %d families)"},
      {3073, "Ascendants of %s"},
      {3074, "Descendants of %s"},
      {3075, "Close family of %s"},
      {3076, "Unknown gedcom"},
      {3077, "Unavailable data"},
      {3078, "Waiting"},
      {3079, "Accepted"},
      {3080, "Refused"},
      {3081, "Unavailable"},
      {3329, "Finish"},
      {3585, "Advanced search wizard"},
      {3586, "Send"},
      {3587, "Birth year : "},
      {3588, "Birth place : "},
      {3589, "Death year : "},
      {3590, "Death place : "},
      {3591, "Page %d/%d"},
      {3592, "Genealogist : "},
      {3593, "Gedcom request has been sent"},
      {3594, "Error sending gedcom request"},
      {3595, "World search wizard"},
      {3596, "%d genealogists"},
      {3597, "%d genealogist"},
      {3598, "People living in this area who have the name '%s' in their data."},
      {3599, "The name '%s' in %s's data."},
      {3600, "?"},
      {3601, "?"},
      {3602, "You can't send a request to yourself."},
      {3841, "Error : %d\nServer error : %d\nDescription : %s"},
      {4097, "Sending..."},
      {4098, "Data sent. Waiting for response..."},
      {4099, "Receiving..."},
      {4100, "OK"},
  };
  return table;
}

}  // namespace

std::string LoadMessage(uint16_t id) {
  const auto& table = StringTable();
  const auto found = table.find(id);
  // find rather than operator[], which would need a non-const map and would insert the missing
  // key.
  return found == table.end() ? std::string() : found->second;
}

// The variadic arguments reach vsnprintf unchecked, so a std::string must be passed as c_str() and
// an int where the text has %d.
std::string FormatMessage(uint16_t id, ...) {
  const std::string format = LoadMessage(id);
  va_list args;
  va_start(args, id);
  va_list copy;
  // vsnprintf consumes a va_list, so the measuring pass gets a copy and the writing pass still
  // starts at the first argument.
  va_copy(copy, args);
  // With a null buffer and size 0 this only returns the length the text would have, without its
  // terminator, or a negative value on a formatting error. Example: 515 with 2 and 5 gives "Page
  // 2/5", length 8.
  const int length = std::vsnprintf(nullptr, 0, format.c_str(), copy);
  va_end(copy);
  // A negative length gives an empty string instead of a huge size_t.
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The size passed is one more than the string's length so that vsnprintf can put its terminating
  // null in the slot std::string keeps past the end; without the +1 the last character would be
  // cut off. An empty format or a zero length skips this step and returns the empty text.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format.c_str(), args);
  // Ends the original list; the copy was ended right after measuring.
  va_end(args);
  return text;
}
