/*
 * Turns the two end points of a voltage ramp into a straight line over the scan number. The
 * constructor checks its arguments first and then derives slope and intercept, which the header's
 * inline conversions use in both directions. Refusing equal end voltages keeps scanNum from
 * dividing by a zero slope.
 */
#include "qorv/calibration/ravo/LinearVoltageRamp.hpp"

#include <sstream>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::ravo {

namespace {

void checkRamp(std::int32_t ndelay, std::int32_t ncycles, double vstart, double vend) {
    if (vend == vstart) {
        QORV_RAISE_TRACED(std::invalid_argument("Vend must be != Vstart."));
    }
    if (ncycles < 1) {
        QORV_RAISE_TRACED(std::invalid_argument("ncycles must be > 0."));
    }
    if (ndelay < 0) {
        QORV_RAISE_TRACED(std::invalid_argument("ndelay must be >= 0."));
    }
    if (vstart > 0) {
        if (vend > vstart) {
            QORV_RAISE_TRACED(std::invalid_argument("Ramp in positive mode must be decreasing."));
        }
    } else if (vstart > vend) {
        QORV_RAISE_TRACED(std::invalid_argument("Ramp in negative mode must be increasing."));
    }
    // The product also catches a zero at either end: 0 ... 50 passes the negative-mode test above
    // and is refused here.
    if (vstart * vend <= 0) {
        QORV_RAISE_TRACED(std::invalid_argument("Voltage ramp has zero crossing (not allowed)."));
    }
}

}  // namespace

LinearVoltageRamp::LinearVoltageRamp(std::int32_t ndelay, std::int32_t ncycles, double vstart,
                                     double vend)
    : ndelay_(ndelay), ncycles_(ncycles), vstart_(vstart), vend_(vend) {
    checkRamp(ndelay, ncycles, vstart, vend);
    // The end scan is summed in 64 bits: both values are checked non-negative, so the sum is the
    // exact end scan also where a 32-bit sum would overflow.
    const auto start = static_cast<double>(ndelay_);
    const auto end = static_cast<double>(nend());
    const double d = start - end;
    // For scans 10 to 1010 and 200 ... 50 V, d is -1000, the slope -0.15 and the intercept 201.5,
    // so scan 10 gives 200 V again.
    slope_ = (vstart_ - vend_) / d;
    intercept_ = (start * vend_ - end * vstart_) / d;
}

std::string LinearVoltageRamp::toString() const {
    std::ostringstream text;
    text << "[ LinearVoltageRamp: ndelay = " << ndelay_ << ", ncycles = " << ncycles_
         << ", voltage = " << vstart_ << " ... " << vend_ << " (pol=" << (isNegative() ? "-" : "+")
         << ") ]";
    return text.str();
}

}  // namespace qorv::calibration::ravo
