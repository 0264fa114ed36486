// The frame family of exports (frame acquisitions).
#include "ravodata/ravodata.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "detail/Boundary.hpp"
#include "detail/Conversions.hpp"
#include "detail/InstanceLifecycle.hpp"
#include "detail/OpenSupport.hpp"
#include "detail/SpectrumCallbacks.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/algorithms/KorixMsmsSpectraReader.hpp"
#include "qorv/io/algorithms/SingleFrameSpectraReader.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace {

using qorv::io::ravo::NormalizationType;
using qorv::ravodata::detail::callInstance;
using qorv::ravodata::detail::FrameFamily;
using qorv::ravodata::detail::MobilityConversion;
using qorv::ravodata::detail::MzConversion;

// One open frame acquisition. The m/z calibration goes through a cache that lives as long as the
// instance, so calls on one instance share changing state; the mobility calibration is fetched
// anew in each conversion that has values.
class Instance {
  public:
    Instance(const boost::filesystem::path& folder, bool useRecalibratedState)
        : logger(qorv::logging::Logger::getLogger(FrameFamily::loggerName)),
          reader(folder, useRecalibratedState) {}

    std::uint32_t readScans(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
                            void* buffer, std::uint32_t length, NormalizationType normalization) {
        // An empty range is refused like a reversed one: begin 5 with end 5 throws. This comes
        // before the buffer check, so a call with both mistakes reports the range.
        if (scanEnd <= scanBegin) {
            QORV_RAISE_LOCATED(std::invalid_argument("scan_end must be > scan_begin"));
        }
        qorv::ravodata::detail::checkBuffer(buffer, length, "buffer");
        // The reader keeps the result below 2^30 values, so the byte count fits.
        return static_cast<std::uint32_t>(
            reader.readScanRange(frame, scanBegin, scanEnd, normalization, buffer, length));
    }

    // count 0 touches nothing, not even the cache.
    void convertMz(std::int64_t frame, const double* in, double* out, std::uint32_t count,
                   MzConversion conversion) {
        if (!qorv::ravodata::detail::hasValuesToConvert(in, out, count)) {
            return;
        }
        // The cache loads a calibration through the lambda, using the id it hands back. The result
        // is bound by reference and used at once, before another lookup could change what the
        // cache holds.
        const auto& trafo =
            mzCache_.get(frame, [this](std::int64_t id) { return reader.getMzTrafo(id, false); });
        mzConverter_.convert(trafo, conversion, in, out, count);
    }

    // The frame's mobility calibration is made for this call alone.
    void convertMobility(std::int64_t frame, const double* in, double* out, std::uint32_t count,
                         MobilityConversion conversion) {
        if (!qorv::ravodata::detail::hasValuesToConvert(in, out, count)) {
            return;
        }
        // The local keeps the calibration alive until the conversion returns, since
        // convertMobility gets only the raw pointer.
        const auto trafo = reader.getMobTrafo(frame);
        qorv::ravodata::detail::convertMobility(trafo.get(), conversion, in, out, count);
    }

    // Comes before reader so that it is initialized first; members are built in the order of their
    // declaration, not of the initializer list.
    qorv::logging::Logger logger;
    // Public because readKorix and extractFrameSpectrum build their spectrum readers directly on
    // it.
    qorv::io::ravo::OvdReader reader;

  private:
    // Part of the instance rather than shared, because frame ids are unique only within one
    // acquisition: frame 1 of two open folders can have different calibrations.
    qorv::ravodata::detail::MzCalibrationCache mzCache_;
    qorv::ravodata::detail::MzConverter mzConverter_;
};

// The unnamed namespace makes this registry separate from the one of the spectrum family, so a
// handle from ovs_open is not looked up here. As a local static it is built at the first call.
qorv::ravodata::detail::InstanceRegistry<Instance>& instances() {
    static qorv::ravodata::detail::InstanceRegistry<Instance> registry;
    return registry;
}

// Common body of the two scan exports, which differ only in the normalization they pass. The work
// runs inside callInstance, with 0 as the result for a failed call.
std::uint32_t readScans(std::uint64_t handle, std::int64_t frame, std::uint32_t scanBegin,
                        std::uint32_t scanEnd, void* buffer, std::uint32_t length,
                        NormalizationType normalization) {
    return callInstance<FrameFamily>(
        instances(), handle, std::uint32_t{0}, [&](Instance& instance) {
            return instance.readScans(frame, scanBegin, scanEnd, buffer, length, normalization);
        });
}

// Every spectrum reader of the exports uses this width parameter.
constexpr double kSpectrumWidthParameter = 15000.0;

