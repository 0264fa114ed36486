#pragma once

#include <string>

#include <boost/system/error_code.hpp>

namespace qorv::platform {

// The user's home folder: $HOME when set and not empty, else the home folder of the user
// database entry of the real user. Empty when neither gives one; `error` then holds the lookup's
// error (clear when the lookup succeeded without a folder).
std::string userHomeFolder(boost::system::error_code& error);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ".local/share" in
// the home folder. Empty, with `error` as above, when there is no home folder.
std::string userDataFolder(boost::system::error_code& error);

}  // namespace qorv::platform
