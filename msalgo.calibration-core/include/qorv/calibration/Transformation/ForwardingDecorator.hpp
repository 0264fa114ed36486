#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorDecorator.hpp"

namespace qorv::calibration::Transformation {

// Base of the decorators: every operation goes to the wrapped calibration unchanged, except
//   - the two width conversions, which apply the window rules through this object's own
//     conversions (so a decorator that changes a conversion changes its widths with it);
//   - usableMassRange, left at the interface default;
//   - SerializeToString, the calibrator record of this object, and SerializeDataToString, the
//     wrapped calibration's whole record.
// A decorator overrides what it changes and adds Clone, IsEqual and ToString.
//
// The wrapped calibration is never empty: construction and SetDecoratedTransformator refuse an
// empty pointer (std::invalid_argument). The serialisation slots need the wrapped calibration to
// offer ICalibrationSerializationTransformators and raise std::invalid_argument otherwise.
class ForwardingDecorator : public virtual ICalibrationTransformatorDecorator,
                            public virtual ICalibrationTransformator,
                            public virtual ICalibrationSerializationTransformators {
  public:
    ForwardingDecorator& operator=(const ForwardingDecorator&) = delete;
    ~ForwardingDecorator() override = default;

    const ICalibrationTransformator* GetDecoratedTransformator() const override {
        return decorated_.get();
    }
    ICalibrationTransformator* GetDecoratedTransformator() override { return decorated_.get(); }
    void SetDecoratedTransformator(const ICalibrationTransformatorPtr& decorated) override;
    int GetBaseCalibMode() const override;
    void SetBaseCalibMode(int calibMode) override;

    int GetCalibrationType() const override { return decorated_->GetCalibrationType(); }
    double GetIndexOffset() const override { return decorated_->GetIndexOffset(); }
    ICalibrationConstantsFunctionalPtr GetFunctionalConstants() const override;
    void SetFunctionalConstants(const ICalibrationConstantsFunctionalPtr& functional) override;
    ICalibrationConstantsPhysicalPtr GetPhysicalConstants() const override;
    void SetPhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) override;
    IMeasurementModeInfoPtr GetMeasurementModeInfo() const override;
    void SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) override;
    int GetCalibMode() const override { return decorated_->GetCalibMode(); }
    void SetCalibMode(const int& calibMode) override { decorated_->SetCalibMode(calibMode); }
    void SetIndexOffset(double indexOffset) override { decorated_->SetIndexOffset(indexOffset); }
    void AssimilateIndexOffset() override { decorated_->AssimilateIndexOffset(); }
    void AdaptRawOffset(double first, double second) override {
        decorated_->AdaptRawOffset(first, second);
    }

    void MassToRaw(std::vector<double>& values) const override;
    void MassToRaw(const std::vector<double>& masses, std::vector<double>& raws) const override;
    double MassToRaw(double mass) const override { return decorated_->MassToRaw(mass); }
    void RawToMass(std::vector<double>& values) const override;
    void RawToMass(const std::vector<double>& raws, std::vector<double>& masses) const override;
    double RawToMass(double raw) const override { return decorated_->RawToMass(raw); }
    void MassToIndex(const std::vector<double>& masses,
                     std::vector<std::int32_t>& indices) const override;
    std::int32_t MassToIndex(double mass) const override { return decorated_->MassToIndex(mass); }
    void MassToDIndex(std::vector<double>& values) const override;
    void MassToDIndex(const std::vector<double>& masses,
                      std::vector<double>& dIndices) const override;
    double MassToDIndex(double mass) const override { return decorated_->MassToDIndex(mass); }
    void DIndexToMass(std::vector<double>& values) const override;
    void DIndexToMass(const std::vector<double>& dIndices,
                      std::vector<double>& masses) const override;
    double DIndexToMass(double dIndex) const override { return decorated_->DIndexToMass(dIndex); }
    void IndexRangeToMass(std::int32_t first, std::int32_t last,
                          std::vector<double>& masses) const override;
    void IndexToMass(const std::vector<std::int32_t>& indices,
                     std::vector<double>& masses) const override;
    double IndexToMass(std::int32_t index) const override { return decorated_->IndexToMass(index); }
    double IndexWidthToMassWidth(double mass, double indexWidth) const override;
    double MassWidthToIndexWidth(double mass, double massWidth) const override;
    void IndexToRaw(const std::vector<std::int32_t>& indices,
                    std::vector<double>& raws) const override;
    double IndexToRaw(std::int32_t index) const override { return decorated_->IndexToRaw(index); }
    void DIndexToRaw(std::vector<double>& values) const override;
    void DIndexToRaw(const std::vector<double>& dIndices, std::vector<double>& raws) const override;
    double DIndexToRaw(double dIndex) const override { return decorated_->DIndexToRaw(dIndex); }
    void RawToIndex(const std::vector<double>& raws,
                    std::vector<std::int32_t>& indices) const override;
    std::int32_t RawToIndex(double raw) const override { return decorated_->RawToIndex(raw); }
    void RawToDIndex(std::vector<double>& values) const override;
    void RawToDIndex(const std::vector<double>& raws, std::vector<double>& dIndices) const override;
    double RawToDIndex(double raw) const override { return decorated_->RawToDIndex(raw); }
    MassRange monotonicMassRange(double m0) const override;

    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    std::uint16_t GetBlobType() const override;
    void SerializeToString(std::string& text) const override;
    std::string GetSerializationPraefix() const override;
    void SerializeDataToString(std::string& text) const override;

  protected:
    // Takes `decorated` itself; the decorators pass their own clone.
    explicit ForwardingDecorator(ICalibrationTransformatorPtr decorated);
    // Wraps a clone of the source's wrapped calibration.
    ForwardingDecorator(const ForwardingDecorator& other);

    const ICalibrationTransformator& decorated() const { return *decorated_; }
    ICalibrationTransformator& decorated() { return *decorated_; }
    // The wrapped calibration's serialisation slots.
    const ICalibrationSerializationTransformators& decoratedSerialization() const;

  private:
    ICalibrationTransformatorPtr decorated_;
};

}  // namespace qorv::calibration::Transformation
