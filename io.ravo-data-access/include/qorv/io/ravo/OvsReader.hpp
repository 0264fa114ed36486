#pragma once

#include <cstdint>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/io/ravo/AcquisitionReader.hpp"

namespace qorv::io::ravo {

// Reader of a spectrum acquisition ("analysis.ovs" with "analysis.ovs_bin", compression type 3).
// All checks happen in the constructor; a failed read leaves the reader usable. One thread at a
// time.
class OvsReader final : public AcquisitionReader {
  public:
    // As OvdReader's constructors.
    OvsReader(const boost::filesystem::path& folder, bool recalibratedStateRequested);
    OvsReader(const boost::filesystem::path& folder,
              std::optional<qorv::io::calibration::CalibrationStateSelector> selector);
    ~OvsReader() override;

    // The spectrum's line peaks: positions as fractional indices, intensities (and widths).
    void readLineSpectrum(std::int64_t id, std::vector<double>& indices,
                          std::vector<float>& intensities);
    void readLineSpectrumWithWidth(std::int64_t id, std::vector<double>& indices,
                                   std::vector<float>& intensities, std::vector<float>& widths);
    // The spectrum's profile: one intensity per index.
    void readProfileSpectrum(std::int64_t id, std::vector<std::uint32_t>& values);
};

}  // namespace qorv::io::ravo
