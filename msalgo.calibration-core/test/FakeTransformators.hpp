/*
 * Supplies calibrations whose results can be worked out by hand. AffineCore holds the model and
 * does the arithmetic: the mass and index conversions are composed of a step to raw and a step
 * from raw, and most vector forms run the one-value forms through map or inPlace. The classes
 * derived from it add cloning and, where needed, serialisation or an FTMS raw mode.
 * FakeQPXDecorator instead wraps a clone of another calibration and relies on ForwardingDecorator
 * for what it does not override. The blob writers append, so wrapped blocks and decorator blocks
 * line up in call order.
 */
#pragma once

// Small calibrations for the tests of the decorators, the utilities and the serialisation:
// an affine model whose conversions are plain formulas (so that expected values are obvious),
// holding whatever constants a test gives it, and fakes of the QPX decorator and of an FTMS
// calibration that only carry the data the serialisation reads.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "qorv/calibration/Transformation/ForwardingDecorator.hpp"
#include "qorv/calibration/Transformation/IntegerIndex.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"
#include "transformation/serialization/TransformatorSerializationHelpers.hpp"

namespace qorv::calibration::test {

// raw = (index + index offset) * rawPerIndex + rawAtIndexZero; mass = raw * massPerRaw, or
// raw * raw * massPerRaw when quadratic (raw >= 0). RawToMass raises std::runtime_error
// "raw value beyond the model" above failAboveRaw.
struct AffineModel {
    // With the defaults and no index offset, index 5 gives raw 5 * 2 + 10 = 20 and mass 20 * 0.5 =
    // 10.
    double rawPerIndex = 2.0;
    double rawAtIndexZero = 10.0;
    double massPerRaw = 0.5;
    // Infinity switches the limit off, since no raw value compares greater than it.
    double failAboveRaw = std::numeric_limits<double>::infinity();
    bool quadratic = false;

    // Compares exactly, without tolerance, so a model holding a NaN is not even equal to itself.
    bool operator==(const AffineModel& other) const {
        return rawPerIndex == other.rawPerIndex && rawAtIndexZero == other.rawAtIndexZero &&
               massPerRaw == other.massPerRaw && failAboveRaw == other.failAboveRaw &&
               quadratic == other.quadratic;
    }
};

// Every conversion of ICalibrationTransformator on the affine model; vector forms are serial.
class AffineCore : public virtual ICalibrationTransformator {
  public:
    explicit AffineCore(AffineModel model = {}) : model_(model) {}
    // Written by hand so that the copy gets its own constants and mode: the getters of the source
    // return clones, where copying the pointers would share the objects. Clone() of the derived
    // classes ends up here. A new member must be added to this list, or copies silently get its
    // default value.
    AffineCore(const AffineCore& other)
        : model_(other.model_),
          functional_(other.GetFunctionalConstants()),
          physical_(other.GetPhysicalConstants()),
          mode_(other.GetMeasurementModeInfo()),
          indexOffset_(other.indexOffset_),
          calibMode_(other.calibMode_),
          calibrationType_(other.calibrationType_) {}

    // Changes only the number that GetCalibrationType reports; the conversions do not look at it.
    void setCalibrationType(int type) { calibrationType_ = type; }

