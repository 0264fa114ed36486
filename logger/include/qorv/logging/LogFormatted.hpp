#pragma once

#include <string>

#include <boost/filesystem/path.hpp>

#include "qorv/logging/Logger.hpp"

namespace qorv::logging {

// When the level is enabled, logs boost::format(format) % text % path; the path is written in
// Boost.Filesystem's quoted form ("..." with '"' and '&' escaped by '&'). Nothing is formatted
// when the level is disabled. A bad format or a failing sink is reported on the same logger at
// ERROR, like a LogRecord does; nothing is raised.
void logFormatted(const Logger& logger, Level::type level, const std::string& format,
                  const std::string& text, const boost::filesystem::path& path);

}  // namespace qorv::logging
