/*
 * Converts between scan number, ramp voltage and 1/K0 by chaining two invertible steps. The ramp,
 * shifted by the transit time, links scans and voltages; the continued reciprocal model links
 * polarity-corrected voltages and 1/K0. The factories construct the object and then call
 * setCoefficients, which fills the continuation that the 1/K0 conversions dereference, so that
 * call has to succeed before they are used. Ramp and transit time can be replaced later without
 * touching the model.
 */
#include "qorv/calibration/ravo/Transformation.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "LinearlyContinuedFunction.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::calibration::ravo {

namespace {

constexpr int kLinearVoltageRampModelType = 2;
constexpr int kDegree = 1;
constexpr std::size_t kCoefficientCount = 4;

// 1/K0 of the polarity-corrected voltage inside the window: 1 / (c1 / V' + c0).
struct ReciprocalMobilityModel {
    double c0;
    double c1;
    // With c0 = 0.5 and c1 = 100, 100 V gives 1 / (1 + 0.5) = 0.667, and inverse leads back
    // through 100 / (1.5 - 0.5) = 100.
    double value(double voltage) const { return 1 / (c1 / voltage + c0); }
    double inverse(double oneOverK0) const { return c1 / (1 / oneOverK0 - c0); }
};

using Continuation = qorv::math::LinearlyContinuedFunction<ReciprocalMobilityModel>;

// A scan number truncated to int; beyond the int range it saturates, NaN gives the lowest int.
int saturatedScan(double scan) {
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    // NaN needs its own test because it compares false with both limits and would reach the cast,
    // which is undefined for it.
    if (std::isnan(scan) || scan <= kLowest) {
        return std::numeric_limits<int>::min();
    }
    if (scan >= kHighest) {
        return std::numeric_limits<int>::max();
    }
    // The cast drops the fraction toward zero; getScanNumRange rounds with floor or ceil
    // beforehand, so nothing is lost for it.
    return static_cast<int>(scan);
}

void rangeTransform(std::vector<double>& out, int begin, int end,
                    const std::function<double(double)>& function) {
    // Checked before the resize, so a refused range leaves the caller's vector as it was.
    if (end < begin) {
        QORV_RAISE_TRACED(std::invalid_argument("end must be >= begin."));
    }
    // Widened to 64 bits because the difference of two ints can exceed int, as from -2000000000 to
    // 2000000000. Equal bounds give 0 and empty the vector.
    const auto count = static_cast<std::size_t>(std::int64_t{end} - begin);
    out.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = function(static_cast<double>(std::int64_t{begin} + static_cast<std::int64_t>(k)));
    }
}

