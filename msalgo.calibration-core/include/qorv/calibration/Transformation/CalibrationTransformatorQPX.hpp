#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/ForwardingDecorator.hpp"

namespace qorv::math {
class CFunction;
}

namespace qorv::calibration::Transformation {

// An m/z calibration with a QPX high-precision correction on top of a wrapped (decorated)
// calibration. The polynomial gives the offset of the wrapped calibration's mass from the precise
// mass: inside [minMass, maxMass] f(p) = p + c0 + c1 p + ... + cN p^N; outside, f continues as
// p + (f(e) - e) exp(-w (p - e)^2) from the nearer end e, with a width factor w small enough to
// keep f monotonic. Conversions that yield a mass run the wrapped calibration and then invert f;
// conversions that start from a mass apply f first. Raw values, indices and constants pass
// through unchanged.
//
// Vector corrections outside a parallel region try every element, on OpenMP workers when the
// vector is long enough for the library's one grain (Functors::kBatchGrain), catch all errors of
// its elements and then raise one std::logic_error; inside a parallel region they run serially
// and the element's own error passes out. Conversions only read the object; setters must not
// overlap any other call.
class CalibrationTransformatorQPX final : public ForwardingDecorator,
                                          public virtual ICalibrationTransformatorQPX {
  public:
    // Wraps a clone of `base` and a clone of `polynomial`; neither may be empty
    // (std::invalid_argument).
    CalibrationTransformatorQPX(ICalibrationTransformatorPtr base,
                                ICalibrationPolynomialQPXPtr polynomial);
    // A clone of the source's wrapped calibration and polynomial, with its flag and search width.
    CalibrationTransformatorQPX(const CalibrationTransformatorQPX& other);
    ~CalibrationTransformatorQPX() override;

    std::unique_ptr<ICloneable> Clone() const override;

    // Same wrapped calibration (its IsEqual) and equal polynomial; flag and width not compared.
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
    // The correction knows no monotonic range: the interface's error.
    MassRange monotonicMassRange(double m0) const override;

    std::string ToString() const override;

    // The wrapped calibration's block, then the QPX block with the polynomial's coefficients.
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;

    ICalibrationPolynomialQPXPtr GetPolynomial() const override;
    // Stores a clone and rebuilds the correction with the flag then in force; a polynomial
    // without coefficients removes the correction.
    void SetPolynomial(const ICalibrationPolynomialQPXPtr& polynomial) override;
    bool GetUseQPX() const override { return useQpx_; }
    void SetUseQPX(const bool& useQpx) override { useQpx_ = useQpx; }
    double GetSearchWidth() const override { return searchWidth_; }
    void SetSearchWidth(const double& searchWidth) override { searchWidth_ = searchWidth; }

    double PreciseMassToMassImpl(double preciseMass) const override;
    // Raises std::logic_error "qpx polynomial could not be inverted in a unique way" (located,
    // traced) when no unique precise mass lies in the search window.
    double MassToPreciseMassImpl(double mass) const override;
    void PreciseMassesToMasses(const std::vector<double>& preciseMasses,
                               std::vector<double>& masses) const override;
    void MassesToPreciseMasses(const std::vector<double>& masses,
                               std::vector<double>& preciseMasses) const override;
    void PreciseMassesToMasses(std::vector<double>& values) const;
    void MassesToPreciseMasses(std::vector<double>& values) const;

  private:
    class Correction;

    // The inversion without raising: false when no unique precise mass was found.
    bool tryMassToPreciseMass(double mass, double& precise) const;

    double minMass_ = 0.0;
    double maxMass_ = 0.0;
    // f(minMass) - minMass and f(maxMass) - maxMass: how far the inversion must search.
    double lowOffset_ = 0.0;
    double highOffset_ = 0.0;
    // Shared between copies: evaluation only reads it (per-thread search hints aside).
    boost::shared_ptr<const math::CFunction> correction_;
    ICalibrationPolynomialQPXPtr polynomial_;
    bool useQpx_ = true;
    double searchWidth_ = 1.0;
};

}  // namespace qorv::calibration::Transformation