    int GetCalibrationType() const override { return calibrationType_; }
    double GetIndexOffset() const override { return indexOffset_; }
    // Returns a clone, so a caller that edits the result does not change this calibration; an edit
    // takes effect only when passed back through the setter. The null check comes first because
    // clone raises an error on an empty pointer.
    ICalibrationConstantsFunctionalPtr GetFunctionalConstants() const override {
        return functional_ ? ICalibrationConstantsFunctionalPtr(clone(functional_))
                           : ICalibrationConstantsFunctionalPtr();
    }
    // A null pointer is ignored and the constants held so far stay. Otherwise a clone is stored,
    // so later edits of the caller's object have no effect here.
    void SetFunctionalConstants(const ICalibrationConstantsFunctionalPtr& functional) override {
        if (functional) {
            functional_ = clone(functional);
        }
    }
    ICalibrationConstantsPhysicalPtr GetPhysicalConstants() const override {
        return physical_ ? ICalibrationConstantsPhysicalPtr(clone(physical_))
                         : ICalibrationConstantsPhysicalPtr();
    }
    void SetPhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) override {
        if (physical) {
            physical_ = clone(physical);
        }
    }
    IMeasurementModeInfoPtr GetMeasurementModeInfo() const override {
        return mode_ ? IMeasurementModeInfoPtr(clone(mode_)) : IMeasurementModeInfoPtr();
    }
    // Unlike the two setters for constants, a null pointer here clears the stored mode.
    void SetMeasurementModeInfo(const IMeasurementModeInfoPtr& mode) override {
        mode_ = mode ? IMeasurementModeInfoPtr(clone(mode)) : IMeasurementModeInfoPtr();
    }
    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& calibMode) override { calibMode_ = calibMode; }
    // Looks at the affine model alone: index offset, constants, mode info, calib mode and
    // calibration type may differ between equal objects. The cast gives null for an empty pointer
    // and for a calibration that is not an AffineCore, such as a decorator around one, and both
    // count as unequal.
    bool IsEqual(ICalibrationTransformatorPtr other) const override {
        const auto* affine = dynamic_cast<const AffineCore*>(other.get());
        return affine != nullptr && affine->model_ == model_;
    }
    void SetIndexOffset(double indexOffset) override { indexOffset_ = indexOffset; }
    // Moves the index offset into the model without changing any conversion result. With offset 3
    // and the default model, rawAtIndexZero becomes 10 + 3 * 2 = 16, and index 5 gives raw 26
    // before and after. The offset must be used before it is reset, and without the reset it would
    // count twice. Stored constants are not touched.
    void AssimilateIndexOffset() override {
        model_.rawAtIndexZero += indexOffset_ * model_.rawPerIndex;
        indexOffset_ = 0.0;
    }
    // The first value replaces rawAtIndexZero rather than being added to it; the second is
    // ignored.
    void AdaptRawOffset(double first, double) override { model_.rawAtIndexZero = first; }

    // Inverse of RawToMass. The quadratic form takes the positive root, which is why the model
    // asks for raw >= 0: with massPerRaw 0.5, mass 200 gives sqrt(400) = 20, and 20 * 20 * 0.5 is
    // 200 again. failAboveRaw is not checked in this direction.
    double MassToRaw(double mass) const override {
        return model_.quadratic ? std::sqrt(mass / model_.massPerRaw) : mass / model_.massPerRaw;
    }
    double RawToMass(double raw) const override {
        // A raw value equal to the limit still converts; only larger ones raise the error.
        // DIndexToMass and IndexToMass pass through here and can fail the same way.
        if (raw > model_.failAboveRaw) {
            throw std::runtime_error("raw value beyond the model");
        }
        return (model_.quadratic ? raw * raw : raw) * model_.massPerRaw;
    }
    double DIndexToRaw(double dIndex) const override {
        return (dIndex + indexOffset_) * model_.rawPerIndex + model_.rawAtIndexZero;
    }
    // Undoes DIndexToRaw in reverse order: the offset is in index units, so it is added before the
    // scaling there and subtracted after the division here. With offset 3, raw 26 gives (26 - 10)
    // / 2 - 3 = 5.
    double RawToDIndex(double raw) const override {
        return (raw - model_.rawAtIndexZero) / model_.rawPerIndex - indexOffset_;
    }
    double MassToDIndex(double mass) const override { return RawToDIndex(MassToRaw(mass)); }
    double DIndexToMass(double dIndex) const override { return RawToMass(DIndexToRaw(dIndex)); }
    std::int32_t MassToIndex(double mass) const override {
        // How a fractional index becomes an integer is left to toIntegerIndex, here and in
        // RawToIndex, so both follow the same rule.
        return Transformation::toIntegerIndex(MassToDIndex(mass));
    }
    std::int32_t RawToIndex(double raw) const override {
        return Transformation::toIntegerIndex(RawToDIndex(raw));
    }
    double IndexToMass(std::int32_t index) const override {
        return DIndexToMass(static_cast<double>(index));
    }
    double IndexToRaw(std::int32_t index) const override {
        return DIndexToRaw(static_cast<double>(index));
    }

    void MassToRaw(std::vector<double>& v) const override { inPlace(v, &AffineCore::massToRaw); }
    void MassToRaw(const std::vector<double>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::massToRaw);
    }
    void RawToMass(std::vector<double>& v) const override { inPlace(v, &AffineCore::rawToMass); }
    void RawToMass(const std::vector<double>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::rawToMass);
    }
    void MassToIndex(const std::vector<double>& in, std::vector<std::int32_t>& out) const override {
        map(in, out, &AffineCore::massToIndex);
    }
    void MassToDIndex(std::vector<double>& v) const override {
        inPlace(v, &AffineCore::massToDIndex);
    }
    void MassToDIndex(const std::vector<double>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::massToDIndex);
    }
    void DIndexToMass(std::vector<double>& v) const override {
        inPlace(v, &AffineCore::dIndexToMass);
    }
    void DIndexToMass(const std::vector<double>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::dIndexToMass);
    }
    // Both ends are included: 3 to 5 gives three masses, and first > last gives an empty result.
    void IndexRangeToMass(std::int32_t first, std::int32_t last,
                          std::vector<double>& out) const override {
        out.clear();
        // The counter has 64 bits because last may be the largest 32-bit value; a 32-bit counter
        // would overflow on the final increment instead of passing last.
        for (std::int64_t i = first; i <= last; ++i) {
            out.push_back(IndexToMass(static_cast<std::int32_t>(i)));
        }
    }
    void IndexToMass(const std::vector<std::int32_t>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::indexToMass);
    }
    // Multiplies by the constant slope of the linear form, so the position argument is not needed.
    // With the defaults a width of 4 indices is 4 * 2 * 0.5 = 4 in mass, and MassWidthToIndexWidth
    // divides by the same product.
    double IndexWidthToMassWidth(double, double indexWidth) const override {
        return indexWidth * model_.rawPerIndex * model_.massPerRaw;
    }
    double MassWidthToIndexWidth(double, double massWidth) const override {
        return massWidth / (model_.rawPerIndex * model_.massPerRaw);
    }
    void IndexToRaw(const std::vector<std::int32_t>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::indexToRaw);
    }
    void DIndexToRaw(std::vector<double>& v) const override {
        inPlace(v, &AffineCore::dIndexToRaw);
    }
    void DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::dIndexToRaw);
    }
    void RawToIndex(const std::vector<double>& in, std::vector<std::int32_t>& out) const override {
        map(in, out, &AffineCore::rawToIndex);
    }
    void RawToDIndex(std::vector<double>& v) const override {
        inPlace(v, &AffineCore::rawToDIndex);
    }
    void RawToDIndex(const std::vector<double>& in, std::vector<double>& out) const override {
        map(in, out, &AffineCore::rawToDIndex);
    }
    // A fixed window of one mass unit on either side, whatever the model: m0 = 500 gives 499 to
    // 501.
    MassRange monotonicMassRange(double m0) const override { return {m0 - 1.0, m0 + 1.0}; }
    std::string ToString() const override { return "\tAffineCore[ ] \n"; }

  private:
    // Non-virtual one-value forms, so that the vector forms stay those of this model.
    double massToRaw(double m) const { return AffineCore::MassToRaw(m); }
    // The qualified call switches off virtual dispatch for that one call; calls made inside it,
    // such as RawToDIndex within MassToDIndex, are still virtual. The separate names also give map
    // and inPlace a single function to point at, where the public names are overloaded.
    double rawToMass(double r) const { return AffineCore::RawToMass(r); }
    double massToDIndex(double m) const { return AffineCore::MassToDIndex(m); }
    double dIndexToMass(double d) const { return AffineCore::DIndexToMass(d); }
    double dIndexToRaw(double d) const { return AffineCore::DIndexToRaw(d); }
    double rawToDIndex(double r) const { return AffineCore::RawToDIndex(r); }
    std::int32_t massToIndex(double m) const { return AffineCore::MassToIndex(m); }
    std::int32_t rawToIndex(double r) const { return AffineCore::RawToIndex(r); }
    double indexToMass(std::int32_t i) const { return AffineCore::IndexToMass(i); }
    double indexToRaw(std::int32_t i) const { return AffineCore::IndexToRaw(i); }

    template <class In, class Out>
    void map(const std::vector<In>& in, std::vector<Out>& out,
             Out (AffineCore::*convert)(In) const) const {
        // Collects into a local vector and swaps at the end, so in and out may be the same vector,
        // and a conversion that raises an error leaves out as it was. Earlier contents of out are
        // replaced, not extended.
        std::vector<Out> result;
        for (In value : in) {
            result.push_back((this->*convert)(value));
        }
        out.swap(result);
    }
    // Overwrites element by element. If a conversion raises an error halfway, the values before it
    // are already converted and the rest are not, in contrast to map.
    void inPlace(std::vector<double>& values, double (AffineCore::*convert)(double) const) const {
        for (double& value : values) {
            value = (this->*convert)(value);
        }
    }

    AffineModel model_;
    // The three pointers stay null until a setter is given an object. They are private clones,
    // which the copy constructor and the getters keep up.
    ICalibrationConstantsFunctionalPtr functional_;
    ICalibrationConstantsPhysicalPtr physical_;
    IMeasurementModeInfoPtr mode_;
    // In index units, added to the index before scaling.
    double indexOffset_ = 0.0;
    int calibMode_ = 0;
    int calibrationType_ = 1;
};

