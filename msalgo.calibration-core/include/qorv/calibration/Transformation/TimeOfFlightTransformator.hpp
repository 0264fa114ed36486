#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/Transformation/Transformator.hpp"
#include "qorv/calibration/Transformation/policies/ConstantsSettingNoAction.hpp"
#include "qorv/calibration/Transformation/policies/RILinear.hpp"
#include "qorv/calibration/TransformatorFunctionalDegree.hpp"

namespace qorv::calibration::Transformation {

namespace detail {

// Block types by temperature compensation of the functional constants and stored
// measurement-mode information.
struct BlobTypes {
    std::uint16_t plain;
    std::uint16_t temperatureAndMode;
    std::uint16_t temperatureOnly;
    std::uint16_t modeOnly;
};

// The constants families of the time-of-flight models, TOF1 or TOF2 functional constants with
// time-of-flight physical constants: the text tag, the block types and the block writer.
struct TOF1Family {
    using Functional = ICalibrationConstantsFunctionalTOF1;
    using FunctionalPtr = ICalibrationConstantsFunctionalTOF1Ptr;
    static constexpr const char* kTag = "V3.0CTOFCalibrationConstants";
    static constexpr BlobTypes kBlobTypes{1, 2, 3, 4};
    static void writeBlob(const ICalibrationTransformator& transformator,
                          std::vector<unsigned char>& blob);
};

struct TOF2Family {
    using Functional = ICalibrationConstantsFunctionalTOF2;
    using FunctionalPtr = ICalibrationConstantsFunctionalTOF2Ptr;
    static constexpr const char* kTag = "V1.0CTOF2CalibrationConstants";
    static constexpr BlobTypes kBlobTypes{9, 12, 10, 11};
    static void writeBlob(const ICalibrationTransformator& transformator,
                          std::vector<unsigned char>& blob);
};

}  // namespace detail

// What every time-of-flight model adds to the template: construction from its family's
// constants, cloning, the text form, the usable range and the serialisation slots. Self names
// the model (Self::kTextName) and gives its monotonic mass range.
template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
class TimeOfFlightTransformator
    : public TransformatorFunctionalDegree,
      public Transformator<Self, RawMassPolicy, RILinear, ConstantsSettingNoAction> {
    using Base = Transformator<Self, RawMassPolicy, RILinear, ConstantsSettingNoAction>;

  public:
    // Clones of both constants; empty pointers leave them unset. Constants without the views
    // the policies read raise std::invalid_argument (located, traced).
    TimeOfFlightTransformator(typename Family::FunctionalPtr functional,
                              ICalibrationConstantsPhysicalTOFPtr physical)
        : TransformatorFunctionalDegree(Degree), Base(std::move(functional), std::move(physical)) {}

    std::unique_ptr<ICloneable> Clone() const override;
    std::string ToString() const override;
    // The model's monotonicMassRange(m0); the second value is not used.
    ICalibrationTransformator::MassRange usableMassRange(double m0, double second) const override;

    // The legacy TOF or TOF2 block (40 to 64, or 56 bytes and more).
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    // TOF1: 1 plain, 2 temperature-compensated with mode information, 3 temperature-compensated,
    // 4 with mode information; TOF2: 9, 12, 10, 11 in the same order.
    std::uint16_t GetBlobType() const override;
    void SerializeToString(std::string& text) const override;
    // "V3.0CTOFCalibrationConstants" or "V1.0CTOF2CalibrationConstants".
    std::string GetSerializationPraefix() const override;
    // Tag, physical and functional constants' texts, all twice, and a blank. Raises
    // std::invalid_argument (located, traced) when constants are missing or lack a text form.
    void SerializeDataToString(std::string& text) const override;

  protected:
    TimeOfFlightTransformator(const TimeOfFlightTransformator& other)
        : TransformatorFunctionalDegree(other), Base(other) {}
};

}  // namespace qorv::calibration::Transformation
