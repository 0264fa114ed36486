/*
 * Instantiates the base template explicitly for both test models, so the member definitions pulled
 * in from TransformatorImpl.hpp are compiled in this one translation unit.
 */
#include "TestModels.hpp"

#include "transformation/TransformatorImpl.hpp"

namespace qorv::calibration::Transformation {

template class Transformator<testing::QuadraticTestModel, RMQuadratic<SquareRoot>, RILinear,
                             ConstantsSettingNoAction>;
template class Transformator<testing::LinearTestModel, RMLinear<SquareRoot>, RILinear,
                             ConstantsSettingNoAction>;

}  // namespace qorv::calibration::Transformation
