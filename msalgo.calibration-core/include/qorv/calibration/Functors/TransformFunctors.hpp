#pragma once

#include <cstdint>

namespace qorv::calibration::Functors {

// A one-element conversion bound to one calibration: calls the calibration's non-virtual
// one-value conversion, so a batch loop inlines the model's formula.
template <class T, class In, class Out, Out (T::*Conversion)(In) const>
class TransformFunctor {
  public:
    using argument_type = In;
    using result_type = Out;

    explicit TransformFunctor(const T* transformator) : transformator_(transformator) {}

    Out operator()(In value) const { return (transformator_->*Conversion)(value); }

  private:
    const T* transformator_;
};

// The functors of the template's vector forms; T provides the named one-value conversions.
template <class T>
using MassRawTransformFunctor = TransformFunctor<T, double, double, &T::massToRaw>;
template <class T>
using RawMassTransformFunctor = TransformFunctor<T, double, double, &T::rawToMass>;
template <class T>
using MassIndexTransformFunctor = TransformFunctor<T, double, std::int32_t, &T::massToIndex>;
template <class T>
using MassDIndexTransformFunctor = TransformFunctor<T, double, double, &T::massToDIndex>;
template <class T>
using DIndexMassTransformFunctor = TransformFunctor<T, double, double, &T::dIndexToMass>;
template <class T>
using IndexMassTransformFunctor = TransformFunctor<T, std::int32_t, double, &T::indexToMass>;
template <class T>
using IndexRawTransformFunctor = TransformFunctor<T, std::int32_t, double, &T::indexToRaw>;
template <class T>
using DIndexRawTransformFunctor = TransformFunctor<T, double, double, &T::dIndexToRaw>;
template <class T>
using RawIndexTransformFunctor = TransformFunctor<T, double, std::int32_t, &T::rawToIndex>;
template <class T>
using RawDIndexTransformFunctor = TransformFunctor<T, double, double, &T::rawToDIndex>;

}  // namespace qorv::calibration::Functors