// Serves both as the serialisation prefix and as the start of the data text, so the two cannot
// drift apart.
inline constexpr const char* kAffineTag = "V9.9CAffineCalibrationConstants";
inline constexpr std::uint16_t kAffineBlobType = 77;
inline const std::vector<unsigned char> kAffineBlob = {0xA1, 0xA2, 0xA3};

// The affine model as a complete calibration class: its data text is the tag, a blank and
// "data ", its block three marker bytes.
class AffineTransformator : public AffineCore,
                            public virtual ICalibrationSerializationTransformators {
  public:
    using AffineCore::AffineCore;

    // The implicit copy constructor used here runs the one of AffineCore, so the clone has its own
    // constants.
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<AffineTransformator>(*this);
    }
    void SerializeToBlob(std::vector<unsigned char>& blob) const override {
        // Appends and leaves earlier bytes in place, which lets a caller put several blocks into
        // one vector.
        blob.insert(blob.end(), kAffineBlob.begin(), kAffineBlob.end());
    }
    std::uint16_t GetBlobType() const override { return kAffineBlobType; }
    void SerializeToString(std::string& text) const override {
        Transformation::SerializeTransformatorTemplate(*this, text);
    }
    std::string GetSerializationPraefix() const override { return kAffineTag; }
    void SerializeDataToString(std::string& text) const override {
        text += std::string(kAffineTag) + " data ";
    }
};

