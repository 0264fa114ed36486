#pragma once

#include <cstdint>

#include "qorv/calibration/ICalibrationPolynomialSimple.hpp"

namespace qorv::calibration {

// The polynomial of a VOLB fragment-ion calibration: coefficients derived for the parent mass of
// the spectrum, the index range over which they hold, and the correction time that the
// calibration subtracts from raw values. Setters store their value and nothing else.
class ICalibrationPolynomialVOLB : public virtual ICalibrationPolynomialSimple {
  public:
    virtual std::int32_t GetMinIndex() const = 0;
    virtual void SetMinIndex(const std::int32_t& minIndex) = 0;
    virtual std::int32_t GetMaxIndex() const = 0;
    virtual void SetMaxIndex(const std::int32_t& maxIndex) = 0;
    // Lets the calibration search masses beyond the index range.
    virtual bool GetIgnoreIndexRange() const = 0;
    virtual void SetIgnoreIndexRange(const bool& ignore) = 0;
    virtual double GetCorrectionTime() const = 0;
    virtual void SetCorrectionTime(const double& correctionTime) = 0;
    virtual double GetVolbTime() const = 0;
    virtual void SetVolbTime(const double& volbTime) = 0;
    // Derives the coefficients for the current parent mass.
    virtual void ComputePolynomialCoefficients() = 0;
};

using ICalibrationPolynomialVOLBPtr = boost::shared_ptr<ICalibrationPolynomialVOLB>;

}  // namespace qorv::calibration
