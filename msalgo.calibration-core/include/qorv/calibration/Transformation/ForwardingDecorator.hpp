#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorDecorator.hpp"
#include "qorv/calibration/Transformation/ForwardingTransformator.hpp"

namespace qorv::calibration::Transformation {

// Base of the decorators: every operation goes to the wrapped calibration unchanged (see
// ForwardingTransformator, which also keeps the width rules), monotonicMassRange too, except
//   - usableMassRange, left at the interface default;
//   - SerializeToString, the calibrator record of this object, and SerializeDataToString, the
//     wrapped calibration's whole record.
// A decorator overrides what it changes and adds Clone, IsEqual and ToString.
//
// The wrapped calibration is never empty: construction and SetDecoratedTransformator refuse an
// empty pointer (std::invalid_argument). The serialisation slots need the wrapped calibration to
// offer ICalibrationSerializationTransformators and raise std::invalid_argument otherwise.
class ForwardingDecorator : public ForwardingTransformator,
                            public virtual ICalibrationTransformatorDecorator,
                            public virtual ICalibrationSerializationTransformators {
  public:
    ForwardingDecorator& operator=(const ForwardingDecorator&) = delete;
    ~ForwardingDecorator() override = default;

    const ICalibrationTransformator* GetDecoratedTransformator() const override {
        return &wrapped();
    }
    ICalibrationTransformator* GetDecoratedTransformator() override { return &wrapped(); }
    void SetDecoratedTransformator(const ICalibrationTransformatorPtr& decorated) override;
    int GetBaseCalibMode() const override;
    void SetBaseCalibMode(int calibMode) override;

    MassRange monotonicMassRange(double m0) const override;

    void SerializeToBlob(std::vector<unsigned char>& blob) const override;
    std::uint16_t GetBlobType() const override;
    void SerializeToString(std::string& text) const override;
    std::string GetSerializationPraefix() const override;
    void SerializeDataToString(std::string& text) const override;

  protected:
    // Takes `decorated` itself; the decorators pass their own clone.
    explicit ForwardingDecorator(ICalibrationTransformatorPtr decorated);
    // Wraps a clone of the source's wrapped calibration.
    ForwardingDecorator(const ForwardingDecorator& other);

    const ICalibrationTransformator& decorated() const { return wrapped(); }
    ICalibrationTransformator& decorated() { return wrapped(); }
    // Whether `other` is a decorator whose wrapped calibration this one's wrapped calibration
    // calls equal (its IsEqual): the first half of a decorator's IsEqual.
    bool wrapsEqualCalibration(const ICalibrationTransformatorPtr& other) const;
    // The wrapped calibration's serialisation slots.
    const ICalibrationSerializationTransformators& decoratedSerialization() const;
};

}  // namespace qorv::calibration::Transformation
