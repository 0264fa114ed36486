#pragma once

#include <cstdint>

#include "qorv/io/algorithms/SpectrumCallbacks.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::io::ravo {
class OvdReader;
}

namespace qorv::io::algorithms {

// The spectrum of the scans [scanBegin, scanEnd) of one frame, delivered with the frame id.
// Centroided peaks use widths from the time-of-flight constants of the frame's calibration.
// One thread at a time; errors are exceptions.
class SingleFrameSpectraReader {
  public:
    // Checks the frame and the range: std::runtime_error "Invalid frame Id: <id>", "Invalid scan
    // range for frame, got [<begin>, <end>], frame has only [<n>] scans" or "Invalid scan range,
    // scan_end must be >= scan_begin". An empty range is accepted.
    SingleFrameSpectraReader(ravo::OvdReader& reader, std::int64_t frameId, std::uint32_t scanBegin,
                             std::uint32_t scanEnd, double widthParameter);
    // As above, with the frame's calibration from `mzTrafoOf` instead of the reader.
    SingleFrameSpectraReader(ravo::OvdReader& reader, std::int64_t frameId, std::uint32_t scanBegin,
                             std::uint32_t scanEnd, double widthParameter, MzTrafoLookup mzTrafoOf);

    // "No m/z trafo available." when the frame has no calibration.
    void readCentroidedSpectrum(CentroidedSpectrumCallback callback);
    void readProfileSpectrum(ProfileSpectrumCallback callback);

  private:
    void readSpectra(CentroidedSpectrumCallback centroided, ProfileSpectrumCallback profile);

    qorv::logging::Logger logger_;
    ravo::OvdReader& reader_;
    std::int64_t frameId_;
    std::uint32_t scanBegin_;
    std::uint32_t scanEnd_;
    double widthParameter_;
    MzTrafoLookup mzTrafoOf_;
};

}  // namespace qorv::io::algorithms