// Profile adapters take (id, profile); centroid adapters (id, m/z, heights, sums).
template <class Adapter>
constexpr bool kDeliversProfiles =
    std::is_invocable_v<Adapter, std::int64_t, std::vector<std::int32_t>&&>;

// Which precursors a korix export reads: a list of `count` ids, or those selected in a frame.
struct PrecursorSelection {
    // Borrowed from the caller of the export. It has to stay valid until checkedPrecursorIds has
    // made a vector from it, which happens before the first spectrum is read.
    const std::int64_t* ids = nullptr;
    std::uint32_t count = 0;
    // When set, this decides and the list above is ignored. Being an optional and not a reserved
    // number, it lets any frame id through, 0 and negative ones included, so that a wrong id is
    // treated as a frame id and not as a missing selection.
    std::optional<std::int64_t> parentFrame;
};

// The korix MS/MS spectra of the selection through `adapter`; 1, or 0 with the last error.
template <class Callback, class Adapter>
std::uint32_t readKorix(std::uint64_t handle, const PrecursorSelection& selection,
                        Callback callback, Adapter adapter) {
    // The argument checks, the precursor lookup and the reading all happen inside the lambda, so
    // an exception from any of them is raised under callInstance and not straight into the C
    // caller. Capturing by reference is fine because the lambda's result is needed before this
    // function returns.
    return callInstance<FrameFamily>(
        instances(), handle, std::uint32_t{0}, [&](Instance& instance) {
            std::vector<std::int64_t> ids;
            // Both branches deal with the callback before a spectrum is read, because the adapter
            // already holds that pointer. Here it is checked before the precursor lookup, so a bad
            // callback costs no query; for a list, checkedPrecursorIds gets it together with the
            // ids.
            if (selection.parentFrame) {
                qorv::ravodata::detail::checkCallback(callback);
                ids = qorv::io::algorithms::getPrecursorIdsOfFrame(instance.reader,
                                                                   *selection.parentFrame);
            } else {
                ids = qorv::ravodata::detail::checkedPrecursorIds(selection.ids, selection.count,
                                                                  callback);
            }
            // The ids are moved into the reader, so the local vector must not be used after this
            // line. The new reader works on the instance's reader and lives for this call alone.
            qorv::io::algorithms::KorixMsmsSpectraReader reader(instance.reader, std::move(ids),
                                                                kSpectrumWidthParameter);
            // The adapter's type picks the path at compile time. An ordinary if would compile both
            // calls and hand the adapter to a method whose arguments it cannot take. An adapter
            // that is not callable with an id and a profile vector counts as a centroid adapter.
            if constexpr (!kDeliversProfiles<Adapter>) {
                reader.readCentroidedSpectra(adapter);
            } else {
                reader.readProfileSpectra(adapter);
            }
            // Says that the reading ran to its end, not that a spectrum was delivered.
            return std::uint32_t{1};
        });
}

// The spectrum of one frame's scan range through `adapter`.
template <class Callback, class Adapter>
std::uint32_t extractFrameSpectrum(std::uint64_t handle, std::int64_t frame,
                                   std::uint32_t scanBegin, std::uint32_t scanEnd,
                                   Callback callback, Adapter adapter) {
    // Works like readKorix, but for a single spectrum: the callback is checked first, then a
    // reader is made for this frame and scan range, and the adapter's type chooses between
    // centroids and profile.
    return callInstance<FrameFamily>(
        instances(), handle, std::uint32_t{0}, [&](Instance& instance) {
            qorv::ravodata::detail::checkCallback(callback);
            qorv::io::algorithms::SingleFrameSpectraReader reader(instance.reader, frame, scanBegin,
                                                                  scanEnd, kSpectrumWidthParameter);
            if constexpr (!kDeliversProfiles<Adapter>) {
                reader.readCentroidedSpectrum(adapter);
            } else {
                reader.readProfileSpectrum(adapter);
            }
            return std::uint32_t{1};
        });
}

// Turns the instance's void conversion into the 1 or 0 of the C functions. Having both directions
// here keeps their error handling the same.
std::uint32_t convertMz(std::uint64_t handle, std::int64_t frame, const double* in, double* out,
                        std::uint32_t count, MzConversion conversion) {
    return callInstance<FrameFamily>(instances(), handle, std::uint32_t{0},
                                     [&](Instance& instance) {
                                         instance.convertMz(frame, in, out, count, conversion);
                                         return std::uint32_t{1};
                                     });
}

