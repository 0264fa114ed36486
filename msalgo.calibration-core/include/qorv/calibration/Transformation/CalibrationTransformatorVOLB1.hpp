#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"
#include "qorv/calibration/ICalibrationTransformatorVOLB.hpp"
#include "qorv/calibration/Transformation/ForwardingTransformator.hpp"

namespace qorv::math {
class CFunction;
}

namespace qorv::calibration::Transformation {

// The VOLB m/z calibration of fragment-ion spectra: a base (time-of-flight) calibration maps
// indices to raw times and back; mass = f(raw - correction time), where f(t) = c0 + c1 t^(1/2) +
// c2 t + ... on the polynomial's calibration time range, continued by tangents beyond it (the
// derived coefficients c of the VOLB-1 polynomial). Constants, offsets and index <-> raw
// conversions are the base's. Mass to raw inverts f in a raw search interval around the
// polynomial's index range; a mass that cannot be inverted gives 0.0, never an error. With the
// polynomial's ignore flag set the interval widens until it holds the mass, and keeps every
// widening (atomically: batch conversions widen it from several workers at once).
//
// Type and block type 7; no measurement-mode information (setting one raises); the mass ranges
// are the interface's errors. Conversions only read the object (the widening aside); setters
// must not overlap any other call.
class CalibrationTransformatorVOLB1 final : public ForwardingTransformator,
                                            public virtual ICalibrationTransformatorVOLB,
                                            public virtual ICalibrationSerializationTransformators {
  public:
    static constexpr int kCalibrationType = 7;
    static constexpr std::uint16_t kBlobType = 7;
    static constexpr const char* kPraefix = "V3.0CVOLBCalibrationConstants";

    // Clones of both; an empty base or polynomial raises clone's std::invalid_argument.
    CalibrationTransformatorVOLB1(ICalibrationPolynomialVOLB1Ptr polynomial,
                                  ICalibrationTransformatorPtr base);
    // Clones of the base and the polynomial (without derived coefficients); the function, calib
    // mode, correction time and search interval are copied, not rebuilt.
    CalibrationTransformatorVOLB1(const CalibrationTransformatorVOLB1& other);
    ~CalibrationTransformatorVOLB1() override;

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibrationType() const override { return kCalibrationType; }
    IMeasurementModeInfoPtr GetMeasurementModeInfo() const override { return {}; }
    // Always raises std::runtime_error (located, traced).
    void SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) override;
    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& calibMode) override { calibMode_ = calibMode; }
    // Another VOLB calibration whose base has equal physical constants, with an equal polynomial.
    bool IsEqual(ICalibrationTransformatorPtr other) const override;

    void MassToRaw(std::vector<double>& values) const override;
    void MassToRaw(const std::vector<double>& masses, std::vector<double>& raws) const override;
    double MassToRaw(double mass) const override { return massToRaw(mass); }
    void RawToMass(std::vector<double>& values) const override;
    void RawToMass(const std::vector<double>& raws, std::vector<double>& masses) const override;
    double RawToMass(double raw) const override { return rawToMass(raw); }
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
    double DIndexToMass(double dIndex) const override { return dIndexToMass(dIndex); }
    // Index i converts as the fractional index i + 0.5 truncated toward zero (-1 as 0).
    void IndexRangeToMass(std::int32_t first, std::int32_t last,
                          std::vector<double>& masses) const override;
    void IndexToMass(const std::vector<std::int32_t>& indices,
                     std::vector<double>& masses) const override;
    double IndexToMass(std::int32_t index) const override { return indexToMass(index); }

    std::string ToString() const override;

    // The 104-byte VOLB block and the VOLB coefficients.
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    std::uint16_t GetBlobType() const override { return kBlobType; }
    void SerializeToString(std::string& text) const override;
    std::string GetSerializationPraefix() const override { return kPraefix; }
    // The tag, a blank, the base's tag and constants texts; the polynomial writes no text.
    void SerializeDataToString(std::string& text) const override;

    ICalibrationPolynomialVOLBPtr GetPolynomial() const override { return polynomial_; }
    // A clone of the VOLB-1 polynomial (an empty or other one raises clone's
    // std::invalid_argument and changes nothing) with derived coefficients, then the function,
    // correction time and search interval rebuilt.
    void SetPolynomial(const ICalibrationPolynomialVOLBPtr& polynomial) override;
    void setCurrentParentMass(double parentMass, double referenceTime) override;
    double getCurrentParentMass() const override;
    double getCurrentReferenceTime() const override;
    void setInterpolationMode(std::int32_t mode) override;
    std::int32_t getInterpolationMode() const override;

    // The one-value conversions without virtual dispatch; the batch functors call these.
    double massToRaw(double mass) const;
    double rawToMass(double raw) const;
    double dIndexToMass(double dIndex) const;
    double indexToMass(std::int32_t index) const;

    // The raw search interval as it now stands.
    double rawSearchMinimum() const { return rawSearchMin_.load(std::memory_order_relaxed); }
    double rawSearchMaximum() const { return rawSearchMax_.load(std::memory_order_relaxed); }

  private:
    void initData(const ICalibrationPolynomialVOLB1Ptr& polynomial);
    // f(t), the function's value at corrected time t.
    double valueAt(double t) const;
    // Widens [lo, hi] until f's values there bracket the mass (or stop growing), and stores
    // the widening.
    void widenSearchInterval(double mass, double& lo, double& hi) const;

    ICalibrationPolynomialVOLB1Ptr polynomial_;
    // Shared between copies: evaluation and inversion only read it.
    boost::shared_ptr<const math::CFunction> function_;
    int calibMode_ = 0;
    double correctionTime_ = 0.0;
    // Only ever widened, by conversions: atomics keep concurrent widenings race-free.
    mutable std::atomic<double> rawSearchMin_{0.0};
    mutable std::atomic<double> rawSearchMax_{0.0};
};

}  // namespace qorv::calibration::Transformation
