#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// Time-of-flight physical constants: time = index * time base + time delay (A0 = time delay,
// A1 = time base). Text form: timeDelay timeBase, each followed by a blank.
class CalibrationConstantsPhysicalTOF : public virtual ICalibrationConstantsPhysicalTOF,
                                        public virtual ICalibrationConstantsPhysicalLinear,
                                        public virtual ICalibrationSerializationConstants,
                                        public virtual ICalibrationDeserializationConstants {
  public:
    // Time delay first, although the time base is the first field.
    CalibrationConstantsPhysicalTOF(double timeDelay, double timeBase);
    CalibrationConstantsPhysicalTOF(const CalibrationConstantsPhysicalTOF&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    bool IsEqual(const ICalibrationConstantsPhysicalPtr& other) const override;
    // Moves the time delay onto the time-base grid next to `raw` (tolerance 1e-8); the second
    // value is ignored. A time base of 0 or non-finite values leave the delay unchanged.
    void AdaptRawOffset(double raw, double second) override;
    // time delay += offset * time base
    void AssimilateIndexOffset(double offset) override;
    std::string ToString() const override;

    double GetTimeDelay() const override { return timeDelay_; }
    void SetTimeDelay(const double& timeDelay) override { timeDelay_ = timeDelay; }
    double GetTimeBase() const override { return timeBase_; }
    void SetTimeBase(const double& timeBase) override { timeBase_ = timeBase; }

    double GetA0() const override { return timeDelay_; }
    double GetA1() const override { return timeBase_; }

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    double timeBase_;
    double timeDelay_;
};

}  // namespace qorv::calibration::Constants
