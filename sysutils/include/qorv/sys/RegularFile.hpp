#pragma once

#include <boost/filesystem/path.hpp>

namespace qorv::sys {

// The check before a file of an acquisition is opened: `file` must be a regular file once links
// are followed, so that nothing blocks on a FIFO or reads a folder or a device. Nothing there:
// std::runtime_error path + " doesn't exist."; anything else (a folder, a FIFO, a device, a loop
// of links): std::runtime_error "Can't open file: " + path + " for reading.". Both are traced.
void requireRegularFile(const boost::filesystem::path& file);

}  // namespace qorv::sys
