#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::io::algorithms {

// A centroided spectrum: (id, m/z values, peak heights, peak sums), three vectors of equal
// length handed over by move. An empty callable means that centroided spectra are not wanted.
using CentroidedSpectrumCallback = std::function<void(std::int64_t, std::vector<double>&&,
                                                      std::vector<float>&&, std::vector<float>&&)>;

// A profile spectrum: (id, summed intensity per time-of-flight index from index 0).
using ProfileSpectrumCallback = std::function<void(std::int64_t, std::vector<std::int32_t>&&)>;

// The m/z calibration of a frame; may be empty.
using MzTrafoLookup = std::function<qorv::calibration::ICalibrationTransformatorPtr(std::int64_t)>;

}  // namespace qorv::io::algorithms
