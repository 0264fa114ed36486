#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::io::algorithms {

// Where the sums of one precursor (or of the frame of a single-frame read) come from and how its
// centroided spectrum is made.
struct PrecursorRecord {
    std::int64_t key = 0;        // the precursor id (or the frame id) its spectrum goes out with
    std::int64_t lastFrame = 0;  // the spectrum is complete after this frame's scans
    std::uint32_t scanBegin = 0;
    std::uint32_t scanEnd = 0;  // exclusive
    double c0 = 0.0;
    double timeDelay = 0.0;
    double timeBase = 0.0;
    double widthParameter = 0.0;
    qorv::calibration::ICalibrationTransformatorPtr transformator;

    PrecursorRecord(std::int64_t id, std::int64_t last, std::uint32_t begin, std::uint32_t end,
                    double tofC0, double tofTimeDelay, double tofTimeBase, double width,
                    qorv::calibration::ICalibrationTransformatorPtr calibration)
        : key(id),
          lastFrame(last),
          scanBegin(begin),
          scanEnd(end),
          c0(tofC0),
          timeDelay(tofTimeDelay),
          timeBase(tofTimeBase),
          widthParameter(width),
          transformator(std::move(calibration)) {}
};

// A record to sum at a frame: its index in the tables' records.
struct FrameVisit {
    std::int64_t frame;
    std::size_t record;
};

// The visits in ascending frame id, those of one frame in the order their records are summed
// there, and the records. Flat, so that tables of thousands of precursors take a few
// allocations, not one per record.
struct SpectraTables {
    std::vector<FrameVisit> visits;
    std::vector<PrecursorRecord> records;
};

}  // namespace qorv::io::algorithms
