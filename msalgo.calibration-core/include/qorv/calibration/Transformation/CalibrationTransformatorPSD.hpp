#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationPolynomialPSD.hpp"
#include "qorv/calibration/ICalibrationTransformatorPSD.hpp"
#include "qorv/calibration/Transformation/ForwardingDecorator.hpp"
#include "qorv/calibration/Transformation/detail/PsdShape.hpp"

namespace qorv::calibration::Transformation {

// The PSD decorator. The wrapped (base) calibration gives apparent masses x; the polynomial's
// coefficients give M(x) = sum of c_k sqrt(x)^k inside the window [minAppMass, maxAppMass] of
// apparent masses, which is the base's masses of the polynomial's argument range widened by
// 0.001 (or, for a polynomial with URefFull above 1e-12 that is not monotonic there, a window
// within [0.6, 1.2] times the parent mass). Outside the window M continues linearly with the
// end slopes. Masses are inverted by a Newton iteration bracketed by the window; a vector of
// masses is solved in order, each from its predecessor's result.
//
// Raw and index conversions and the constants are the base's. Type and block type 6; no
// measurement-mode information (setting one raises); the mass ranges are the interface's
// errors. Conversions only read the object; setters must not overlap any other call.
class CalibrationTransformatorPSD final : public ForwardingDecorator,
                                          public virtual ICalibrationTransformatorPSD {
  public:
    static constexpr int kCalibrationType = 6;
    static constexpr std::uint16_t kBlobType = 6;
    static constexpr const char* kPraefix = "V3.0CPSDCalibrationConstants";

    // Shares both (no clones) and derives the window from the polynomial through the base; an
    // empty base or polynomial raises std::invalid_argument (located, traced).
    CalibrationTransformatorPSD(ICalibrationTransformatorPtr base,
                                ICalibrationPolynomialPSDPtr polynomial);
    // Clones of the base and the polynomial; window, slopes, coefficients and calib mode copied.
    CalibrationTransformatorPSD(const CalibrationTransformatorPSD& other);

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibrationType() const override { return kCalibrationType; }
    IMeasurementModeInfoPtr GetMeasurementModeInfo() const override { return {}; }
    // Always raises std::runtime_error (located, traced).
    void SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) override;
    // The decorator's own calib mode (-1 after construction); the base's is not touched.
    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& calibMode) override { calibMode_ = calibMode; }
    // A PSD decorator over an equal base (by this base's IsEqual) with an equal polynomial.
    bool IsEqual(ICalibrationTransformatorPtr other) const override;

    void MassToRaw(std::vector<double>& values) const override;
    void MassToRaw(const std::vector<double>& masses, std::vector<double>& raws) const override;
    double MassToRaw(double mass) const override;
    void RawToMass(std::vector<double>& values) const override;
    void RawToMass(const std::vector<double>& raws, std::vector<double>& masses) const override;
    double RawToMass(double raw) const override;
    void MassToIndex(const std::vector<double>& masses,
                     std::vector<std::int32_t>& indices) const override;
    std::int32_t MassToIndex(double mass) const override;
    void MassToDIndex(std::vector<double>& values) const override;
    void MassToDIndex(const std::vector<double>& masses,
                      std::vector<double>& dIndices) const override;
    double MassToDIndex(double mass) const override;
    void DIndexToMass(std::vector<double>& values) const override;
    void DIndexToMass(const std::vector<double>& dIndices,
                      std::vector<double>& masses) const override;
    double DIndexToMass(double dIndex) const override;
    void IndexRangeToMass(std::int32_t first, std::int32_t last,
                          std::vector<double>& masses) const override;
    void IndexToMass(const std::vector<std::int32_t>& indices,
                     std::vector<double>& masses) const override;
    double IndexToMass(std::int32_t index) const override;
    // The decoration knows no monotonic range: the interface's error.
    MassRange monotonicMassRange(double m0) const override;

    std::string ToString() const override;

    // The 104-byte PSD block with the SPC and OCP coefficients; a polynomial that is not a fast
    // one (mode 2) raises std::invalid_argument and appends nothing.
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    std::uint16_t GetBlobType() const override { return kBlobType; }
    std::string GetSerializationPraefix() const override { return kPraefix; }
    // The tag, the base's tag and constants, the polynomial's text and its mode, then the calib
    // mode; all of it twice.
    void SerializeDataToString(std::string& text) const override;

    ICalibrationPolynomialPSDPtr GetPolynomial() const override { return polynomial_; }
    void SetPolynomial(const ICalibrationPolynomialPSDPtr& polynomial) override;
    int GetPSDMode() const override { return polynomial_->GetPSDMode(); }
    double ApparentMassToMass(double apparentMass) const override {
        return apparentMassToMass(apparentMass);
    }
    double MassToApparentMass(double mass) const override;
    void ApparentMassesToMasses(const std::vector<double>& apparentMasses,
                                std::vector<double>& masses) const override;
    // In order, each mass solved from its predecessor's apparent mass.
    void MassesToApparentMasses(const std::vector<double>& masses,
                                std::vector<double>& apparentMasses) const override;
    void MassesToApparentMasses(std::vector<double>& values) const;

    // The one-value conversion without virtual dispatch; the batch functor calls it.
    double apparentMassToMass(double apparentMass) const { return shape_.mass(apparentMass); }

  private:
    detail::PsdShape shape_;
    int calibMode_ = -1;
    ICalibrationPolynomialPSDPtr polynomial_;
};

}  // namespace qorv::calibration::Transformation
