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
// m/z. The summing and the peak finding run on worker threads (the process-wide count) while the
// calling thread reads the next ranges; the callbacks run on the calling thread, in the order and
// with the spectra of one thread.
class RavoSpectraReader {
  public:
    // The tables are read only, and must outlive the reader.
    RavoSpectraReader(ravo::OvdReader& reader, const SpectraTables& tables, double widthParameter);

    // With both callbacks only centroided spectra are delivered; with neither a complete record
    // raises std::runtime_error "Missing callback for extract precursor".
    void extractSpectra(CentroidedSpectrumCallback centroided, ProfileSpectrumCallback profile);

  private:
    qorv::logging::Logger logger_;
    ravo::OvdReader& reader_;
    const SpectraTables& tables_;
    double widthParameter_;
};

// The lookup that asks the acquisition reader for a frame's m/z calibration.
MzTrafoLookup readerMzTrafo(ravo::OvdReader& reader);

}  // namespace qorv::io::algorithms
