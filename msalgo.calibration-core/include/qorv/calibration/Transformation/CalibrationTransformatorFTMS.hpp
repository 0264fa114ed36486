#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/ICalibrationTransformatorFTMSQuadratic.hpp"
#include "qorv/calibration/Transformation/Transformator.hpp"
#include "qorv/calibration/Transformation/policies/ConstantsSettingAdjustForFTMS.hpp"
#include "qorv/calibration/Transformation/policies/FTMSIndexChecker.hpp"
#include "qorv/calibration/Transformation/policies/IndexCheck.hpp"
#include "qorv/calibration/Transformation/policies/RILinear.hpp"
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"
#include "qorv/calibration/Transformation/policies/RMQuadraticTilt.hpp"
#include "qorv/calibration/Transformation/policies/RMReciprocal.hpp"

// The FTMS (ion cyclotron resonance) m/z calibrations. The raw value is a frequency, modelled in
// x = 1 / mass: raw = C0 + C1 x (FTMS04, calib modes 0 and 4) or raw = C0 + C1 x + C2 x^2
// (FTMS15, modes 1 and 5; inverted on its rising branch continued beyond the vertex). Indices
// are kept inside the spectrum, 0 to size - 1, and the physical constants follow the functional
// constants' calib mode and ftms raw mode. Conversions only read the object; setters must not
// overlap any other call.
namespace qorv::calibration::Transformation {

namespace detail {

using FtmsIndexPolicy = IndexCheck<RILinear, FTMSIndexChecker>;

// What both FTMS classes share: the ftms raw mode, the text form, the block type and tag.
template <class Model, class RawMassPolicy, class FtmsInterface>
class FtmsTransformator
    : public virtual FtmsInterface,
      public Transformator<Model, RawMassPolicy, FtmsIndexPolicy, ConstantsSettingAdjustForFTMS> {
    using Base =
        Transformator<Model, RawMassPolicy, FtmsIndexPolicy, ConstantsSettingAdjustForFTMS>;

  public:
    // Of the stored functional constants; without FTMS functional constants std::logic_error.
    int GetFtmsRawMode() const override;
    // Stored unchecked; the physical constants take it over when constants are next set.
    void SetFtmsRawMode(const int& ftmsRawMode) override;

    std::string ToString() const override;
    // 257, or 258 when the functional constants' FTMS flag is set.
    std::uint16_t GetBlobType() const override;
    void SerializeToString(std::string& text) const override;
    std::string GetSerializationPraefix() const override { return kPraefix; }

    static constexpr const char* kPraefix = "V3.0CICRCalibrationConstants";

  protected:
    FtmsTransformator(ICalibrationConstantsFunctionalPtr functional,
                      ICalibrationConstantsPhysicalPtr physical);
    FtmsTransformator(const FtmsTransformator& other);
};

}  // namespace detail

class CalibrationTransformatorFTMS04 final
    : public detail::FtmsTransformator<CalibrationTransformatorFTMS04,
                                       RMReciprocal<RMLinear<NoSquareRoot>>,
                                       ICalibrationTransformatorFTMS> {
  public:
    static constexpr const char* kClassName = "CalibrationTransformatorFTMS04";
    // The functional constants whose text ToString shows.
    using FunctionalInterface = ICalibrationConstantsFunctionalFTMS04;

    CalibrationTransformatorFTMS04(ICalibrationConstantsFunctionalPtr functional,
                                   ICalibrationConstantsPhysicalPtr physical);
    CalibrationTransformatorFTMS04(const CalibrationTransformatorFTMS04& other);

    std::unique_ptr<ICloneable> Clone() const override;

    // The 56-byte FTMS block; functional constants other than FTMS04 raise std::runtime_error.
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    // Tag, functional and physical texts, twice, then a blank.
    void SerializeDataToString(std::string& text) const override;
};

class CalibrationTransformatorFTMS15 final
    : public detail::FtmsTransformator<CalibrationTransformatorFTMS15,
                                       RMReciprocal<RMQuadraticTilt>,
                                       ICalibrationTransformatorFTMSQuadratic> {
  public:
    static constexpr const char* kClassName = "CalibrationTransformatorFTMS15";
    using FunctionalInterface = ICalibrationConstantsFunctionalFTMS1356;

    CalibrationTransformatorFTMS15(ICalibrationConstantsFunctionalPtr functional,
                                   ICalibrationConstantsPhysicalPtr physical);
    // Also takes the source's quadratic flag.
    CalibrationTransformatorFTMS15(const CalibrationTransformatorFTMS15& other);

    std::unique_ptr<ICloneable> Clone() const override;

    bool GetQuadraticFlag() const override { return quadraticFlag_; }
    void SetQuadraticFlag(const bool& quadraticFlag) override { quadraticFlag_ = quadraticFlag; }

    // The 56-byte FTMS block.
    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    // Tag and nine values (alpha, beta, freq high, mode flag, size, calib mode, ftms raw mode,
    // freq low, freq width) at 18 digits, twice, then a blank; needs FTMS1356 functional and
    // FTMS physical constants (std::invalid_argument otherwise).
    void SerializeDataToString(std::string& text) const override;

  private:
    bool quadraticFlag_ = false;
};

}  // namespace qorv::calibration::Transformation
