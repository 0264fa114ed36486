#pragma once

#include "qorv/io/algorithms/SpectraTables.hpp"
#include "qorv/io/algorithms/SpectrumCallbacks.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::io::ravo {
class OvdReader;
}

namespace qorv::io::algorithms {

// The driver of both spectrum readers: visits the frame table in ascending frame id, decodes
// each record's scan range of the frame with the reader's default normalisation, adds it into
// the record's profile and, after the record's last frame, delivers the profile or its peaks in
// m/z. Good for one extractSpectra: delivered records are removed.
class RavoSpectraReader {
  public:
    RavoSpectraReader(ravo::OvdReader& reader, SpectraTables tables, double widthParameter);

    // With both callbacks only centroided spectra are delivered; with neither a complete record
    // raises std::runtime_error "Missing callback for extract precursor".
    void extractSpectra(CentroidedSpectrumCallback centroided, ProfileSpectrumCallback profile);

  private:
    qorv::logging::Logger logger_;
    ravo::OvdReader& reader_;
    SpectraTables tables_;
    double widthParameter_;
};

// The lookup that asks the acquisition reader for a frame's m/z calibration.
MzTrafoLookup readerMzTrafo(ravo::OvdReader& reader);

}  // namespace qorv::io::algorithms
