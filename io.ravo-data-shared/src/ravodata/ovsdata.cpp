// The spectrum family of exports (spectrum acquisitions).
#include "ravodata/ravodata.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "detail/Boundary.hpp"
#include "detail/Conversions.hpp"
#include "detail/InstanceLifecycle.hpp"
#include "detail/OpenSupport.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/OvsReader.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace {

using qorv::ravodata::detail::callInstance;
using qorv::ravodata::detail::checkBuffer;
using qorv::ravodata::detail::MzConversion;
using qorv::ravodata::detail::SpectrumFamily;

// The exports report sizes as 32-bit counts, so a larger size throws instead of wrapping. A size
// of 2^32 + 5 would otherwise become 5, pass the callers' test against the array length, and let
// copyTo write far past the caller's array.
std::uint32_t checkedCount(std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        QORV_RAISE_LOCATED(std::runtime_error("Maximum decompressed spectrum size exceeded."));
    }
    return static_cast<std::uint32_t>(count);
}

// Copies the whole vector and knows nothing of the room at out, so the caller must have compared
// the size with the array length before.
template <class T>
void copyTo(T* out, const std::vector<T>& values) {
    // An empty vector may give a null data(), and out may be null when the caller passed length 0;
    // memcpy must not get a null pointer even for 0 bytes.
    if (!values.empty()) {
        std::memcpy(out, values.data(), values.size() * sizeof(T));
    }
}

// One open spectrum acquisition. The reads fill the member vectors first and copy to the caller's
// arrays afterwards, so two reads must not run on the same instance at once.
class OvsInstance {
  public:
    OvsInstance(const boost::filesystem::path& folder, bool useRecalibratedState)
        : logger(qorv::logging::Logger::getLogger(SpectrumFamily::loggerName)),
          reader(folder, useRecalibratedState) {}

    // Returns the number of peaks whether or not they fit. With length 100 and 250 peaks the
    // result is 250 and the arrays stay untouched, so a caller can learn the size first, even with
    // length 0, and then call again with larger arrays.
    std::uint32_t readLineSpectrum(std::int64_t id, double* indices, float* intensities,
                                   float* widths, bool withWidths, std::uint32_t length) {
        checkBuffer(indices, length, "index array");
        checkBuffer(intensities, length, "intensity array");
        // The export without widths passes a null width array, so that pointer is looked at only
        // when widths are wanted.
        if (withWidths) {
            checkBuffer(widths, length, "width array");
        }
        if (withWidths) {
            reader.readLineSpectrumWithWidth(id, positions_, intensities_, widths_);
        } else {
            reader.readLineSpectrum(id, positions_, intensities_);
        }
        // The count comes from the positions alone. The copies below rely on the reader giving the
        // intensities and widths the same number of values.
        const std::uint32_t count = checkedCount(positions_.size());
        if (count <= length) {
            copyTo(indices, positions_);
            copyTo(intensities, intensities_);
            if (withWidths) {
                copyTo(widths, widths_);
            }
        }
        return count;
    }

    // The length counts 32-bit values, not bytes: a length of 1000 needs a buffer of 4000 bytes. A
    // profile that does not fit is handled as in readLineSpectrum, by returning its size and
    // writing nothing.
    std::uint32_t readProfileSpectrum(std::int64_t id, void* buffer, std::uint32_t length) {
        checkBuffer(buffer, length, "buffer");
        reader.readProfileSpectrum(id, profile_);
        const std::uint32_t count = checkedCount(profile_.size());
        if (count <= length) {
            copyTo(static_cast<std::uint32_t*>(buffer), profile_);
        }
        return count;
    }

    // Declared before reader, so it is constructed before the acquisition is opened and destroyed
    // after it.
    qorv::logging::Logger logger;
    // The spectrum's calibration is asked for on every call; count 0 touches nothing.
    void convertMz(std::int64_t id, const double* in, double* out, std::uint32_t count,
                   MzConversion conversion) {
        if (!qorv::ravodata::detail::hasValuesToConvert(in, out, count)) {
            return;
        }
        // Held in a local for the whole conversion, because only the raw pointer is passed on.
        const auto trafo = reader.getMzTrafo(id, true);
        mzConverter_.convert(qorv::ravodata::detail::MzCalibrationCache::require(trafo.get()),
                             conversion, in, out, count);
    }

