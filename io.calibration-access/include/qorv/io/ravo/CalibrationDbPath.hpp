#pragma once

#include <boost/filesystem/path.hpp>

namespace qorv::io::ravo {

// The recalibration database of an acquisition folder: its "calibration.sqlite".
inline boost::filesystem::path calibrationDbPath(const boost::filesystem::path& folder) {
    return folder / "calibration.sqlite";
}

}  // namespace qorv::io::ravo
