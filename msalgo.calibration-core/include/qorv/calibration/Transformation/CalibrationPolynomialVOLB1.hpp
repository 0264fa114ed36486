#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Transformation {

// The VOLB polynomial of the first kind. ComputePolynomialCoefficients derives coefficient i as
// VOLB coefficient i times (parent mass / calibration parent mass)^(1 - i/4); with either mass
// at most 1e-12 the derived coefficients stay as they are. Its constants text form is empty:
// Serialize appends nothing and Deserialize reads nothing.
class CalibrationPolynomialVOLB1 final : public virtual ICalibrationPolynomialVOLB1,
                                         public virtual ICalibrationSerializationConstants,
                                         public virtual ICalibrationDeserializationConstants {
  public:
    // Every number 0, the flag false, no coefficients.
    CalibrationPolynomialVOLB1() = default;
    // Copies every field except the derived coefficients, which the copy starts without.
    CalibrationPolynomialVOLB1(const CalibrationPolynomialVOLB1& other);

    std::unique_ptr<ICloneable> Clone() const override;

    double GetParentMass() const override { return parentMass_; }
    // Does not derive the coefficients again.
    void SetParentMass(const double& parentMass) override { parentMass_ = parentMass; }
    double GetMinArg() const override { return minCalibTime_; }
    void SetMinArg(const double& minArg) override { minCalibTime_ = minArg; }
    double GetMaxArg() const override { return maxCalibTime_; }
    void SetMaxArg(const double& maxArg) override { maxCalibTime_ = maxArg; }
    // Another VOLB-1 polynomial with exactly equal VOLB coefficients and indices and flag, the
    // other numbers equal within 3 eps relative; the derived coefficients do not count.
    bool IsEqual(ICalibrationPolynomialPtr other) const override;
    std::vector<double> GetCoefficients() const override { return coefficients_; }
    std::string ToString() const override;

    void SetCoefficients(const std::vector<double>& coefficients) override {
        coefficients_ = coefficients;
    }

    std::int32_t GetMinIndex() const override { return minIndex_; }
    void SetMinIndex(const std::int32_t& minIndex) override { minIndex_ = minIndex; }
    std::int32_t GetMaxIndex() const override { return maxIndex_; }
    void SetMaxIndex(const std::int32_t& maxIndex) override { maxIndex_ = maxIndex; }
    bool GetIgnoreIndexRange() const override { return ignoreIndexRange_; }
    void SetIgnoreIndexRange(const bool& ignore) override { ignoreIndexRange_ = ignore; }
    double GetCorrectionTime() const override { return correctionTime_; }
    void SetCorrectionTime(const double& correctionTime) override {
        correctionTime_ = correctionTime;
    }
    double GetVolbTime() const override { return volbTime_; }
    void SetVolbTime(const double& volbTime) override { volbTime_ = volbTime; }
    void ComputePolynomialCoefficients() override;

    std::size_t GetNumberOfCoefficients() const override { return coefficients_.size(); }
    std::vector<double> GetVolbCoefficients() const override { return volbCoefficients_; }
    void SetVolbCoefficients(const std::vector<double>& volbCoefficients) override {
        volbCoefficients_ = volbCoefficients;
    }
    double GetCalibrationParentMass() const override { return calibrationParentMass_; }
    void SetCalibrationParentMass(const double& calibrationParentMass) override {
        calibrationParentMass_ = calibrationParentMass;
    }
    double GetMinCalibTime() const override { return minCalibTime_; }
    void SetMinCalibTime(const double& minCalibTime) override { minCalibTime_ = minCalibTime; }
    double GetMaxCalibTime() const override { return maxCalibTime_; }
    void SetMaxCalibTime(const double& maxCalibTime) override { maxCalibTime_ = maxCalibTime; }

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    std::vector<double> coefficients_;
    std::vector<double> volbCoefficients_;
    double calibrationParentMass_ = 0.0;
    double minCalibTime_ = 0.0;
    double maxCalibTime_ = 0.0;
    std::int32_t minIndex_ = 0;
    std::int32_t maxIndex_ = 0;
    bool ignoreIndexRange_ = false;
    double correctionTime_ = 0.0;
    double volbTime_ = 0.0;
    double parentMass_ = 0.0;
};

}  // namespace qorv::calibration::Transformation
