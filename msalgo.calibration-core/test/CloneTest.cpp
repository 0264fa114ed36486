/*
 * Checks the two ways the free function clone refuses its input, each compared by exception type
 * and exact text through plainErrorText. An empty pointer must raise std::invalid_argument, and an
 * object whose Clone() yields something outside the requested interface must raise
 * std::runtime_error. WrongClone provides the second case by handing out a NotPhysical.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/test/ErrorKinds.hpp"

namespace qorv::calibration {
namespace {

// Physical constants whose Clone is faulty: it returns an object of another interface.
class WrongClone final : public virtual ICalibrationConstantsPhysical {
  public:
    std::unique_ptr<ICloneable> Clone() const override;
    bool IsEqual(const ICalibrationConstantsPhysicalPtr&) const override { return false; }
    void AdaptRawOffset(double, double) override {}
    void AssimilateIndexOffset(double) override {}
    std::string ToString() const override { return {}; }
};

class NotPhysical final : public virtual ICloneable {
  public:
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<NotPhysical>(*this);
    }
};

// Defined after NotPhysical because make_unique needs that class complete, and WrongClone is
// declared before it.
std::unique_ptr<ICloneable> WrongClone::Clone() const {
    return std::make_unique<NotPhysical>();
}

TEST(Clone, EmptyPointerIsInvalidArgument) {
    const ICalibrationConstantsFunctionalPtr empty;
    EXPECT_EQ(qorv::test::plainErrorText<std::invalid_argument>([&] { clone(empty); }),
              "clone(boost::shared_ptr<T>) expects a non-null pointer");
}

TEST(Clone, WrongTypeNamesTheInterface) {
    const auto source = boost::make_shared<WrongClone>();
    // The explicit template argument makes the pointer convert to the interface. Deduced from
    // source, T would be WrongClone, while the expected message names
    // ICalibrationConstantsPhysical.
    EXPECT_EQ(qorv::test::plainErrorText<std::runtime_error>(
                  [&] { clone<ICalibrationConstantsPhysical>(source); }),
              "Clone() did not return an object of type qorv::calibration::"
              "ICalibrationConstantsPhysical; this means there's an error in the object's Clone() "
              "implementation.");
}

}  // namespace
}  // namespace qorv::calibration
