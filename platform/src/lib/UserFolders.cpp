/*
 * Looks for the home and data folders in environment variables first, then falls back to the user
 * database for home and to a path below home for data. Each success clears the error, so an old
 * code in the caller's variable does not survive it.
 */
#include "qorv/platform/UserFolders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "qorv/platform/Environment.hpp"

namespace qorv::platform {
namespace {

std::string homeFromUserDatabase(boost::system::error_code& error) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no suggestion; the size is only a start, since the loop doubles
    // it on ERANGE.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int result = 0;
    while ((result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (result != 0) {
        error.assign(result, boost::system::system_category());
        return {};
    }
    error.clear();
    // A user without an entry is no error for getpwuid_r: it returns 0 and leaves found null.
    if (found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

}  // namespace

std::string userHomeFolder(boost::system::error_code& error) {
    if (auto home = environmentValue("HOME"); home && !home->empty()) {
        error.clear();
        return *home;
    }
    return homeFromUserDatabase(error);
}

std::string userDataFolder(boost::system::error_code& error) {
    // Relative values are invalid for this variable and are ignored.
    if (auto data = environmentValue("XDG_DATA_HOME");
        data && !data->empty() && (*data)[0] == '/') {
        error.clear();
        return *data;
    }
    std::string home = userHomeFolder(error);
    if (home.empty()) {
        return {};
    }
    // Keeps a home of "/" from giving "//.local/share".
    if (home.back() != '/') {
        home += '/';
    }
    return home + ".local/share";
}

}  // namespace qorv::platform
