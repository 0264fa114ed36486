#pragma once

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Transformation/ForwardingDecorator.hpp"
#include "qorv/calibration/Transformation/IntegerIndex.hpp"

namespace qorv::calibration::Transformation::detail {

// An index bound as an int: truncated toward zero, saturating at the 32-bit limits; a NaN bound
// gives `forNaN`, so that it bounds nothing, as a NaN bound does for fractional indices.
constexpr std::int32_t truncateIndexBound(double bound, std::int32_t forNaN) noexcept {
    return bound != bound ? forNaN : truncateToInt32(bound);
}

// What the raw and the index bounds checker share: the two bounds, the clamp, equality and the
// text form. BoundsInterface is the checker's own interface (raw or index).
template <class BoundsInterface>
class BoundsCheckingDecorator : public ForwardingDecorator, public virtual BoundsInterface {
  public:
    double GetLowerBound() const override { return lower_; }
    void SetLowerBound(const double& lower) override { lower_ = lower; }
    double GetUpperBound() const override { return upper_; }
    void SetUpperBound(const double& upper) override { upper_ = upper; }

    // Same kind of checker, equal wrapped calibrations and exactly equal bounds.
    bool IsEqual(ICalibrationTransformatorPtr other) const override {
        const auto checker = boost::dynamic_pointer_cast<BoundsInterface>(other);
        if (!checker || checker->GetLowerBound() != lower_ || checker->GetUpperBound() != upper_) {
            return false;
        }
        ICalibrationTransformator* otherDecorated = checker->GetDecoratedTransformator();
        return otherDecorated != nullptr &&
               decorated().IsEqual(ICalibrationTransformatorPtr(other, otherDecorated));
    }

    std::string ToString() const override {
        std::ostringstream text;
        text << className() << "[ " << GetSerializationPraefix() << '\n'
             << decorated().ToString() << boundsLabel() << " bounds: [" << lower_ << "," << upper_
             << "]\n"
             << "] \n";
        return text.str();
    }

  protected:
    BoundsCheckingDecorator(ICalibrationTransformatorPtr decorated, double lower, double upper)
        : ForwardingDecorator(std::move(decorated)), lower_(lower), upper_(upper) {}
    BoundsCheckingDecorator(const BoundsCheckingDecorator& other)
        : ForwardingDecorator(other), lower_(other.lower_), upper_(other.upper_) {}

    // lower when lower > x, then upper when the value so far is > upper; NaN passes.
    double clamp(double x) const {
        if (lower_ > x) {
            x = lower_;
        }
        if (x > upper_) {
            x = upper_;
        }
        return x;
    }

    virtual const char* className() const = 0;
    virtual const char* boundsLabel() const = 0;

  private:
    double lower_;
    double upper_;
};

}  // namespace qorv::calibration::Transformation::detail
