#pragma once

// The conversion exports' work: m/z calibrations applied to host arrays, the frame family's
// cache of the last frame's m/z calibration, mobility conversions and the CCS relation.

#include <cstdint>
#include <optional>
#include <vector>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ravo/ITransformator.hpp"

namespace qorv::ravodata::detail {

// False for count 0, which converts nothing and looks at nothing else; otherwise both arrays must
// be non-null ("input array is a null pointer but its length is not 0.", located).
bool hasValuesToConvert(const double* in, const double* out, std::uint32_t count);

// A vector conversion of an m/z calibration: DIndexToMass or MassToDIndex.
enum class MzConversion { IndexToMz, MzToIndex };

// The vectors of one worker of a long conversion, kept from call to call.
struct WorkerBuffers {
    std::vector<double> input;
    std::vector<double> output;
    std::vector<double> held;  // results held back while the host's arrays overlap
};

// out[i] = conversion(in[i]) for i < count through the calibration's vector form; `in` and `out`
// may be the same array. Both must be non-null (count > 0).
class MzConverter {
  public:
    void convert(const qorv::calibration::ICalibrationTransformator& trafo, MzConversion conversion,
                 const double* in, double* out, std::uint32_t count);

  private:
    // Reused between calls, so that repeated conversions of short arrays allocate nothing.
    std::vector<double> input_;
    std::vector<double> output_;
    std::vector<WorkerBuffers> workerBuffers_;
};

// The m/z calibration of the last frame asked for, kept until another frame is asked for. A
// frame without calibration is remembered as such.
class MzCalibrationCache {
  public:
    // The calibration of `frame`, looked up through `lookup(frame)` only when the frame differs
    // from the cached one; a failed lookup keeps the cache. std::runtime_error "No m/z trafo
    // available." (located) when the frame has none.
    template <class Lookup>
    const qorv::calibration::ICalibrationTransformator& get(std::int64_t frame, Lookup&& lookup) {
        if (!frameId_ || *frameId_ != frame) {
            qorv::calibration::ICalibrationTransformatorPtr trafo = lookup(frame);
            trafo_ = std::move(trafo);
            frameId_ = frame;
        }
        return require(trafo_.get());
    }

    // For a lookup on every call (spectrum family).
    static const qorv::calibration::ICalibrationTransformator& require(
        const qorv::calibration::ICalibrationTransformator* trafo);

  private:
    // No frame yet (any int64 may be a frame id, -1 included).
    std::optional<std::int64_t> frameId_;
    qorv::calibration::ICalibrationTransformatorPtr trafo_;
};

// A mobility conversion of one value.
enum class MobilityConversion {
    ScanNumToOneOverK0,
    OneOverK0ToScanNum,
    ScanNumToVoltage,
    VoltageToScanNum
};

// out[i] = conversion(in[i]) for i < count, value by value (`in` may be `out`); std::runtime_error
// "No mobility trafo available." (located) for an empty calibration.
void convertMobility(const qorv::calibration::ravo::ITransformator* trafo,
                     MobilityConversion conversion, const double* in, double* out,
                     std::uint32_t count);

// Mason-Schamp with nitrogen as drift gas at 305 K; charge 0 gives +infinity and 0.0.
double ccsToOneOverK0(double ccs, std::int32_t charge, double mz);
double oneOverK0ToCcs(double oneOverK0, std::int32_t charge, double mz);

}  // namespace qorv::ravodata::detail
