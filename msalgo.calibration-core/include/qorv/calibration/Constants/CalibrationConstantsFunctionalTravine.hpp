/*
 * Keeps the three Travine coefficients in the shared QuadraticFunctionalConstants base, with the
 * calib mode as the only state of its own. Named accessors and the computation view reach the same
 * stored values, so a write through one is seen through the other. Index offsets change the
 * physical constants and leave these coefficients alone.
 */
#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/Constants/QuadraticFunctionalConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// Functional constants of the Travine model: c0, c1, c2 (the computation view shows the same
// values), quadratic flag always set, calib mode -1 when built from coefficients. IsEqual
// compares the coefficients exactly. Text form: c0 c1 c2, each followed by a blank.
class CalibrationConstantsFunctionalTravine : public virtual ICalibrationConstantsFunctionalTravine,
                                              public virtual ICalibrationSerializationConstants,
                                              public virtual ICalibrationDeserializationConstants,
                                              public virtual QuadraticFunctionalConstants {
  public:
    static constexpr int CALIBRATION_TYPE = CalibrationTypes::Travine;

    CalibrationConstantsFunctionalTravine(double c0, double c1, double c2);
    CalibrationConstantsFunctionalTravine(double c0, double c1);
    CalibrationConstantsFunctionalTravine(const CalibrationConstantsFunctionalTravine&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibMode() const override { return calibMode_; }
    // Takes any value, unlike the FTMS constants, which refuse modes outside their set.
    void SetCalibMode(const int& calibMode) override { calibMode_ = calibMode; }
    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override;
    int GetCalibrationType() const override { return CALIBRATION_TYPE; }
    // The physical constants absorb the offset in the begin raw mass. With begin 1000 and 10
    // measurements per raw mass, A0 is 100; an offset of 5 gives 1005 and A0 = 100.5, so c0 must
    // stay as it is.
    void AssimilateIndexOffset(double) override {}
    std::string ToString() const override;

    // Naming the base prevents the override from calling itself; the c2 accessors below need the
    // same.
    double GetC0() const override { return QuadraticFunctionalConstants::GetC0(); }
    void SetC0(const double& c0) override { QuadraticFunctionalConstants::SetC0(c0); }
    // c1 goes through the computation accessors, which this class does not override, so no
    // qualifier is needed.
    double GetC1() const override { return GetComputationC1(); }
    void SetC1(const double& c1) override { SetComputationC1(c1); }
    double GetC2() const override { return QuadraticFunctionalConstants::GetC2(); }
    void SetC2(const double& c2) override { QuadraticFunctionalConstants::SetC2(c2); }

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    // Lost in the text form, which holds the coefficients only.
    int calibMode_ = -1;
};

}  // namespace qorv::calibration::Constants
