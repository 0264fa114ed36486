#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

namespace qorv::sys {

// Where the system-wide data folder is configured in the registry (under HKEY_LOCAL_MACHINE),
// and the folder used when it is not.
inline constexpr char kSystemDataRegistryKey[] = "SOFTWARE\\Halcor Pelvane\\KWPSAll";
inline constexpr char kSystemDataRegistryValue[] = "LogFiles";
inline constexpr char kDefaultSystemDataFolder[] = "/var/lib/QOrvSystemData";

// Full path of the process's executable (the host program, not this library). Raises a located
// boost::system::system_error "Executable path could not be determined".
boost::filesystem::path executablePath();

// The user's home folder and data folder (see qorv/platform/UserFolders.hpp). Raise a located
// boost::system::system_error "User home directory could not be determined", respectively
// "User data home directory could not be determined", when there is none.
boost::filesystem::path userHome();
boost::filesystem::path userDataHome();

// The system-data folder: the registry value when present (even when empty); otherwise, with
// `useDefault` and no error reported, kDefaultSystemDataFolder; otherwise an empty path.
// Without `error`, registry failures other than a missing key or value raise (see
// qorv/sys/RegistryAccess.hpp).
boost::filesystem::path systemDataHome(bool useDefault, boost::system::error_code* error = nullptr);

// Whether anything (file, folder or other) exists at `path`. A missing path is not an error;
// other failures of the status query are left in `error`.
bool pathExists(const boost::filesystem::path& path, boost::system::error_code& error);

}  // namespace qorv::sys
