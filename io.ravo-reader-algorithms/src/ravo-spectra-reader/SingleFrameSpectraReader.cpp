/*
 * Reads the spectrum of one frame's scan range by handing the general extraction driver a job with
 * a single visit and a single record. The constructor checks the frame id and the range against
 * the Frames table and throws if they do not fit, so a read starts from a checked range. Both
 * public reads go through one shared method, and the callback they leave empty decides whether
 * peaks or the summed profile is delivered.
 */
#include "qorv/io/algorithms/SingleFrameSpectraReader.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "RavoSpectraReader.hpp"
#include "qorv/calibration/Utilities/TofTransformatorInfo.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace qorv::io::algorithms {

namespace {

// The reason the frame or the scan range cannot be read, empty when they can.
std::string rangeProblem(ravo::OvdReader& reader, std::int64_t frameId, std::uint32_t scanBegin,
                         std::uint32_t scanEnd) {
    const auto numScans = qorv::cppsqlite::simpleCheckedOptionalQuery<unsigned int>(
        *reader.getDb(), "SELECT NumScans FROM Frames WHERE Id=" + std::to_string(frameId));
    if (!numScans) {
        return "Invalid frame Id: " + std::to_string(frameId);
    }
    // The end is exclusive: in a frame of 4 scans, [0, 4) passes and [0, 5) is refused. Together
    // with the order check below this also bounds scanBegin, which has no check of its own.
    if (*numScans < scanEnd) {
        return "Invalid scan range for frame, got [" + std::to_string(scanBegin) + ", " +
               std::to_string(scanEnd) + "], frame has only [" + std::to_string(*numScans) +
               "] scans";
    }
    // Equal bounds pass, so an empty range is a valid request.
    if (scanEnd < scanBegin) {
        return "Invalid scan range, scan_end must be >= scan_begin";
    }
    return {};
}

}  // namespace

SingleFrameSpectraReader::SingleFrameSpectraReader(ravo::OvdReader& reader, std::int64_t frameId,
                                                   std::uint32_t scanBegin, std::uint32_t scanEnd,
                                                   double widthParameter)
    : SingleFrameSpectraReader(reader, frameId, scanBegin, scanEnd, widthParameter,
                               readerMzTrafo(reader)) {}

SingleFrameSpectraReader::SingleFrameSpectraReader(ravo::OvdReader& reader, std::int64_t frameId,
                                                   std::uint32_t scanBegin, std::uint32_t scanEnd,
                                                   double widthParameter, MzTrafoLookup mzTrafoOf)
    : logger_(qorv::logging::Logger::getLogger("qorv.io.algorithms.SingleFrameSpectraReader")),
      reader_(reader),
      frameId_(frameId),
      scanBegin_(scanBegin),
      scanEnd_(scanEnd),
      widthParameter_(widthParameter),
      mzTrafoOf_(std::move(mzTrafoOf)) {
    const std::string problem = rangeProblem(reader_, frameId_, scanBegin_, scanEnd_);
    if (!problem.empty()) {
        QORV_LOG(logger_, ERROR) << problem;
        throw std::runtime_error(problem);
    }
}

void SingleFrameSpectraReader::readCentroidedSpectrum(CentroidedSpectrumCallback callback) {
    readSpectra(std::move(callback), {});
}

void SingleFrameSpectraReader::readProfileSpectrum(ProfileSpectrumCallback callback) {
    readSpectra({}, std::move(callback));
}

void SingleFrameSpectraReader::readSpectra(CentroidedSpectrumCallback centroided,
                                           ProfileSpectrumCallback profile) {
    // The calibration is looked up on each read, not in the constructor.
    const qorv::calibration::TofTransformatorInfo info(mzTrafoOf_(frameId_));
    // The driver keeps only a reference to the tables. They outlive it because it is a temporary
    // that ends with the statement below.
    SpectraTables tables;
    tables.visits.push_back({frameId_, 0});
    tables.records.emplace_back(frameId_, frameId_, scanBegin_, scanEnd_, info.c0(),
                                info.timeDelay(), info.timeBase(), widthParameter_,
                                info.transformator());
    RavoSpectraReader(reader_, tables, widthParameter_)
        .extractSpectra(std::move(centroided), std::move(profile));
}

}  // namespace qorv::io::algorithms
