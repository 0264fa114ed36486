#pragma once

#include <cstdint>

namespace qorv::calibration::Functors {

// A one-element conversion of one calibration: holds a copy of the calibration's one-value
// formulas (T::Formulas, a few doubles) and calls the named one, so that a batch loop inlines
// the model's formula with its coefficients in registers. The copy is taken at construction:
// the functor serves one batch call.
template <class T, class In, class Out, Out (T::Formulas::*Conversion)(In) const>
class TransformFunctor {
  public:
    using argument_type = In;
    using result_type = Out;

    explicit TransformFunctor(const T* transformator) : formulas_(transformator->formulas()) {}

    Out operator()(In value) const { return (formulas_.*Conversion)(value); }

  private:
    typename T::Formulas formulas_;
};

// A one-element conversion that calls a const member of the calibration itself: for the
// calibrations whose one-value conversion is more than a few formulas (VOLB, PSD).
template <class T, class In, class Out, Out (T::*Conversion)(In) const>
class MemberTransformFunctor {
  public:
    using argument_type = In;
    using result_type = Out;

    explicit MemberTransformFunctor(const T* transformator) : transformator_(transformator) {}

    Out operator()(In value) const { return (transformator_->*Conversion)(value); }

  private:
    const T* transformator_;
};

// The functors of the template's vector forms; T::Formulas provides the named conversions.
template <class T>
using MassRawTransformFunctor = TransformFunctor<T, double, double, &T::Formulas::massToRaw>;
template <class T>
using RawMassTransformFunctor = TransformFunctor<T, double, double, &T::Formulas::rawToMass>;
template <class T>
using MassIndexTransformFunctor =
    TransformFunctor<T, double, std::int32_t, &T::Formulas::massToIndex>;
template <class T>
using MassDIndexTransformFunctor = TransformFunctor<T, double, double, &T::Formulas::massToDIndex>;
template <class T>
using DIndexMassTransformFunctor = TransformFunctor<T, double, double, &T::Formulas::dIndexToMass>;
template <class T>
using IndexMassTransformFunctor =
    TransformFunctor<T, std::int32_t, double, &T::Formulas::indexToMass>;
template <class T>
using IndexRawTransformFunctor =
    TransformFunctor<T, std::int32_t, double, &T::Formulas::indexToRaw>;
template <class T>
using DIndexRawTransformFunctor = TransformFunctor<T, double, double, &T::Formulas::dIndexToRaw>;
template <class T>
using RawIndexTransformFunctor =
    TransformFunctor<T, double, std::int32_t, &T::Formulas::rawToIndex>;
template <class T>
using RawDIndexTransformFunctor = TransformFunctor<T, double, double, &T::Formulas::rawToDIndex>;

}  // namespace qorv::calibration::Functors
