/*
 * Provides two concrete models that differ only in their raw-mass policy, quadratic or linear over
 * a square root. A shared layer between the template and the two final classes passes the
 * constants on and answers the serialization interface with empty results, so that a test sees
 * only what the template computes. The final classes add just their own cloning.
 */
#pragma once

// Two minimal models on the calibration template, for testing what the template does on its
// own (the real models add text forms, ranges and serialisation).

#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/Transformation/Transformator.hpp"
#include "qorv/calibration/Transformation/policies/ConstantsSettingNoAction.hpp"
#include "qorv/calibration/Transformation/policies/RILinear.hpp"
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"
#include "qorv/calibration/Transformation/policies/RMQuadratic.hpp"

namespace qorv::calibration::testing {

template <class Self, class RawMass>
class TestModel : public Transformation::Transformator<Self, RawMass, Transformation::RILinear,
                                                       Transformation::ConstantsSettingNoAction> {
    using Base = Transformation::Transformator<Self, RawMass, Transformation::RILinear,
                                               Transformation::ConstantsSettingNoAction>;

  public:
    TestModel(ICalibrationConstantsFunctionalPtr functional,
              ICalibrationConstantsPhysicalPtr physical)
        : Base(std::move(functional), std::move(physical)) {}
    // Hands everything to the base, since this layer has no data of its own; the Clone methods
    // below copy through here.
    TestModel(const TestModel& other) : Base(other) {}

    std::string ToString() const override { return {}; }
    // Leaves the caller's buffer as it is, and the two text serializers do the same with their
    // string.
    void SerializeToBlob(std::vector<unsigned char>&) const override {}
    std::uint16_t GetBlobType() const override { return 0; }
    void SerializeToString(std::string&) const override {}
    std::string GetSerializationPraefix() const override { return {}; }
    void SerializeDataToString(std::string&) const override {}
};

class QuadraticTestModel final
    : public TestModel<QuadraticTestModel,
                       Transformation::RMQuadratic<Transformation::SquareRoot>> {
  public:
    using TestModel::TestModel;
    std::unique_ptr<ICloneable> Clone() const override {
        // Names the final class, so the copy keeps its dynamic type behind the ICloneable pointer.
        return std::make_unique<QuadraticTestModel>(*this);
    }
};

class LinearTestModel final
    : public TestModel<LinearTestModel, Transformation::RMLinear<Transformation::SquareRoot>> {
  public:
    using TestModel::TestModel;
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<LinearTestModel>(*this);
    }
};

}  // namespace qorv::calibration::testing
