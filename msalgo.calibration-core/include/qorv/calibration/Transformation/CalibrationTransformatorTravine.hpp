#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/Transformation/Transformator.hpp"
#include "qorv/calibration/Transformation/policies/ConstantsSettingNoAction.hpp"
#include "qorv/calibration/Transformation/policies/RILinear.hpp"
#include "qorv/calibration/Transformation/policies/RMInverse.hpp"
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"
#include "qorv/calibration/Transformation/policies/RMQuadratic.hpp"
#include "qorv/calibration/TransformatorFunctionalDegree.hpp"

// The Travine (ion-trap) m/z calibrations. Their polynomial gives the mass of a raw value:
// mass = c0 + c1 raw (linear) or c0 + c1 raw + c2 raw^2 (quadratic), so raw to mass evaluates it
// and mass to raw inverts it (the quadratic one with the cancellation-free root, continued as
// the odd mirror of the polynomial below c0). raw = (index + index offset + begin raw mass) /
// measurements per raw mass. Conversions only read the object; setters must not overlap any
// other call.
namespace qorv::calibration::Transformation {

namespace detail {

// What both Travine classes share: construction, text forms and serialisation.
template <class Model, class RawMassPolicy>
class TravineTransformator
    : public TransformatorFunctionalDegree,
      public Transformator<Model, RawMassPolicy, RILinear, ConstantsSettingNoAction> {
    using Base = Transformator<Model, RawMassPolicy, RILinear, ConstantsSettingNoAction>;

  public:
    std::string ToString() const override;

    // The 40-byte ion-trap block; constants of another model raise std::invalid_argument.
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    std::uint16_t GetBlobType() const override { return kBlobType; }
    void SerializeToString(std::string& text) const override;
    std::string GetSerializationPraefix() const override { return kPraefix; }
    // Tag, functional and physical texts and calib mode, twice; missing constants raise.
    void SerializeDataToString(std::string& text) const override;

    static constexpr std::uint16_t kBlobType = 0x1001;
    static constexpr const char* kPraefix = "V3.0CTravineCalibrationConstants";

  protected:
    TravineTransformator(std::int64_t degree, ICalibrationConstantsFunctionalTravinePtr functional,
                         ICalibrationConstantsPhysicalTravinePtr physical);
    TravineTransformator(const TravineTransformator& other);
};

}  // namespace detail

class CalibrationTransformatorTravineLinear final
    : public detail::TravineTransformator<CalibrationTransformatorTravineLinear,
                                          RMInverse<RMLinear<NoSquareRoot>>> {
  public:
    static constexpr const char* kClassName = "CalibrationTransformatorTravineLinear";

    CalibrationTransformatorTravineLinear(ICalibrationConstantsFunctionalTravinePtr functional,
                                          ICalibrationConstantsPhysicalTravinePtr physical);
    CalibrationTransformatorTravineLinear(const CalibrationTransformatorTravineLinear& other);

    std::unique_ptr<ICloneable> Clone() const override;
};

class CalibrationTransformatorTravineQuadratic final
    : public detail::TravineTransformator<CalibrationTransformatorTravineQuadratic,
                                          RMInverse<RMQuadratic<NoSquareRoot>>> {
  public:
    static constexpr const char* kClassName = "CalibrationTransformatorTravineQuadratic";

    CalibrationTransformatorTravineQuadratic(ICalibrationConstantsFunctionalTravinePtr functional,
                                             ICalibrationConstantsPhysicalTravinePtr physical);
    CalibrationTransformatorTravineQuadratic(const CalibrationTransformatorTravineQuadratic& other);

    std::unique_ptr<ICloneable> Clone() const override;
};

}  // namespace qorv::calibration::Transformation
