#include "Conversions.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "OpenSupport.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::ravodata::detail {

namespace {

constexpr double kElectronMass = 0.00054857990946;
constexpr double kNitrogenMass = 28.0134;
constexpr double kTemperature = 305.0;
constexpr double kMasonSchampFactor = 18509.863216340458;

// |z| mz + z m_e (mz itself for z = 0), reduced with the drift gas, as sqrt(mu T), and the
// charge's factor; evaluated in exactly this order.
struct MasonSchamp {
    MasonSchamp(std::int32_t charge, double mz) {
        // The integer absolute value in 64 bits: -2^31 has no 32-bit one.
        const auto magnitude = static_cast<double>(std::llabs(std::int64_t{charge}));
        const double z = static_cast<double>(charge);
        const double m = charge == 0 ? mz : std::fabs(z) * mz + z * kElectronMass;
        const double mu = (m * kNitrogenMass) / (m + kNitrogenMass);
        s = std::sqrt(mu * kTemperature);
        a = magnitude * kMasonSchampFactor;
    }
    double s;
    double a;
};

}  // namespace

bool hasValuesToConvert(const double* in, const double* out, std::uint32_t count) {
    if (count == 0) {
        return false;
    }
    checkBuffer(in, count, "input array");
    checkBuffer(out, count, "output array");
    return true;
}

void MzConverter::convert(const qorv::calibration::ICalibrationTransformator& trafo,
                          MzConversion conversion, const double* in, double* out,
                          std::uint32_t count) {
    input_.assign(in, in + count);
    if (conversion == MzConversion::IndexToMz) {
        trafo.DIndexToMass(input_, output_);
    } else {
        trafo.MassToDIndex(input_, output_);
    }
    std::memcpy(out, output_.data(), count * sizeof(double));
}

const qorv::calibration::ICalibrationTransformator& MzCalibrationCache::require(
    const qorv::calibration::ICalibrationTransformator* trafo) {
    if (trafo == nullptr) {
        QORV_RAISE_LOCATED(std::runtime_error("No m/z trafo available."));
    }
    return *trafo;
}

void convertMobility(const qorv::calibration::ravo::ITransformator* trafo,
                     MobilityConversion conversion, const double* in, double* out,
                     std::uint32_t count) {
    if (trafo == nullptr) {
        QORV_RAISE_LOCATED(std::runtime_error("No mobility trafo available."));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const double value = in[i];
        switch (conversion) {
            case MobilityConversion::ScanNumToOneOverK0:
                out[i] = trafo->scanNumToOneOverK0(value);
                break;
            case MobilityConversion::OneOverK0ToScanNum:
                out[i] = trafo->oneOverK0ToScanNum(value);
                break;
            case MobilityConversion::ScanNumToVoltage:
                out[i] = trafo->scanNumToVoltage(value);
                break;
            case MobilityConversion::VoltageToScanNum:
                out[i] = trafo->voltageToScanNum(value);
                break;
        }
    }
}

double ccsToOneOverK0(double ccs, std::int32_t charge, double mz) {
    const MasonSchamp relation(charge, mz);
    return 1.0 / (relation.a / (relation.s * ccs));
}

double oneOverK0ToCcs(double oneOverK0, std::int32_t charge, double mz) {
    const MasonSchamp relation(charge, mz);
    return relation.a / (relation.s * (1.0 / oneOverK0));
}

}  // namespace qorv::ravodata::detail
