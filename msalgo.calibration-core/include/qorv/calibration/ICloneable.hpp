#pragma once

#include <memory>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration {

// Root of every calibration object. Every calibration interface inherits it as a virtual base, so
// an object holds it once and any of its interfaces converts to any other by dynamic cast.
// Clone only reads the object; it raises only what allocating the copy raises.
class ICloneable {
  public:
    virtual ~ICloneable() = default;

    // A deep copy of the whole object; the caller owns it alone.
    virtual std::unique_ptr<ICloneable> Clone() const = 0;
};

}  // namespace qorv::calibration
