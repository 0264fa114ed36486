#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qorv::calibration::ravo {

// The mobility calibration of a frame: scan number, ramp voltage and inverse reduced mobility
// 1/K0. Created anew for each request and owned by the requester. Conversions only read the
// object and may run on several threads at once; setters must not overlap any other call.
// Errors are std::invalid_argument with location and stack trace.
class ITransformator {
  public:
    virtual ~ITransformator() = default;

    virtual std::string toString() const = 0;
    // out[k] = scanNumToOneOverK0(begin + k) for the scans [begin, end); "end must be >=
    // begin." for end < begin.
    virtual void scanNumToOneOverK0Range(std::vector<double>& out, int begin, int end) const = 0;
    virtual double scanNumToOneOverK0(double scan) const = 0;
    // As scanNumToOneOverK0Range, with voltages.
    virtual void scanNumToVoltageRange(std::vector<double>& out, int begin, int end) const = 0;
    virtual double scanNumToVoltage(double scan) const = 0;
    virtual double oneOverK0ToScanNum(double oneOverK0) const = 0;
    virtual double voltageToScanNum(double voltage) const = 0;
    virtual double voltageToOneOverK0(double voltage) const = 0;
    virtual double oneOverK0ToVoltage(double oneOverK0) const = 0;
    // The RavoCalibration ModelType of the model (2: linear voltage ramp).
    virtual int getModelType() const = 0;
};

using ITransformatorPtr = std::unique_ptr<ITransformator>;

}  // namespace qorv::calibration::ravo
