#pragma once

#include <cstdint>

#include "qorv/calibration/Transformation/IntegerIndex.hpp"

namespace qorv::calibration::Transformation {

// The one-value conversions of a template-based model: its two policies and the index offset,
// composed without virtual dispatch. A plain value of a few doubles: a batch loop works on its
// own copy, which the compiler keeps in registers instead of reloading the coefficients from
// the calibration for every element (stores to the output could alias the calibration's).
template <class RawMassPolicy, class RawIndexPolicy>
struct ConversionFormulas {
    RawMassPolicy rawMass;
    RawIndexPolicy rawIndex;
    double indexOffset = 0.0;

    double massToRaw(double mass) const { return rawMass.MassToRaw(mass); }
    double rawToMass(double raw) const { return rawMass.RawToMass(raw); }
    double dIndexToRaw(double dIndex) const { return rawIndex.DIndexToRaw(dIndex, indexOffset); }
    double rawToDIndex(double raw) const { return rawIndex.RawToDIndex(raw, indexOffset); }
    double massToDIndex(double mass) const { return rawToDIndex(massToRaw(mass)); }
    double dIndexToMass(double dIndex) const { return rawToMass(dIndexToRaw(dIndex)); }
    double indexToRaw(std::int32_t index) const { return dIndexToRaw(static_cast<double>(index)); }
    double indexToMass(std::int32_t index) const {
        return dIndexToMass(static_cast<double>(index));
    }
    std::int32_t massToIndex(double mass) const { return toIntegerIndex(massToDIndex(mass)); }
    std::int32_t rawToIndex(double raw) const { return toIntegerIndex(rawToDIndex(raw)); }
};

}  // namespace qorv::calibration::Transformation
