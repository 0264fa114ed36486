/*
 * Finds the program's own path, the user's folders and the system data folder, and tests whether a
 * path exists. The first three lookups share a helper that turns an empty answer from the platform
 * layer into a raised system_error. The system data folder comes from the registry instead, with a
 * default the caller may ask for, and can be empty.
 */
#include "qorv/sys/Folders.hpp"

#include <boost/filesystem/operations.hpp>
#include <boost/system/system_error.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/platform/Process.hpp"
#include "qorv/platform/UserFolders.hpp"
#include "qorv/sys/RegistryAccess.hpp"

namespace qorv::sys {
namespace {

boost::filesystem::path folderOrRaise(const std::string& folder,
                                      const boost::system::error_code& error, const char* text) {
    if (folder.empty()) {
        QORV_RAISE_LOCATED(boost::system::system_error(error, text));
    }
    return folder;
}

}  // namespace

boost::filesystem::path executablePath() {
    boost::system::error_code error;
    // The helper takes the error by reference, so it sees the code stored by this call whichever
    // argument is evaluated first.
    return folderOrRaise(platform::executablePath(error), error,
                         "Executable path could not be determined");
}

boost::filesystem::path userHome() {
    boost::system::error_code error;
    return folderOrRaise(platform::userHomeFolder(error), error,
                         "User home directory could not be determined");
}

boost::filesystem::path userDataHome() {
    boost::system::error_code error;
    return folderOrRaise(platform::userDataFolder(error), error,
                         "User data home directory could not be determined");
}

boost::filesystem::path systemDataHome(bool useDefault, boost::system::error_code* error) {
    const auto value = winapi::registry_access::get_wstring_value(
        winapi::registry_access::RootKey::LocalMachine, kSystemDataRegistryKey,
        kSystemDataRegistryValue, error);
    // An empty registry value still counts as a value: it gives an empty path, not the default.
    if (value) {
        return *value;
    }
    // Without an error pointer a failure has already been raised, so a missing value is what
    // remains here. With one, a reported failure suppresses the default.
    if (useDefault && (error == nullptr || !*error)) {
        return kDefaultSystemDataFolder;
    }
    return {};
}

bool pathExists(const boost::filesystem::path& path, boost::system::error_code& error) {
    const boost::filesystem::file_status status = boost::filesystem::status(path, error);
    // A missing path is an answer, not a failure. Other codes stay with the caller.
    if (error == boost::system::errc::no_such_file_or_directory) {
        error.clear();
    }
    return boost::filesystem::exists(status);
}

}  // namespace qorv::sys
