#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Transformation/Transformator.hpp"
#include "qorv/calibration/Transformation/policies/ConstantsSettingNoAction.hpp"
#include "qorv/calibration/Transformation/policies/RILinear.hpp"
#include "qorv/calibration/Transformation/policies/RMInverse.hpp"
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"
#include "qorv/calibration/TransformatorFunctionalDegree.hpp"

namespace qorv::calibration::Transformation {

// The linear m/z calibration: raw = (index + index offset) A1 + A0 and mass = raw c1 + c0 (so
// mass to raw is (mass - c0) / c1). No conversion raises: c1 = 0 or A1 = 0 give IEEE infinities
// or NaN. Conversions only read the object; setters must not overlap any other call.
class CalibrationTransformatorLinear final
    : public TransformatorFunctionalDegree,
      public Transformator<CalibrationTransformatorLinear, RMInverse<RMLinear<NoSquareRoot>>,
                           RILinear, ConstantsSettingNoAction> {
  public:
    static constexpr std::uint16_t kBlobType = 0x1002;
    static constexpr const char* kPraefix = "V3.0CLinearCalibrationConstants";

    CalibrationTransformatorLinear(ICalibrationConstantsFunctionalLinearPtr functional,
                                   ICalibrationConstantsPhysicalLinearPtr physical);
    CalibrationTransformatorLinear(const CalibrationTransformatorLinear& other);

    std::unique_ptr<ICloneable> Clone() const override;
    std::string ToString() const override;

    // The 16-byte linear block (c0, c1); other functional constants raise std::invalid_argument.
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    std::uint16_t GetBlobType() const override { return kBlobType; }
    void SerializeToString(std::string& text) const override;
    std::string GetSerializationPraefix() const override { return kPraefix; }
    // Tag, functional text and "-1 " (where other models write physical constants), twice, then
    // a blank; missing functional constants raise.
    void SerializeDataToString(std::string& text) const override;
};

}  // namespace qorv::calibration::Transformation
