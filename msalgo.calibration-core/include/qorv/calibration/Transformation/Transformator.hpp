#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/Transformation/ConversionFormulas.hpp"

namespace qorv::calibration::Transformation {

// The part of an m/z calibration that all template-based models share: the constants (own
// clones), the index offset, raw <-> index through RawIndexPolicy, mass <-> raw through
// RawMassPolicy, the vector forms, equality and the copy path. The model class derives from it
// (and from TransformatorFunctionalDegree) and adds Clone, ToString, the mass ranges it knows
// and the serialisation slots.
//
// Policy contracts:
//   RawMassPolicy:  UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr),
//                   double MassToRaw(double) const, double RawToMass(double) const;
//   RawIndexPolicy: UpdatePhysicalConstants(ICalibrationConstantsPhysicalPtr),
//                   double DIndexToRaw(double, double offset) const,
//                   double RawToDIndex(double, double offset) const;
//   ConstantsSettingPolicy: OnConstantsSet(functional, physical) const.
// The policies hold every coefficient derived from the constants, computed when constants are
// set, so a one-value conversion is a few inlined floating-point operations.
//
// The definitions are in TransformatorImpl.hpp; each model's source instantiates its template.
template <class Model, class RawMassPolicy, class RawIndexPolicy, class ConstantsSettingPolicy>
class Transformator : public virtual ICalibrationTransformator,
                      public virtual ICalibrationSerializationTransformators {
  public:
    Transformator& operator=(const Transformator&) = delete;
    ~Transformator() override = default;

    int GetCalibrationType() const override;
    double GetIndexOffset() const override { return formulas_.indexOffset; }
    ICalibrationConstantsFunctionalPtr GetFunctionalConstants() const override;
    void SetFunctionalConstants(const ICalibrationConstantsFunctionalPtr& functional) override;
    ICalibrationConstantsPhysicalPtr GetPhysicalConstants() const override;
    void SetPhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) override;
    IMeasurementModeInfoPtr GetMeasurementModeInfo() const override;
    void SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) override;
    int GetCalibMode() const override;
    void SetCalibMode(const int& calibMode) override;
    bool IsEqual(ICalibrationTransformatorPtr other) const override;
    void SetIndexOffset(double indexOffset) override { formulas_.indexOffset = indexOffset; }
    void AssimilateIndexOffset() override;
    void AdaptRawOffset(double first, double second) override;

    void MassToRaw(std::vector<double>& values) const override;
    void MassToRaw(const std::vector<double>& masses, std::vector<double>& raws) const override;
    double MassToRaw(double mass) const override { return massToRaw(mass); }
    void RawToMass(std::vector<double>& values) const override;
    void RawToMass(const std::vector<double>& raws, std::vector<double>& masses) const override;
    double RawToMass(double raw) const override { return rawToMass(raw); }
    void MassToIndex(const std::vector<double>& masses,
                     std::vector<std::int32_t>& indices) const override;
    std::int32_t MassToIndex(double mass) const override { return massToIndex(mass); }
    void MassToDIndex(std::vector<double>& values) const override;
    void MassToDIndex(const std::vector<double>& masses,
                      std::vector<double>& dIndices) const override;
    double MassToDIndex(double mass) const override { return massToDIndex(mass); }
    void DIndexToMass(std::vector<double>& values) const override;
    void DIndexToMass(const std::vector<double>& dIndices,
                      std::vector<double>& masses) const override;
    double DIndexToMass(double dIndex) const override { return dIndexToMass(dIndex); }
    void IndexRangeToMass(std::int32_t first, std::int32_t last,
                          std::vector<double>& masses) const override;
    void IndexToMass(const std::vector<std::int32_t>& indices,
                     std::vector<double>& masses) const override;
    double IndexToMass(std::int32_t index) const override { return indexToMass(index); }
    double IndexWidthToMassWidth(double mass, double indexWidth) const override;
    double MassWidthToIndexWidth(double mass, double massWidth) const override;
    void IndexToRaw(const std::vector<std::int32_t>& indices,
                    std::vector<double>& raws) const override;
    double IndexToRaw(std::int32_t index) const override { return indexToRaw(index); }
    void DIndexToRaw(std::vector<double>& values) const override;
    void DIndexToRaw(const std::vector<double>& dIndices, std::vector<double>& raws) const override;
    double DIndexToRaw(double dIndex) const override { return dIndexToRaw(dIndex); }
    void RawToIndex(const std::vector<double>& raws,
                    std::vector<std::int32_t>& indices) const override;
    std::int32_t RawToIndex(double raw) const override { return rawToIndex(raw); }
    void RawToDIndex(std::vector<double>& values) const override;
    void RawToDIndex(const std::vector<double>& raws, std::vector<double>& dIndices) const override;
    double RawToDIndex(double raw) const override { return rawToDIndex(raw); }

    // The one-value conversions without virtual dispatch.
    double massToRaw(double mass) const { return formulas_.massToRaw(mass); }
    double rawToMass(double raw) const { return formulas_.rawToMass(raw); }
    double dIndexToRaw(double dIndex) const { return formulas_.dIndexToRaw(dIndex); }
    double rawToDIndex(double raw) const { return formulas_.rawToDIndex(raw); }
    double massToDIndex(double mass) const { return formulas_.massToDIndex(mass); }
    double dIndexToMass(double dIndex) const { return formulas_.dIndexToMass(dIndex); }
    double indexToRaw(std::int32_t index) const { return formulas_.indexToRaw(index); }
    double indexToMass(std::int32_t index) const { return formulas_.indexToMass(index); }
    std::int32_t massToIndex(double mass) const { return formulas_.massToIndex(mass); }
    std::int32_t rawToIndex(double raw) const { return formulas_.rawToIndex(raw); }

    // What the batch functors copy into their loops.
    using Formulas = ConversionFormulas<RawMassPolicy, RawIndexPolicy>;
    const Formulas& formulas() const { return formulas_; }

  protected:
    // Sets the functional, then the physical constants (empty pointers leave them unset).
    Transformator(ICalibrationConstantsFunctionalPtr functional,
                  ICalibrationConstantsPhysicalPtr physical);
    // As above, then the measurement-mode information and the index offset.
    Transformator(ICalibrationConstantsFunctionalPtr functional,
                  ICalibrationConstantsPhysicalPtr physical, double indexOffset,
                  IMeasurementModeInfoPtr modeInfo);
    // The copy path: clones of the source's constants and information, through its slots.
    Transformator(const Transformator& other);

    const RawMassPolicy& rawMassPolicy() const { return formulas_.rawMass; }
    const RawIndexPolicy& rawIndexPolicy() const { return formulas_.rawIndex; }

    // The stored objects themselves (no clone), for the model's text forms; may be empty.
    const ICalibrationConstantsFunctionalPtr& storedFunctionalConstants() const {
        return functional_;
    }
    const ICalibrationConstantsPhysicalPtr& storedPhysicalConstants() const { return physical_; }
    const IMeasurementModeInfoPtr& storedMeasurementModeInfo() const { return modeInfo_; }

  private:
    const ICalibrationConstantsFunctional& requireFunctional() const;
    ICalibrationConstantsFunctional& requireFunctional();

    // Declaration order is release order reversed: mode information, physical, functional.
    ICalibrationConstantsFunctionalPtr functional_;
    ICalibrationConstantsPhysicalPtr physical_;
    IMeasurementModeInfoPtr modeInfo_;
    Formulas formulas_;
    ConstantsSettingPolicy constantsSetting_;
};

}  // namespace qorv::calibration::Transformation
