#pragma once

#include <cstdint>
#include <string>

namespace qorv::calibration::ravo {

// The voltage a frame ramps linearly over its scans: vstart at scan ndelay, vend at scan
// ndelay + ncycles. A positive ramp (vstart > 0) decreases, a negative ramp (vstart < 0)
// increases; neither crosses zero. A copyable value, checked when constructed.
class LinearVoltageRamp {
  public:
    // std::invalid_argument (located, traced), in the order checked: "Vend must be != Vstart.",
    // "ncycles must be > 0.", "ndelay must be >= 0.", "Ramp in positive mode must be
    // decreasing." / "Ramp in negative mode must be increasing.", "Voltage ramp has zero
    // crossing (not allowed).".
    LinearVoltageRamp(std::int32_t ndelay, std::int32_t ncycles, double vstart, double vend);

    bool isNegative() const { return vstart_ < 0; }
    double voltage(double scan) const { return scan * slope_ + intercept_; }
    double scanNum(double voltage) const { return (voltage - intercept_) / slope_; }

    // "[ LinearVoltageRamp: ndelay = 0, ncycles = 1000, voltage = 100 ... 50 (pol=+) ]"
    std::string toString() const;

    std::int32_t ndelay() const { return ndelay_; }
    std::int32_t ncycles() const { return ncycles_; }
    // The scan at which the ramp ends, ndelay + ncycles.
    std::int64_t nend() const { return std::int64_t{ndelay_} + ncycles_; }
    double vstart() const { return vstart_; }
    double vend() const { return vend_; }
    double slope() const { return slope_; }
    double intercept() const { return intercept_; }

  private:
    std::int32_t ndelay_;
    std::int32_t ncycles_;
    double vstart_;
    double vend_;
    double slope_;
    double intercept_;
};

}  // namespace qorv::calibration::ravo
