#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "qorv/io/algorithms/SpectraTables.hpp"
#include "qorv/io/algorithms/SpectrumCallbacks.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::io::ravo {
class OvdReader;
}

namespace qorv::io::algorithms {

// A closed interval of frame times.
struct ClosedInterval {
    double lower = 0.0;
    double upper = 0.0;
};

// The MS/MS spectra of korix precursors: each precursor was fragmented in one or more frames
// over one scan range, and its spectrum is the sum of that range over all of them, delivered
// when its last frame has been read. Spectra come in ascending order of their last frame;
// precursors completed in one frame in the order of parent frame, then id. Centroided peaks
// are found with widths from the time-of-flight constants of the parent frame's calibration
// and converted to m/z through it. Uses the acquisition reader on the calling thread; one
// thread at a time. Errors are exceptions; spectra delivered before an error stay delivered.
class KorixMsmsSpectraReader {
  public:
    // Reads the precursor tables for the given ids (ids not in the tables are ignored).
    // std::runtime_error "No Precursor table found. This is not a KORIX analysis" without the
    // Precursors table; CorruptDataError for a precursor listed twice for one frame or with a
    // scan range outside 32 bits; std::runtime_error "Invalid data, precursor scan ranges have
    // to be identical for every frame, mismatch for precursor <id>"; the reader's errors for
    // the parent frames' calibrations, "No m/z trafo available." for an empty one.
    KorixMsmsSpectraReader(ravo::OvdReader& reader, std::vector<std::int64_t> precursorIds,
                           double widthParameter);
    // As above, with the parent frames' calibrations from `mzTrafoOf` instead of the reader.
    KorixMsmsSpectraReader(ravo::OvdReader& reader, std::vector<std::int64_t> precursorIds,
                           double widthParameter, MzTrafoLookup mzTrafoOf);

    // Refills the tables with the listed precursors, restricted to those whose parent frame's
    // Time lies in `frameTimes` when given.
    void preparePrecursors(const std::optional<ClosedInterval>& frameTimes);

    // Deliver every spectrum before returning; a read can be repeated.
    void readCentroidedSpectra(CentroidedSpectrumCallback callback);
    void readProfileSpectra(ProfileSpectrumCallback callback);

  private:
    void readSpectra(CentroidedSpectrumCallback centroided, ProfileSpectrumCallback profile);

    qorv::logging::Logger logger_;
    ravo::OvdReader& reader_;
    std::optional<std::vector<std::int64_t>> precursorIds_;
    double widthParameter_;
    MzTrafoLookup mzTrafoOf_;
    SpectraTables tables_;
};

// The ids of the precursors selected in `frame` ("SELECT Id FROM Precursors WHERE Parent = "),
// in the order of the result. The Precursors table is checked first, with the reader's error.
std::vector<std::int64_t> getPrecursorIdsOfFrame(ravo::OvdReader& reader, std::int64_t frame);

}  // namespace qorv::io::algorithms
