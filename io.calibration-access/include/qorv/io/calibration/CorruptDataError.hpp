#pragma once

#include <stdexcept>
#include <string>

namespace qorv::io::calibration {

// The content of an acquisition or calibration database is unusable: unset or unparsable
// metadata, an impossible setting, a database error while reading metadata.
struct CorruptDataError : std::runtime_error {
    explicit CorruptDataError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qorv::io::calibration
