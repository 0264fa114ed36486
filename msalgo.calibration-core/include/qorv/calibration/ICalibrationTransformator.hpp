#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// An m/z calibration of one spectrum type: converts among raw values of the mass analyser,
// integer indices, fractional indices (DIndex) and masses, one value or whole vectors at a time.
//
// Call order: the object is complete once its constants are set (the constructors do it). The
// setters (SetFunctionalConstants, SetPhysicalConstants, SetMeasurementModeInfo, SetCalibMode,
// SetIndexOffset, AssimilateIndexOffset, AdaptRawOffset) must not overlap any other call on the
// same object; every const operation may run on any number of threads at once (the vector forms
// themselves convert on OpenMP worker threads).
//
// Errors: a value that cannot be converted raises the model's own error on the one-value forms;
// a vector form raises it unchanged when it converts serially and std::runtime_error
// "Transformation failed, most likely due to bad calibration constants." when it converted in
// parallel (from 100 values, or 8 indices of a range, outside an OpenMP parallel region).
//
// In-place vector forms overwrite their vector; the in-to-out forms size the output to the
// input and fill it, and also work when both name the same vector.
class ICalibrationTransformator : public virtual ICloneable,
                                  public boost::enable_shared_from_this<ICalibrationTransformator> {
  public:
    using MassRange = std::pair<double, double>;

    virtual int GetCalibrationType() const = 0;
    virtual double GetIndexOffset() const = 0;
    // Clones; empty pointers when not set.
    virtual ICalibrationConstantsFunctionalPtr GetFunctionalConstants() const = 0;
    // Stores a clone; an empty pointer changes nothing.
    virtual void SetFunctionalConstants(const ICalibrationConstantsFunctionalPtr& functional) = 0;
    virtual ICalibrationConstantsPhysicalPtr GetPhysicalConstants() const = 0;
    // Stores a clone; an empty pointer changes nothing.
    virtual void SetPhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) = 0;
    virtual IMeasurementModeInfoPtr GetMeasurementModeInfo() const = 0;
    // Stores a clone; an empty pointer removes the stored information.
    virtual void SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) = 0;
    virtual int GetCalibMode() const = 0;
    virtual void SetCalibMode(const int& calibMode) = 0;
    // Same model class and equal constants; index offset and measurement mode do not count.
    virtual bool IsEqual(ICalibrationTransformatorPtr other) const = 0;
    virtual void SetIndexOffset(double indexOffset) = 0;
    // Folds the index offset into the constants and sets it to 0.
    virtual void AssimilateIndexOffset() = 0;
    virtual void AdaptRawOffset(double first, double second) = 0;

    virtual void MassToRaw(std::vector<double>& values) const = 0;
    virtual void MassToRaw(const std::vector<double>& masses, std::vector<double>& raws) const = 0;
    virtual double MassToRaw(double mass) const = 0;
    virtual void RawToMass(std::vector<double>& values) const = 0;
    virtual void RawToMass(const std::vector<double>& raws, std::vector<double>& masses) const = 0;
    virtual double RawToMass(double raw) const = 0;
    virtual void MassToIndex(const std::vector<double>& masses,
                             std::vector<std::int32_t>& indices) const = 0;
    virtual std::int32_t MassToIndex(double mass) const = 0;
    virtual void MassToDIndex(std::vector<double>& values) const = 0;
    virtual void MassToDIndex(const std::vector<double>& masses,
                              std::vector<double>& dIndices) const = 0;
    virtual double MassToDIndex(double mass) const = 0;
    virtual void DIndexToMass(std::vector<double>& values) const = 0;
    virtual void DIndexToMass(const std::vector<double>& dIndices,
                              std::vector<double>& masses) const = 0;
    virtual double DIndexToMass(double dIndex) const = 0;
    // Masses of the indices first..last inclusive; last < first raises std::invalid_argument.
    virtual void IndexRangeToMass(std::int32_t first, std::int32_t last,
                                  std::vector<double>& masses) const = 0;
    virtual void IndexToMass(const std::vector<std::int32_t>& indices,
                             std::vector<double>& masses) const = 0;
    virtual double IndexToMass(std::int32_t index) const = 0;
    // Mass width of an index window centred on the mass (and the reverse).
    virtual double IndexWidthToMassWidth(double mass, double indexWidth) const = 0;
    virtual double MassWidthToIndexWidth(double mass, double massWidth) const = 0;
    virtual void IndexToRaw(const std::vector<std::int32_t>& indices,
                            std::vector<double>& raws) const = 0;
    virtual double IndexToRaw(std::int32_t index) const = 0;
    virtual void DIndexToRaw(std::vector<double>& values) const = 0;
    virtual void DIndexToRaw(const std::vector<double>& dIndices,
                             std::vector<double>& raws) const = 0;
    virtual double DIndexToRaw(double dIndex) const = 0;
    virtual void RawToIndex(const std::vector<double>& raws,
                            std::vector<std::int32_t>& indices) const = 0;
    virtual std::int32_t RawToIndex(double raw) const = 0;
    virtual void RawToDIndex(std::vector<double>& values) const = 0;
    virtual void RawToDIndex(const std::vector<double>& raws,
                             std::vector<double>& dIndices) const = 0;
    virtual double RawToDIndex(double raw) const = 0;

    // The mass interval around m0 on which mass to raw is strictly monotonic. The default
    // raises std::runtime_error: the model knows no such range.
    virtual MassRange monotonicMassRange(double m0) const;
    // The mass interval in which the calibration may be used; the default raises as above.
    virtual MassRange usableMassRange(double massInside, double second) const;

    // Multi-line text form.
    virtual std::string ToString() const = 0;
};

using ICalibrationTransformatorConstPtr = boost::shared_ptr<const ICalibrationTransformator>;

}  // namespace qorv::calibration
