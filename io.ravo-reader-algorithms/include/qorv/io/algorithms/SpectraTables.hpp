#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "qorv/algorithm/process-frames/FullProfileProjector.hpp"
#include "qorv/algorithm/process-frames/SparseProfile.hpp"
#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"
#include "qorv/calibration/Fwd.hpp"

namespace qorv::io::algorithms {

// What is summed for one precursor (or for the frame of a single-frame read) and how its
// centroided spectrum is made.
struct PrecursorRecord {
    std::int64_t lastFrame = 0;  // the spectrum is complete after this frame's scans
    std::uint32_t scanBegin = 0;
    std::uint32_t scanEnd = 0;  // exclusive
    double c0 = 0.0;
    double timeDelay = 0.0;
    double timeBase = 0.0;
    double widthParameter = 0.0;
    qorv::algorithm::WidthTable widths;
    qorv::algorithm::FullProfileProjector<int> projector;  // the profile when it is the result
    qorv::algorithm::SparseProfile sums;                   // the same sums when peaks are wanted
    std::uint64_t profileLength = 0;                       // the largest length requested so far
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
          widths(tofC0, tofTimeDelay, tofTimeBase, width),
          transformator(std::move(calibration)) {}
};

// The frames to visit in ascending id, each with the record keys to sum there in order, and the
// records by key.
struct SpectraTables {
    std::map<std::int64_t, std::vector<std::int64_t>> frames;
    std::unordered_map<std::int64_t, PrecursorRecord> records;
};

}  // namespace qorv::io::algorithms
