#pragma once

#include <cstdint>
#include <string>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// For which kind of measurement a calibration was made. Each field is one byte; 255 means
// "not set". Polarity 0 positive, 1 negative; acquisition mode 1 linear TOF, 2 reflector TOF;
// scan mode 0 MS, 1 MS high resolution, 2 MS/MS, 3 MS/MS high resolution; MS/MS level 0 for MS.
// Setters store unchecked; nothing raises. No locks.
class IMeasurementModeInfo : public virtual ICloneable {
  public:
    virtual std::uint8_t GetPolarity() const = 0;
    virtual void SetPolarity(const std::uint8_t& polarity) = 0;
    virtual std::uint8_t GetAcquisitionMode() const = 0;
    virtual void SetAcquisitionMode(const std::uint8_t& acquisitionMode) = 0;
    virtual std::uint8_t GetScanMode() const = 0;
    virtual void SetScanMode(const std::uint8_t& scanMode) = 0;
    virtual std::uint8_t GetMSMSLevel() const = 0;
    virtual void SetMSMSLevel(const std::uint8_t& msmsLevel) = 0;
    // True when every field is set (below 255).
    virtual bool IsValid() const = 0;
    // One line ending with a line feed.
    virtual std::string ToString() const = 0;
};

}  // namespace qorv::calibration
