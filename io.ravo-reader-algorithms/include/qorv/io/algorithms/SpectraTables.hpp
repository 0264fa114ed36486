#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::io::algorithms {

// Where the sums of one precursor (or of the frame of a single-frame read) come from and how its
// centroided spectrum is made.
struct PrecursorRecord {
    std::int64_t lastFrame = 0;  // the spectrum is complete after this frame's scans
    std::uint32_t scanBegin = 0;
    std::uint32_t scanEnd = 0;  // exclusive
    double c0 = 0.0;
    double timeDelay = 0.0;
    double timeBase = 0.0;
    double widthParameter = 0.0;
    qorv::calibration::ICalibrationTransformatorPtr transformator;

    PrecursorRecord(std::int64_t last, std::uint32_t begin, std::uint32_t end, double tofC0,
                    double tofTimeDelay, double tofTimeBase, double width,
                    qorv::calibration::ICalibrationTransformatorPtr calibration)
        : lastFrame(last),
          scanBegin(begin),
          scanEnd(end),
          c0(tofC0),
          timeDelay(tofTimeDelay),
          timeBase(tofTimeBase),
          widthParameter(width),
          transformator(std::move(calibration)) {}
};

// The frames to visit in ascending id, each with the record keys to sum there in order, and the
// records by key.
struct SpectraTables {
    std::map<std::int64_t, std::vector<std::int64_t>> frames;
    std::unordered_map<std::int64_t, PrecursorRecord> records;
};

}  // namespace qorv::io::algorithms
