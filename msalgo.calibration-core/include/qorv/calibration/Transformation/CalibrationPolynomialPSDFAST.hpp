#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Transformation {

// The fast PSD polynomial M(x) = sum of c_k x^(k/2), k = 0 .. n-1, with
//   c_k = (parent mass / calibration mass)^(1 - k/2) * S * SPC[k],
//   S = 0.001 * sum of OCP[i] (1000 USegment)^(i/2) + USegment.
// The constructor derives the coefficients; the setters store their value only, and the next
// GetCoefficients derives and keeps them again (serialisation and text write the kept ones).
// Unequal SPC and OCP counts raise std::invalid_argument (located, traced) from the constructor
// and from GetCoefficients, which then keeps the former coefficients.
//
// Thread safety: the const operations may run on any number of threads at once, GetCoefficients
// and IsEqual included (the kept coefficients are guarded); setters must not overlap any call.
class CalibrationPolynomialPSDFAST final : public virtual ICalibrationPolynomialPSDFAST,
                                           public virtual ICalibrationSerializationConstants,
                                           public virtual ICalibrationDeserializationConstants {
  public:
    CalibrationPolynomialPSDFAST(const std::vector<double>& spcCoefficients,
                                 const std::vector<double>& ocpCoefficients, double uRefFull,
                                 double uSegment, double parentMass, double calibrationMass,
                                 double minArg, double maxArg);
    // Copies every field, the kept coefficients included.
    CalibrationPolynomialPSDFAST(const CalibrationPolynomialPSDFAST& other);

    std::unique_ptr<ICloneable> Clone() const override;

    double GetParentMass() const override { return parentMass_; }
    void SetParentMass(const double& parentMass) override { parentMass_ = parentMass; }
    double GetMinArg() const override { return minArg_; }
    void SetMinArg(const double& minArg) override { minArg_ = minArg; }
    double GetMaxArg() const override { return maxArg_; }
    void SetMaxArg(const double& maxArg) override { maxArg_ = maxArg; }
    // Another fast PSD polynomial with exactly equal parent mass, argument range, URefFull,
    // USegment and mode, kept coefficients equal to its GetCoefficients, and equal SPC and OCP
    // coefficients (vectors of other lengths are unequal). The calibration mass counts only
    // through the coefficients.
    bool IsEqual(ICalibrationPolynomialPtr other) const override;
    std::vector<double> GetCoefficients() const override;
    std::string ToString() const override;

    double GetURefFull() const override { return uRefFull_; }
    void SetURefFull(const double& uRefFull) override { uRefFull_ = uRefFull; }
    double GetUSegment() const override { return uSegment_; }
    void SetUSegment(const double& uSegment) override { uSegment_ = uSegment; }
    int GetPSDMode() const override { return kModeSpcOcp; }

    std::vector<double> GetSPCCoefficients() const override { return spcCoefficients_; }
    void SetSPCCoefficients(const std::vector<double>& spcCoefficients) override {
        spcCoefficients_ = spcCoefficients;
    }
    std::vector<double> GetOCPCoefficients() const override { return ocpCoefficients_; }
    void SetOCPCoefficients(const std::vector<double>& ocpCoefficients) override {
        ocpCoefficients_ = ocpCoefficients;
    }
    double GetCalibrationMass() const override { return calibrationMass_; }
    void SetCalibrationMass(const double& calibrationMass) override {
        calibrationMass_ = calibrationMass;
    }

    // Replaces `coefficients` with those of the current values.
    void ComputePolynomialCoefficients(std::vector<double>& coefficients) const;

    // URefFull, USegment, parent mass, calibration mass, argument range (18 digits), then the
    // kept coefficients, an empty vector, the SPC and the OCP coefficients (vector text form,
    // 16 digits); every number followed by a blank.
    void Serialize(std::string& text) const override;
    // Not supported: reads nothing and returns `text`.
    std::string Deserialize(const std::string& text) override;

  private:
    std::vector<double> keptCoefficients() const;

    double parentMass_;
    double minArg_;
    double maxArg_;
    std::vector<double> spcCoefficients_;
    std::vector<double> ocpCoefficients_;
    // Rewritten by the const GetCoefficients: guarded by coefficientsMutex_.
    mutable std::vector<double> coefficients_;
    double calibrationMass_;
    double uRefFull_;
    double uSegment_;
    mutable std::mutex coefficientsMutex_;
};

}  // namespace qorv::calibration::Transformation
