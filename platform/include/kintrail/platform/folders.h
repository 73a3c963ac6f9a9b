#pragma once
// Where a program finds its delivered files and writes its own.
#include <string>

namespace kt {

// Folder of the running executable, with a trailing '/'.
std::string ProgramFolder();

// The read-only files delivered with the programs (pictures, pages, maps)
// lie beside the executable in the build tree and in a portable install, and
// under ../share/<share>/ beside it in an installed layout (bin/ and share/
// side by side). DeliveredFolder gives the folder, with a trailing '/', that
// holds `name` (a relative path such as "images/WORLD.jpg"); when neither
// holds it, the installed folder if there is one, else the program folder.
std::string DeliveredFolder(const std::string& name, const std::string& share = "kintrail");
// DeliveredFolder(name, share) + name.
std::string DeliveredFile(const std::string& name, const std::string& share = "kintrail");
// The same lookup from a given program folder (with a trailing '/').
std::string DeliveredFolderFrom(const std::string& programFolder, const std::string& name,
                                const std::string& share = "kintrail");

// Writable data folder with a trailing '/': the program folder when it is
// writable and not an installed layout (a portable install, the build tree),
// else $XDG_DATA_HOME/kintrail/ (default ~/.local/share/kintrail/), created
// on demand. An installed program never writes beside itself, even as root.
std::string DataFolder();
// The same choice from a given program folder (with a trailing '/').
std::string DataFolderFrom(const std::string& programFolder);

// The same rule for a named application folder under $XDG_DATA_HOME, without
// the program-folder preference (servers, per-user state).
std::string XdgDataHome();
std::string XdgStateHome();

}  // namespace kt