// The affine model without the serialisation interface.
class BareAffineTransformator : public AffineCore {
  public:
    using AffineCore::AffineCore;
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<BareAffineTransformator>(*this);
    }
};

// An FTMS calibration as far as the legacy block reads it.
class FakeFtmsTransformator : public AffineTransformator,
                              public virtual ICalibrationTransformatorFTMS {
  public:
    // Takes no affine model: the base starts with the default one and without constants, so a test
    // that needs others sets them afterwards.
    explicit FakeFtmsTransformator(int ftmsRawMode) : ftmsRawMode_(ftmsRawMode) {}
    // Needed although the base class has a Clone(): the inherited one would build a plain
    // AffineTransformator and lose the FTMS raw mode and interface.
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<FakeFtmsTransformator>(*this);
    }
    int GetFtmsRawMode() const override { return ftmsRawMode_; }
    void SetFtmsRawMode(const int& ftmsRawMode) override { ftmsRawMode_ = ftmsRawMode; }

  private:
    int ftmsRawMode_;
};

// A QPX decorator without correction: it carries a polynomial and a use flag, converts as the
// wrapped calibration, and appends the QPX block after the wrapped calibration's block.
class FakeQPXDecorator : public Transformation::ForwardingDecorator,
                         public virtual ICalibrationTransformatorQPX {
  public:
    // The wrapped calibration is cloned, so later changes to the caller's object do not reach the
    // decorator, and an empty pointer raises the error of clone. The polynomial is not cloned:
    // decorator and caller share it.
    FakeQPXDecorator(ICalibrationTransformatorPtr decorated,
                     ICalibrationPolynomialQPXPtr polynomial, bool useQpx)
        : ForwardingDecorator(clone(decorated)),
          polynomial_(std::move(polynomial)),
          useQpx_(useQpx) {}
    // Copies share the polynomial object. Editing it through one copy shows in the other, whereas
    // SetPolynomial on one copy only redirects that copy's pointer.
    FakeQPXDecorator(const FakeQPXDecorator& other)
        : ForwardingDecorator(other), polynomial_(other.polynomial_), useQpx_(other.useQpx_) {}

    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<FakeQPXDecorator>(*this);
    }
    // Every calibration offering the QPX interface counts as equal; polynomial, use flag and
    // wrapped calibration are not compared. An empty pointer casts to null and gives false.
    bool IsEqual(ICalibrationTransformatorPtr other) const override {
        return boost::dynamic_pointer_cast<ICalibrationTransformatorQPX>(other) != nullptr;
    }
    std::string ToString() const override { return "FakeQPX[ ]\n"; }
    void SerializeToBlob(std::vector<unsigned char>& blob) const override {
        // This call has to come first, because each step appends and the QPX block belongs behind
        // the wrapped one. The second step is given the decorator itself.
        ForwardingDecorator::SerializeToBlob(blob);
        SerializeQPXPolynomialToBlob(*this, blob);
    }

    // Hands out the stored pointer, not a clone as the getters of AffineCore do.
    ICalibrationPolynomialQPXPtr GetPolynomial() const override { return polynomial_; }
    void SetPolynomial(const ICalibrationPolynomialQPXPtr& polynomial) override {
        polynomial_ = polynomial;
    }
    bool GetUseQPX() const override { return useQpx_; }
    void SetUseQPX(const bool& useQpx) override { useQpx_ = useQpx; }
    // The search width is fixed; SetSearchWidth accepts a value and drops it.
    double GetSearchWidth() const override { return 1.0; }
    void SetSearchWidth(const double&) override {}
    // Precise mass and mass are the same number here, in the vector forms too, whatever the
    // polynomial and the use flag say.
    double PreciseMassToMassImpl(double preciseMass) const override { return preciseMass; }
    double MassToPreciseMassImpl(double mass) const override { return mass; }
    void PreciseMassesToMasses(const std::vector<double>& in,
                               std::vector<double>& out) const override {
        out = in;
    }
    void MassesToPreciseMasses(const std::vector<double>& in,
                               std::vector<double>& out) const override {
        out = in;
    }

  private:
    ICalibrationPolynomialQPXPtr polynomial_;
    bool useQpx_;
};

// The object behind the returned pointer is an AffineTransformator, so a dynamic cast to the
// serialisation interface succeeds.
inline ICalibrationTransformatorPtr makeAffine(AffineModel model = {}) {
    return boost::make_shared<AffineTransformator>(model);
}

}  // namespace qorv::calibration::test