// The mobility counterpart of convertMz. The four exports that use it differ in the conversion
// value and in which of their arrays is the input.
std::uint32_t convertMobility(std::uint64_t handle, std::int64_t frame, const double* in,
                              double* out, std::uint32_t count, MobilityConversion conversion) {
    return callInstance<FrameFamily>(
        instances(), handle, std::uint32_t{0}, [&](Instance& instance) {
            instance.convertMobility(frame, in, out, count, conversion);
            return std::uint32_t{1};
        });
}

}  // namespace

extern "C" {

// The handle returned here is the key for the other calls and has to be given to ravo_close in the
// end.
uint64_t ravo_open(const char* path, uint32_t use_recalibrated_state) {
    return qorv::ravodata::detail::openInstance<FrameFamily>(instances(), path,
                                                             use_recalibrated_state);
}

void ravo_close(uint64_t handle) {
    qorv::ravodata::detail::closeInstance<FrameFamily>(instances(), handle);
}

// Reads the error kept for the frame family, so a failed ovs call does not change what is reported
// here.
uint32_t ravo_get_last_error_string(char* buffer, uint32_t buffer_length) {
    return qorv::ravodata::detail::copyErrorText(
        qorv::ravodata::detail::LastError<FrameFamily>::get(), buffer, buffer_length);
}

uint32_t ravo_has_recalibrated_state(uint64_t handle) {
    return qorv::ravodata::detail::hasRecalibratedState(instances(), handle);
}

// Leaves the choice of normalization to the reader.
uint32_t ravo_read_scans_v2(uint64_t handle, int64_t frame_id, uint32_t scan_begin,
                            uint32_t scan_end, void* buffer, uint32_t buffer_length) {
    return readScans(handle, frame_id, scan_begin, scan_end, buffer, buffer_length,
                     NormalizationType::Automatic);
}

// Takes the same arguments as ravo_read_scans_v2 but asks for no normalization, so the two can
// give different intensities for the same scans.
uint32_t ravo_read_scans_internal(uint64_t handle, int64_t frame_id, uint32_t scan_begin,
                                  uint32_t scan_end, void* buffer, uint32_t buffer_length) {
    return readScans(handle, frame_id, scan_begin, scan_end, buffer, buffer_length,
                     NormalizationType::None);
}

// The empty third member leaves parentFrame unset, which makes readKorix take the list. The
// callback is passed twice: on its own for the null check, and inside the adapter for the
// delivery.
uint32_t ravo_read_korix_msms(uint64_t handle, const int64_t* precursors, uint32_t count,
                              ravo_centroided_spectrum_callback callback) {
    return readKorix(handle, {precursors, count, {}}, callback,
                     qorv::ravodata::detail::CentroidCallbackAdapter{callback});
}

// Giving frame_id as the third member sets the optional, even for frame 0, so the null list and
// its count of 0 are not looked at.
uint32_t ravo_read_korix_msms_for_frame(uint64_t handle, int64_t frame_id,
                                        ravo_centroided_spectrum_callback callback) {
    return readKorix(handle, {nullptr, 0, frame_id}, callback,
                     qorv::ravodata::detail::CentroidCallbackAdapter{callback});
}

// Differs from the first version in the adapter alone, which also carries user_data for the
// callback.
uint32_t ravo_read_korix_msms_v2(uint64_t handle, const int64_t* precursors, uint32_t count,
                                 ravo_centroided_spectrum_callback_v2 callback, void* user_data) {
    return readKorix(handle, {precursors, count, {}}, callback,
                     qorv::ravodata::detail::CentroidCallbackAdapterV2{callback, user_data});
}

uint32_t ravo_read_korix_msms_for_frame_v2(uint64_t handle, int64_t frame_id,
                                           ravo_centroided_spectrum_callback_v2 callback,
                                           void* user_data) {
    return readKorix(handle, {nullptr, 0, frame_id}, callback,
                     qorv::ravodata::detail::CentroidCallbackAdapterV2{callback, user_data});
}

// Passing a profile adapter is what switches readKorix from centroided to profile spectra; no flag
// is involved.
uint32_t ravo_read_korix_profile_msms(uint64_t handle, const int64_t* precursors, uint32_t count,
                                      ravo_profile_spectrum_callback callback) {
    return readKorix(handle, {precursors, count, {}}, callback,
                     qorv::ravodata::detail::ProfileCallbackAdapter{callback});
}

uint32_t ravo_read_korix_profile_msms_for_frame(uint64_t handle, int64_t frame_id,
                                                ravo_profile_spectrum_callback callback) {
    return readKorix(handle, {nullptr, 0, frame_id}, callback,
                     qorv::ravodata::detail::ProfileCallbackAdapter{callback});
}

uint32_t ravo_read_korix_profile_msms_v2(uint64_t handle, const int64_t* precursors, uint32_t count,
                                         ravo_profile_spectrum_callback_v2 callback,
                                         void* user_data) {
    return readKorix(handle, {precursors, count, {}}, callback,
                     qorv::ravodata::detail::ProfileCallbackAdapterV2{callback, user_data});
}

uint32_t ravo_read_korix_profile_msms_for_frame_v2(uint64_t handle, int64_t frame_id,
                                                   ravo_profile_spectrum_callback_v2 callback,
                                                   void* user_data) {
    return readKorix(handle, {nullptr, 0, frame_id}, callback,
                     qorv::ravodata::detail::ProfileCallbackAdapterV2{callback, user_data});
}

// The selection is a scan range of one frame, so no precursor ids are needed.
uint32_t ravo_extract_centroided_spectrum_for_frame(uint64_t handle, int64_t frame_id,
                                                    uint32_t scan_begin, uint32_t scan_end,
                                                    ravo_centroided_spectrum_callback_v2 callback,
                                                    void* user_data) {
    return extractFrameSpectrum(
        handle, frame_id, scan_begin, scan_end, callback,
        qorv::ravodata::detail::CentroidCallbackAdapterV2{callback, user_data});
}

// The same extraction as the centroided one, with the profile adapter choosing the other reader
// method.
uint32_t ravo_extract_profile_for_frame(uint64_t handle, int64_t frame_id, uint32_t scan_begin,
                                        uint32_t scan_end,
                                        ravo_profile_spectrum_callback_v2 callback,
                                        void* user_data) {
    return extractFrameSpectrum(
        handle, frame_id, scan_begin, scan_end, callback,
        qorv::ravodata::detail::ProfileCallbackAdapterV2{callback, user_data});
}

// Both arrays hold count values. They may be the same array, in which case the indices are
// replaced by their masses.
uint32_t ravo_index_to_mz(uint64_t handle, int64_t frame_id, const double* index_array,
                          double* mz_array, uint32_t count) {
    return convertMz(handle, frame_id, index_array, mz_array, count, MzConversion::IndexToMz);
}

// The inverse of ravo_index_to_mz, using the calibration of the same frame; an index converted
// with another frame's id can give a different mass.
uint32_t ravo_mz_to_index(uint64_t handle, int64_t frame_id, const double* mz_array,
                          double* index_array, uint32_t count) {
    return convertMz(handle, frame_id, mz_array, index_array, count, MzConversion::MzToIndex);
}

// Scan numbers are doubles and may lie between two scans, such as 100.5.
uint32_t ravo_scannum_to_oneoverk0(uint64_t handle, int64_t frame_id, const double* scan_numbers,
                                   double* one_over_k0, uint32_t count) {
    return convertMobility(handle, frame_id, scan_numbers, one_over_k0, count,
                           MobilityConversion::ScanNumToOneOverK0);
}

// The result is not rounded to a whole scan, so a caller that needs a scan to read has to round
// it.
uint32_t ravo_oneoverk0_to_scannum(uint64_t handle, int64_t frame_id, const double* one_over_k0,
                                   double* scan_numbers, uint32_t count) {
    return convertMobility(handle, frame_id, one_over_k0, scan_numbers, count,
                           MobilityConversion::OneOverK0ToScanNum);
}

// Voltages carry the sign of the frame's ramp: a ramp from -240 to -50 V gives negative values.
uint32_t ravo_scannum_to_voltage(uint64_t handle, int64_t frame_id, const double* scan_numbers,
                                 double* voltages, uint32_t count) {
    return convertMobility(handle, frame_id, scan_numbers, voltages, count,
                           MobilityConversion::ScanNumToVoltage);
}

uint32_t ravo_voltage_to_scannum(uint64_t handle, int64_t frame_id, const double* voltages,
                                 double* scan_numbers, uint32_t count) {
    return convertMobility(handle, frame_id, voltages, scan_numbers, count,
                           MobilityConversion::VoltageToScanNum);
}

// Needs no handle and does not go through callInstance, so there is no status to check. The double
// is the whole answer, and for charge 0 it is infinity.
double ravo_ccs_to_oneoverk0_for_mz(double ccs, int32_t charge, double mz) {
    return qorv::ravodata::detail::ccsToOneOverK0(ccs, charge, mz);
}

// The inverse of the function above for the same charge and m/z. Charge 0 gives 0.
double ravo_oneoverk0_to_ccs_for_mz(double one_over_k0, int32_t charge, double mz) {
    return qorv::ravodata::detail::oneOverK0ToCcs(one_over_k0, charge, mz);
}

}  // extern "C"
