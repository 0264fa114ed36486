#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Transformation {

// The data of a QPX correction: coefficients (ascending powers), parent mass, argument range,
// c0, c2 and the global mass range. Its text form is the QPX block
// " V1.0CQPXData  Order n vCoeff <vector> c2 x c0 x minMass x maxMass x bUse 0 endCQPXData "
// (the polynomial keeps no use flag, so bUse is always 0). Without coefficients Order is written
// as 0, which the reader takes as "no polynomial".
class CalibrationPolynomialQPX : public virtual ICalibrationPolynomialQPX,
                                 public virtual ICalibrationSerializationConstants,
                                 public virtual ICalibrationDeserializationConstants {
  public:
    // Parent mass and argument range start at 0.
    CalibrationPolynomialQPX(const std::vector<double>& coefficients, double c0, double c2,
                             double minMass, double maxMass);
    // Copies every field; the shared-from-this reference of the copy starts empty.
    CalibrationPolynomialQPX(const CalibrationPolynomialQPX&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    double GetParentMass() const override { return parentMass_; }
    void SetParentMass(const double& parentMass) override { parentMass_ = parentMass; }
    double GetMinArg() const override { return minArg_; }
    void SetMinArg(const double& minArg) override { minArg_ = minArg; }
    double GetMaxArg() const override { return maxArg_; }
    void SetMaxArg(const double& maxArg) override { maxArg_ = maxArg; }
    bool IsEqual(ICalibrationPolynomialPtr other) const override;
    std::vector<double> GetCoefficients() const override { return coefficients_; }
    std::string ToString() const override;

    int GetOrder() const override;
    double GetC0() const override { return c0_; }
    void SetC0(const double& c0) override { c0_ = c0; }
    double GetC2() const override { return c2_; }
    void SetC2(const double& c2) override { c2_ = c2; }
    double GetMinMass() const override { return minMass_; }
    void SetMinMass(const double& minMass) override { minMass_ = minMass; }
    double GetMaxMass() const override { return maxMass_; }
    void SetMaxMass(const double& maxMass) override { maxMass_ = maxMass; }
    // A failure while copying is raised again as a PlainException with the same text.
    void SetCoefficients(const std::vector<double>& coefficients) override;

    void Serialize(std::string& text) const override;
    // Reads one QPX block as deserializeFromStringQPX does and takes over its data (also for
    // order 0, where that reader gives no polynomial); parent mass and argument range become 0.
    // Reader errors pass on.
    std::string Deserialize(const std::string& text) override;

  private:
    std::vector<double> coefficients_;
    double parentMass_ = 0.0;
    double minArg_ = 0.0;
    double maxArg_ = 0.0;
    double c0_;
    double c2_;
    double minMass_;
    double maxMass_;
};

}  // namespace qorv::calibration::Transformation
