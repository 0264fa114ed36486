#pragma once

#include <cstdint>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"

namespace qorv::calibration::Transformation {

// Base of the calibrations built on top of another one (the decorators, the VOLB model): every
// constants, offset and conversion operation goes to the wrapped calibration unchanged, except
// the two width conversions, which apply the window rules through this object's own conversions
// (so a class that changes a conversion changes its widths with it). The derived class overrides
// what it changes and adds Clone, IsEqual and ToString; the mass ranges stay the interface's.
//
// The wrapped calibration is never empty: construction and setWrapped refuse an empty pointer
// (std::invalid_argument, located, traced).
class ForwardingTransformator : public virtual ICalibrationTransformator {
  public:
    ForwardingTransformator& operator=(const ForwardingTransformator&) = delete;
    ~ForwardingTransformator() override = default;

    int GetCalibrationType() const override { return wrapped_->GetCalibrationType(); }
    double GetIndexOffset() const override { return wrapped_->GetIndexOffset(); }
    ICalibrationConstantsFunctionalPtr GetFunctionalConstants() const override;
    void SetFunctionalConstants(const ICalibrationConstantsFunctionalPtr& functional) override;
    ICalibrationConstantsPhysicalPtr GetPhysicalConstants() const override;
    void SetPhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) override;
    IMeasurementModeInfoPtr GetMeasurementModeInfo() const override;
    void SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) override;
    int GetCalibMode() const override { return wrapped_->GetCalibMode(); }
    void SetCalibMode(const int& calibMode) override { wrapped_->SetCalibMode(calibMode); }
    void SetIndexOffset(double indexOffset) override { wrapped_->SetIndexOffset(indexOffset); }
    void AssimilateIndexOffset() override { wrapped_->AssimilateIndexOffset(); }
    void AdaptRawOffset(double first, double second) override {
        wrapped_->AdaptRawOffset(first, second);
    }

    void MassToRaw(std::vector<double>& values) const override;
    void MassToRaw(const std::vector<double>& masses, std::vector<double>& raws) const override;
    double MassToRaw(double mass) const override { return wrapped_->MassToRaw(mass); }
    void RawToMass(std::vector<double>& values) const override;
    void RawToMass(const std::vector<double>& raws, std::vector<double>& masses) const override;
    double RawToMass(double raw) const override { return wrapped_->RawToMass(raw); }
    void MassToIndex(const std::vector<double>& masses,
                     std::vector<std::int32_t>& indices) const override;
    std::int32_t MassToIndex(double mass) const override { return wrapped_->MassToIndex(mass); }
    void MassToDIndex(std::vector<double>& values) const override;
    void MassToDIndex(const std::vector<double>& masses,
                      std::vector<double>& dIndices) const override;
    double MassToDIndex(double mass) const override { return wrapped_->MassToDIndex(mass); }
    void DIndexToMass(std::vector<double>& values) const override;
    void DIndexToMass(const std::vector<double>& dIndices,
                      std::vector<double>& masses) const override;
    double DIndexToMass(double dIndex) const override { return wrapped_->DIndexToMass(dIndex); }
    void IndexRangeToMass(std::int32_t first, std::int32_t last,
                          std::vector<double>& masses) const override;
    void IndexToMass(const std::vector<std::int32_t>& indices,
                     std::vector<double>& masses) const override;
    double IndexToMass(std::int32_t index) const override { return wrapped_->IndexToMass(index); }
    double IndexWidthToMassWidth(double mass, double indexWidth) const override;
    double MassWidthToIndexWidth(double mass, double massWidth) const override;
    void IndexToRaw(const std::vector<std::int32_t>& indices,
                    std::vector<double>& raws) const override;
    double IndexToRaw(std::int32_t index) const override { return wrapped_->IndexToRaw(index); }
    void DIndexToRaw(std::vector<double>& values) const override;
    void DIndexToRaw(const std::vector<double>& dIndices, std::vector<double>& raws) const override;
    double DIndexToRaw(double dIndex) const override { return wrapped_->DIndexToRaw(dIndex); }
    void RawToIndex(const std::vector<double>& raws,
                    std::vector<std::int32_t>& indices) const override;
    std::int32_t RawToIndex(double raw) const override { return wrapped_->RawToIndex(raw); }
    void RawToDIndex(std::vector<double>& values) const override;
    void RawToDIndex(const std::vector<double>& raws, std::vector<double>& dIndices) const override;
    double RawToDIndex(double raw) const override { return wrapped_->RawToDIndex(raw); }

  protected:
    // Takes `wrapped` itself; the derived classes pass their own clone where they own it.
    explicit ForwardingTransformator(ICalibrationTransformatorPtr wrapped);
    // Wraps a clone of the source's wrapped calibration.
    ForwardingTransformator(const ForwardingTransformator& other);

    const ICalibrationTransformator& wrapped() const { return *wrapped_; }
    ICalibrationTransformator& wrapped() { return *wrapped_; }
    const ICalibrationTransformatorPtr& wrappedPointer() const { return wrapped_; }
    void setWrapped(const ICalibrationTransformatorPtr& wrapped);

  private:
    ICalibrationTransformatorPtr wrapped_;
};

}  // namespace qorv::calibration::Transformation
