/*
 * Keeps the indices that a wrapped calibration computes from masses or raw values between a lower
 * and an upper index bound. The conversions to an index run on the wrapped object first and clamp
 * its result afterwards, fractional indices against the double bounds and integer indices against
 * those bounds truncated to int32. An index passed in by the caller is not clamped here. The index
 * width of a mass window is worked out against the masses found at the two bounds.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorIndexBoundsChecker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Transformation/IntegerIndex.hpp"

namespace qorv::calibration::Transformation {

CalibrationTransformatorIndexBoundsChecker::CalibrationTransformatorIndexBoundsChecker(
    ICalibrationTransformatorPtr transformator, double lower, double upper)
    : BoundsCheckingDecorator(clone(transformator), lower, upper) {}

CalibrationTransformatorIndexBoundsChecker::CalibrationTransformatorIndexBoundsChecker(
    const CalibrationTransformatorIndexBoundsChecker& other)
    : BoundsCheckingDecorator(other) {}

std::unique_ptr<ICloneable> CalibrationTransformatorIndexBoundsChecker::Clone() const {
    return std::make_unique<CalibrationTransformatorIndexBoundsChecker>(*this);
}

std::int32_t CalibrationTransformatorIndexBoundsChecker::lowerIndex() const {
    return detail::truncateIndexBound(GetLowerBound(), std::numeric_limits<std::int32_t>::min());
}

std::int32_t CalibrationTransformatorIndexBoundsChecker::upperIndex() const {
    return detail::truncateIndexBound(GetUpperBound(), std::numeric_limits<std::int32_t>::max());
}

// The upper test sees the result of the lower one, so the upper bound wins if the two cross: with
// lo 5 and hi 3, index 4 becomes 5 and then 3.
std::int32_t CalibrationTransformatorIndexBoundsChecker::clampIndex(std::int32_t index) const {
    const std::int32_t lo = lowerIndex();
    const std::int32_t hi = upperIndex();
    if (lo > index) {
        index = lo;
    }
    if (index > hi) {
        index = hi;
    }
    return index;
}

void CalibrationTransformatorIndexBoundsChecker::clampAll(std::vector<double>& values) const {
    for (double& value : values) {
        value = clamp(value);
    }
}

void CalibrationTransformatorIndexBoundsChecker::clampAll(
    std::vector<std::int32_t>& indices) const {
    for (std::int32_t& index : indices) {
        index = clampIndex(index);
    }
}

void CalibrationTransformatorIndexBoundsChecker::MassToIndex(
    const std::vector<double>& masses, std::vector<std::int32_t>& indices) const {
    // The bounds are in index units, so they can be applied only after the conversion.
    decorated().MassToIndex(masses, indices);
    clampAll(indices);
}

std::int32_t CalibrationTransformatorIndexBoundsChecker::MassToIndex(double mass) const {
    // Clamps the fractional index before it becomes an integer, whereas the vector overload clamps
    // integers that the wrapped object has already produced.
    return toIntegerIndex(clamp(decorated().MassToDIndex(mass)));
}

void CalibrationTransformatorIndexBoundsChecker::MassToDIndex(std::vector<double>& values) const {
    decorated().MassToDIndex(values);
    clampAll(values);
}

void CalibrationTransformatorIndexBoundsChecker::MassToDIndex(const std::vector<double>& masses,
                                                              std::vector<double>& dIndices) const {
    decorated().MassToDIndex(masses, dIndices);
    clampAll(dIndices);
}

double CalibrationTransformatorIndexBoundsChecker::MassToDIndex(double mass) const {
    return clamp(decorated().MassToDIndex(mass));
}

// Slides a window that hangs over one end of the bounded mass range back inside at full width;
// converting it in place would clamp the outer edge and shrink the result. With bound masses 100
// and 1000 and a width of 200, mass 150 is measured over 100 to 300 and mass 950 over 800 to 1000.
double CalibrationTransformatorIndexBoundsChecker::MassWidthToIndexWidth(double mass,
                                                                         double massWidth) const {
    const double from = mass - massWidth * 0.5;
    const double to = mass + massWidth * 0.5;
    const double massA = IndexToMass(lowerIndex());
    const double massB = IndexToMass(upperIndex());
    // Mass may fall as the index rises, so the lower index can belong to the higher mass.
    const double massMin = std::min(massA, massB);
    const double massMax = std::max(massA, massB);

    double width = 0.0;
    if (from >= massMin && to <= massMax) {
        width = std::abs(MassToDIndex(to) - MassToDIndex(from));
    } else if (massMin + massWidth > massMax) {
        // The window is wider than the bounded mass range: scale the bounded index span. A range
        // of zero width (both bounds on one index) has no scale; it falls to the minimum below.
        const double massSpan = std::abs(massMax - massMin);
        if (massSpan > 0.0) {
            // With bounds 0 and 901, masses 100 to 1000 and a width of 1800, this gives 900 * 1800
            // / 900 = 1800, which is more than the bounded span itself.
            width = ((GetUpperBound() - GetLowerBound()) - 1.0) * massWidth / massSpan;
        }
    } else if (from < massMin) {
        width = std::abs(MassToDIndex(massMin + massWidth) - MassToDIndex(massMin));
    } else {
        width = std::abs(MassToDIndex(massMax) - MassToDIndex(massMax - massWidth));
    }
    // A width of exactly zero is reported as one index.
    return width == 0.0 ? 1.0 : width;
}

double CalibrationTransformatorIndexBoundsChecker::IndexToRaw(std::int32_t index) const {
    // Goes through the fractional conversion; a double holds each int32 value exactly, so the cast
    // loses nothing.
    return decorated().DIndexToRaw(static_cast<double>(index));
}

void CalibrationTransformatorIndexBoundsChecker::RawToIndex(
    const std::vector<double>& raws, std::vector<std::int32_t>& indices) const {
    decorated().RawToIndex(raws, indices);
    clampAll(indices);
}

std::int32_t CalibrationTransformatorIndexBoundsChecker::RawToIndex(double raw) const {
    return clampIndex(decorated().RawToIndex(raw));
}

void CalibrationTransformatorIndexBoundsChecker::RawToDIndex(std::vector<double>& values) const {
    decorated().RawToDIndex(values);
    clampAll(values);
}

void CalibrationTransformatorIndexBoundsChecker::RawToDIndex(const std::vector<double>& raws,
                                                             std::vector<double>& dIndices) const {
    decorated().RawToDIndex(raws, dIndices);
    clampAll(dIndices);
}

double CalibrationTransformatorIndexBoundsChecker::RawToDIndex(double raw) const {
    return clamp(decorated().RawToDIndex(raw));
}

void CalibrationTransformatorIndexBoundsChecker::SerializeDataToString(std::string& text) const {
    // Appends the data of the wrapped calibration alone; the bounds are not added to the text
    // here.
    decoratedSerialization().SerializeDataToString(text);
}

}  // namespace qorv::calibration::Transformation