// Keeps two pairs in step: sign_ belongs to ramp_, and continuation_ is built from the four stored
// coefficients. A change to one half of a pair must update the other.
class LinearVoltageRampBasedTransformator final
    : public virtual ILinearVoltageRampBasedTransformator {
  public:
    // Leaves continuation_ empty; voltages and scans already convert, but 1/K0 needs a successful
    // setCoefficients first.
    LinearVoltageRampBasedTransformator(const LinearVoltageRamp& ramp, double transitTime)
        : logger_(qorv::logging::Logger::getLogger(
              "qorv.calibration.ravo.LinearVoltageRampBasedTransformator")),
          ramp_(ramp),
          sign_(signOf(ramp)),
          transitTime_(transitTime) {}
    LinearVoltageRampBasedTransformator(const LinearVoltageRampBasedTransformator&) = delete;
    LinearVoltageRampBasedTransformator& operator=(const LinearVoltageRampBasedTransformator&) =
        delete;

    std::string toString() const override {
        std::ostringstream text;
        text << "[ ILinearVoltageRampBasedTransformator: transit time = " << getTransitTime()
             << " TOF scans"
             << "\n  " << getVoltageRamp().toString() << "\n  [ coeffs = ";
        const std::vector<double> coefficients = getCoefficients();
        for (std::size_t i = 0; i < coefficients.size(); ++i) {
            text << (i == 0 ? "" : ", ") << coefficients[i];
        }
        text << " ] ]";
        return text.str();
    }

    void scanNumToOneOverK0Range(std::vector<double>& out, int begin, int end) const override {
        rangeTransform(out, begin, end, [this](double scan) { return scanNumToOneOverK0(scan); });
    }
    double scanNumToOneOverK0(double scan) const override {
        // With a ramp of 200 ... 50 V over scans 10 to 1010, transit time 2.5, c0 = 0.5 and c1 =
        // 100, scan 512.5 reads the ramp at 510, which is 125 V, and gives 1 / (0.5 + 0.8) =
        // 0.769.
        return voltageToOneOverK0(scanNumToVoltage(scan));
    }
    void scanNumToVoltageRange(std::vector<double>& out, int begin, int end) const override {
        rangeTransform(out, begin, end, [this](double scan) { return scanNumToVoltage(scan); });
    }
    double scanNumToVoltage(double scan) const override {
        // Ions detected at this scan belong to the voltage applied one transit time earlier, hence
        // the subtraction; voltageToScanNum adds it back.
        return ramp_.voltage(scan - transitTime_);
    }
    double oneOverK0ToScanNum(double oneOverK0) const override {
        return voltageToScanNum(oneOverK0ToVoltage(oneOverK0));
    }
    double voltageToScanNum(double voltage) const override {
        return ramp_.scanNum(voltage) + transitTime_;
    }
    double voltageToOneOverK0(double voltage) const override {
        // The model is defined for positive V', so a negative ramp's -100 V is looked up as 100.
        // The inverse multiplies by the same sign to restore the polarity.
        return continuation_->value(voltage * sign_);
    }
    double oneOverK0ToVoltage(double oneOverK0) const override {
        return continuation_->inverse(oneOverK0) * sign_;
    }
    int getModelType() const override { return kLinearVoltageRampModelType; }

    LinearVoltageRamp getVoltageRamp() const override { return ramp_; }
    void setVoltageRamp(const LinearVoltageRamp& ramp) override {
        ramp_ = ramp;
        // The continuation works on V' and doesn't depend on polarity, so a new sign is enough and
        // no rebuild is needed.
        sign_ = signOf(ramp);
    }
    double getTransitTime() const override { return transitTime_; }
    void setTransitTime(double transitTime) override { transitTime_ = transitTime; }
    std::pair<int, int> getScanNumRange() const override {
        // Rounding outward keeps the whole ramp inside the range: delay 2, 10 cycles and transit
        // time 0.5 give floor(2.5) = 2 and ceil(12.5) = 13.
        return {saturatedScan(std::floor(ramp_.ndelay() + transitTime_)),
                saturatedScan(std::ceil(static_cast<double>(ramp_.nend()) + transitTime_))};
    }
    int getDegree() const override { return kDegree; }
    std::vector<double> getCoefficients() const override { return {c0_, c1_, vmin_, vmax_}; }

    void setCoefficients(const std::vector<double>& coefficients) override {
        // Has to come first, as the reads below index the vector without bounds checks.
        if (coefficients.size() != kCoefficientCount) {
            QORV_RAISE_TRACED(
                std::invalid_argument("Only polynomials of degree 1 supported currently."));
        }
        const double c0 = coefficients[0];
        const double c1 = coefficients[1];
        const double vmin = coefficients[2];
        const double vmax = coefficients[3];
        // NaN compares false here and in the tests that follow, so it passes them and is refused
        // by the negated comparisons in the continuation's constructor.
        if (c1 <= 0 || vmin <= 0 || vmax <= 0) {
            QORV_RAISE_TRACED(
                std::invalid_argument("c1, vmin and vmax must be strictly positive."));
        }
        if (vmin >= vmax) {
            QORV_RAISE_TRACED(std::invalid_argument("vmax must be larger than vmin."));
        }
        // 1/K0 has its pole at V' = -c1 / c0, which must lie beyond the window.
        if (c0 < 0 && vmax >= -(c1 / c0)) {
            // For c0 = -1 and c1 = 100 the pole is at 100 V: vmax = 100 is refused, 99 is
            // accepted. With c0 >= 0 there is no pole at a positive voltage.
            QORV_RAISE_TRACED(std::invalid_argument("vmax is too large."));
        }
        // The derivative of 1 / (c0 + c1 / V') is c1 / (c0 * V' + c1)^2, so the lines join the
        // curve as tangents. For c0 = 0.5, c1 = 100 and vmin = 60 it is 100 / 130^2 = 0.0059.
        const double slope0 = c1 / std::pow(vmin * c0 + c1, 2);
        const double slope1 = c1 / std::pow(vmax * c0 + c1, 2);
        // Positive c1 does not rule out a zero here: a huge denominator can push the quotient down
        // to 0, and the continuation's inverse divides by these slopes.
        if (slope0 <= 0 || slope1 <= 0) {
            QORV_RAISE_TRACED(
                std::invalid_argument("Slopes at vmin and vmax must be strictly positive."));
        }
        // Built before anything is stored, so that a refused continuation keeps the old state.
        Continuation continuation(ReciprocalMobilityModel{c0, c1}, vmin, vmax, slope0, slope1);
        c0_ = c0;
        c1_ = c1;
        vmin_ = vmin;
        vmax_ = vmax;
        continuation_.emplace(continuation);
    }

  private:
    static double signOf(const LinearVoltageRamp& ramp) { return ramp.isNegative() ? -1.0 : 1.0; }

    qorv::logging::Logger logger_;
    LinearVoltageRamp ramp_;
    // Either +1 or -1, taken from the ramp; multiplying by it converts in both directions between
    // the ramp's voltage and V'.
    double sign_;
    double transitTime_;
    // These four serve getCoefficients and toString; the conversions use the copies held inside
    // continuation_, so assigning here alone would not change any result.
    double c0_ = 0.0;
    double c1_ = 0.0;
    double vmin_ = 0.0;
    double vmax_ = 0.0;
    // Filled by every creation path before the object is handed out.
    std::optional<Continuation> continuation_;
};

}  // namespace

ILinearVoltageRampBasedTransformatorPtr createLinearVoltageRampBasedTransformator(
    const LinearVoltageRamp& ramp, double transitTime, double c0, double c1, double vmin,
    double vmax) {
    // The braces build the coefficient vector, which selects the overload below, so both forms
    // share one set of checks.
    return createLinearVoltageRampBasedTransformator(ramp, transitTime, {c0, c1, vmin, vmax});
}

ILinearVoltageRampBasedTransformatorPtr createLinearVoltageRampBasedTransformator(
    const LinearVoltageRamp& ramp, double transitTime, const std::vector<double>& coefficients) {
    auto transformator = std::make_unique<LinearVoltageRampBasedTransformator>(ramp, transitTime);
    // Fills the continuation before the pointer leaves the function; if it throws, the unique_ptr
    // destroys the half-configured object.
    transformator->setCoefficients(coefficients);
    return transformator;
}

}  // namespace qorv::calibration::ravo