    qorv::io::ravo::OvsReader reader;

  private:
    qorv::ravodata::detail::MzConverter mzConverter_;
    std::vector<double> positions_;
    std::vector<float> intensities_;
    std::vector<float> widths_;
    std::vector<std::uint32_t> profile_;
};

qorv::ravodata::detail::InstanceRegistry<OvsInstance>& instances() {
    // Created at the first call, which the language makes thread-safe, so it does not depend on
    // the initialization order of other static objects.
    static qorv::ravodata::detail::InstanceRegistry<OvsInstance> registry;
    return registry;
}

// Both directions come through here. The method returns nothing, so reaching its end becomes 1,
// while 0 is the value given to callInstance for a call that fails.
std::uint32_t convertMz(std::uint64_t handle, std::int64_t id, const double* in, double* out,
                        std::uint32_t count, MzConversion conversion) {
    return callInstance<SpectrumFamily>(instances(), handle, std::uint32_t{0},
                                        [&](OvsInstance& instance) {
                                            instance.convertMz(id, in, out, count, conversion);
                                            return std::uint32_t{1};
                                        });
}

}  // namespace

extern "C" {

uint64_t ovs_open(const char* path, uint32_t use_recalibrated_state) {
    return qorv::ravodata::detail::openInstance<SpectrumFamily>(instances(), path,
                                                                use_recalibrated_state);
}

void ovs_close(uint64_t handle) {
    qorv::ravodata::detail::closeInstance<SpectrumFamily>(instances(), handle);
}

// Reads the spectrum family's LastError; failures of the ravo functions are kept under
// FrameFamily.
uint32_t ovs_get_last_error_string(char* buffer, uint32_t buffer_length) {
    return qorv::ravodata::detail::copyErrorText(
        qorv::ravodata::detail::LastError<SpectrumFamily>::get(), buffer, buffer_length);
}

uint32_t ovs_has_recalibrated_state(uint64_t handle) {
    return qorv::ravodata::detail::hasRecalibratedState(instances(), handle);
}

uint32_t ovs_read_line_spectrum(uint64_t handle, int64_t spectrum_id, double* index_array,
                                float* intensity_array, uint32_t array_length) {
    return callInstance<SpectrumFamily>(
        instances(), handle, std::uint32_t{0}, [&](OvsInstance& instance) {
            return instance.readLineSpectrum(spectrum_id, index_array, intensity_array, nullptr,
                                             false, array_length);
        });
}

uint32_t ovs_read_line_spectrum_with_width(uint64_t handle, int64_t spectrum_id,
                                           double* index_array, float* intensity_array,
                                           float* width_array, uint32_t array_length) {
    return callInstance<SpectrumFamily>(
        instances(), handle, std::uint32_t{0}, [&](OvsInstance& instance) {
            return instance.readLineSpectrum(spectrum_id, index_array, intensity_array, width_array,
                                             true, array_length);
        });
}

uint32_t ovs_read_profile_spectrum(uint64_t handle, int64_t spectrum_id, void* buffer,
                                   uint32_t buffer_length) {
    return callInstance<SpectrumFamily>(
        instances(), handle, std::uint32_t{0}, [&](OvsInstance& instance) {
            return instance.readProfileSpectrum(spectrum_id, buffer, buffer_length);
        });
}

uint32_t ovs_index_to_mz(uint64_t handle, int64_t spectrum_id, const double* index_array,
                         double* mz_array, uint32_t count) {
    return convertMz(handle, spectrum_id, index_array, mz_array, count, MzConversion::IndexToMz);
}

uint32_t ovs_mz_to_index(uint64_t handle, int64_t spectrum_id, const double* mz_array,
                         double* index_array, uint32_t count) {
    return convertMz(handle, spectrum_id, mz_array, index_array, count, MzConversion::MzToIndex);
}

}  // extern "C"
