/*
 * Measures how well a calibration reproduces reference masses, and manages bounds checkers in a
 * chain of decorators. The deviation methods share one summation of squared residuals and differ
 * in how a residual is weighted and what the sum is divided by. The chain methods walk from the
 * outermost calibration inwards, so the first match is the outermost one. Setting and removing
 * bounds changes existing decorators in place, which other holders of the same chain will notice;
 * the returned pointer has to be used, as the head may be a different one.
 */
#include "qorv/calibration/Utilities/CalibrationUtilities.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <optional>
#include <type_traits>

#include <boost/make_shared.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorDecorator.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorRawBoundsChecker.hpp"

namespace qorv::calibration::Utilities {

namespace {

constexpr double kPpm = 1e6;
// A deviation is a square root and cannot be negative, so this value is distinct from a real
// result.
constexpr double kFailed = -1.0;

// The decorated calibration of `current` when it is a decorator, else none.
template <class Transformator>
Transformator* stepDown(Transformator* current) {
    using Decorator =
        std::conditional_t<std::is_const_v<Transformator>, const ICalibrationTransformatorDecorator,
                           ICalibrationTransformatorDecorator>;
    // The constness of Transformator carries over to the decorator interface, so a search on a
    // const chain does not hand out a mutable calibration.
    auto* decorator = dynamic_cast<Decorator*>(current);
    return decorator == nullptr ? nullptr : decorator->GetDecoratedTransformator();
}

// The first calibration of the chain that is a `Wanted`, as a plain pointer.
template <class Wanted, class Transformator>
Wanted* findInChain(Transformator* current) {
    // The starting calibration is tested before stepping down. A null start skips the loop and
    // gives null, like a chain without a match.
    for (; current != nullptr; current = stepDown(current)) {
        if (auto* found = dynamic_cast<Wanted*>(current)) {
            return found;
        }
    }
    return nullptr;
}

// As above, sharing ownership of the whole chain.
template <class Checker>
boost::shared_ptr<Checker> findChecker(const ICalibrationTransformatorPtr& head) {
    Checker* found = findInChain<Checker>(head.get());
    // Uses the aliasing constructor: the result points to the checker but counts as an owner of
    // head, so it keeps the chain alive after the caller drops its own pointer. Without a match
    // the result is empty and owns nothing.
    return found == nullptr ? boost::shared_ptr<Checker>()
                            : boost::shared_ptr<Checker>(head, found);
}

// Updates the chain's checker of the kind, or wraps the chain in a new one; returns the checker.
template <class CheckerInterface, class Checker>
ICalibrationTransformatorPtr setBounds(const ICalibrationTransformatorPtr& head, double lower,
                                       double upper) {
    // An existing checker is changed in place, and the chain does not grow. The pointer returned
    // is the checker's own even when other decorators stand above it; head still reaches those.
    if (const auto checker = findChecker<CheckerInterface>(head)) {
        checker->SetLowerBound(lower);
        checker->SetUpperBound(upper);
        return boost::dynamic_pointer_cast<ICalibrationTransformator>(checker);
    }
    // With no checker present, the new one becomes the outermost calibration. The chain passed in
    // stays as it was and does not check bounds itself.
    return boost::make_shared<Checker>(head, lower, upper);
}

// Takes the first checker of the kind out of the chain.
template <class Checker>
ICalibrationTransformatorPtr removeChecker(const ICalibrationTransformatorPtr& head) {
    // With the checker outermost, no decorator has to be relinked. The result points to the
    // wrapped calibration while sharing ownership with head, so the checker object lives on as its
    // owner but is no longer passed through.
    if (auto* checker = dynamic_cast<Checker*>(head.get())) {
        return ICalibrationTransformatorPtr(head, checker->GetDecoratedTransformator());
    }
    // Looks one link ahead, because the decorator above the checker is the one that must be
    // relinked. A chain of decorator, checker and base becomes decorator and base.
    for (ICalibrationTransformator* current = head.get(); current != nullptr;
         current = stepDown(current)) {
        auto* decorator = dynamic_cast<ICalibrationTransformatorDecorator*>(current);
        if (decorator == nullptr) {
            break;
        }
        auto* checker = dynamic_cast<Checker*>(decorator->GetDecoratedTransformator());
        if (checker != nullptr) {
            // An owning pointer to what the checker wraps, independent of the checker, so that
            // the checker can go.
            ICalibrationTransformator* inner = checker->GetDecoratedTransformator();
            // shared_from_this() requires that the inner calibration is already owned by a shared
            // pointer.
            const ICalibrationTransformatorPtr bypass =
                inner == nullptr ? ICalibrationTransformatorPtr() : inner->shared_from_this();
            decorator->SetDecoratedTransformator(bypass);
            break;
        }
    }
    // The head is the same whether a checker was taken out further down or none was found. One
    // call removes one checker; a second of the same kind needs another call.
    return head;
}

template <class Checker>
bool getBounds(const ICalibrationTransformatorPtr& head, double& lower, double& upper) {
    // Both outputs keep their values when there is no checker, so callers may preset defaults.
    const Checker* checker = findInChain<Checker>(head.get());
    if (checker == nullptr) {
        return false;
    }
    lower = checker->GetLowerBound();
    upper = checker->GetUpperBound();
    return true;
}

// How the residual reference - mass of one pair counts.
enum class Residual {
    Absolute,                   // as it is
    AbsoluteWithReference,      // 0 unless the reference is positive
    PartsPerMillionOfReference  // relative to the reference, 0 unless the reference is positive
};

// The sum of squared residuals over the first n pairs, n being the shorter length; none when
// the mass conversion raised a standard exception.
std::optional<double> sumOfSquaredResiduals(const ICalibrationTransformator& transformator,
                                            const std::vector<double>& raws,
                                            const std::vector<double>& references, Residual kind,
                                            std::size_t& n) {
    std::vector<double> masses;
    // The deviation methods report a failed conversion as a value, so it is caught here.
    // Exceptions not derived from std::exception pass through.
    try {
        transformator.RawToMass(raws, masses);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The converted masses count as well, so a shorter conversion result cannot lead to reading
    // past its end.
    n = std::min({raws.size(), references.size(), masses.size()});
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double reference = references[i];
        double residual = reference - masses[i];
        // Written as a negation so that a NaN reference also gives 0. Such a pair adds nothing to
        // the sum but still counts in n, which lowers the deviation.
        if (kind != Residual::Absolute && !(reference > 0.0)) {
            residual = 0.0;
        } else if (kind == Residual::PartsPerMillionOfReference) {
            // For a reference of 1000 and a mass of 999.99 the residual 0.01 becomes 10 ppm and
            // adds about 100 to the sum.
            residual = residual / reference * kPpm;
        }
        sum += residual * residual;
    }
    return sum;
}

double plainStandardDeviation(const ICalibrationTransformator& transformator,
                              const std::vector<double>& raws,
                              const std::vector<double>& references, Residual kind) {
    std::size_t n = 0;
    const std::optional<double> sum =
        sumOfSquaredResiduals(transformator, raws, references, kind, n);
    if (!sum) {
        return kFailed;
    }
    // No mean is subtracted, so a constant offset counts in full: residuals 3 and 4 give sqrt(25 /
    // 1) = 5. One pair or none gives 0.0, not the failure value.
    return n > 1 ? std::sqrt(*sum / static_cast<double>(n - 1)) : 0.0;
}

// The standard deviation for `parameters` fitted parameters, divided by the bias factor
// c4(n) = sqrt(2 / (n - 1)) * Gamma(n / 2) / Gamma((n - 1) / 2).
double correctedStandardDeviation(const ICalibrationTransformator& transformator,
                                  const std::vector<double>& raws,
                                  const std::vector<double>& references, Residual kind,
                                  std::uint32_t parameters) {
    std::size_t n = 0;
    const std::optional<double> sum =
        sumOfSquaredResiduals(transformator, raws, references, kind, n);
    // With as many parameters as pairs or more, the divisor below would be zero or negative. Ten
    // pairs and three parameters leave a divisor of 7; three pairs and three parameters fail.
    if (!sum || n <= parameters) {
        return kFailed;
    }
    const double count = static_cast<double>(n);
    const double deviation = std::sqrt(*sum / (count - static_cast<double>(parameters)));
    try {
        // Overflow (from n = 344 on) and the pole at n = 1 raise; both mean "no figure".
        const double gammaOfLess = boost::math::tgamma((count - 1.0) / 2.0);
        const double gammaOfHalf = boost::math::tgamma(count / 2.0);
        if (gammaOfHalf == 0.0) {
            return kFailed;
        }
        // Multiplies by the reciprocal of c4(n). For n = 2 that is sqrt(0.5) * Gamma(0.5) /
        // Gamma(1), about 1.2533; the factor approaches 1 as n grows.
        return deviation * ((std::sqrt((count - 1.0) / 2.0) * gammaOfLess) / gammaOfHalf);
    } catch (...) {
        return kFailed;
    }
}

}  // namespace

// Pairs beyond the shorter input are ignored. massErrors has to be a different vector from both
// inputs, because it is cleared before they are read. If a conversion raises, it holds the errors
// computed up to that point.
void CalibrationUtilities::ComputeMassErrorsPPM(ICalibrationTransformatorPtr transformator,
                                                const std::vector<double>& raws,
                                                const std::vector<double>& referenceMasses,
                                                std::vector<double>& massErrors) const {
    const std::size_t n = std::min(raws.size(), referenceMasses.size());
    massErrors.clear();
    massErrors.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        massErrors.push_back(ComputeMassErrorPPM(transformator, raws[i], referenceMasses[i]));
    }
}

// The sign is that of mass minus reference: 1000.01 against 1000 gives about +10, a mass below the
// reference a negative error. The conversion runs before the reference is tested, so its
// exceptions reach the caller even where the result would be 0.0.
double CalibrationUtilities::ComputeMassErrorPPM(ICalibrationTransformatorPtr transformator,
                                                 double raw, double referenceMass) const {
    const double mass = transformator->RawToMass(raw);
    return referenceMass > 0.0 ? (mass - referenceMass) / referenceMass * kPpm : 0.0;
}

// transformator must not be null, as it is dereferenced here and in the three deviation methods
// that follow. Returns -1.0 if the conversion fails, if the pairs do not outnumber the parameters,
// or if the bias factor cannot be computed.
double CalibrationUtilities::ComputeCorrectedStandardDeviation(
    ICalibrationTransformatorPtr transformator, const std::vector<double>& raws,
    const std::vector<double>& referenceMasses, std::uint32_t parameters) const {
    return correctedStandardDeviation(*transformator, raws, referenceMasses,
                                      Residual::AbsoluteWithReference, parameters);
}

// Unlike the corrected variant, this one counts pairs whose reference is zero or negative with
// their full residual.
double CalibrationUtilities::ComputeStandardDeviation(
    ICalibrationTransformatorPtr transformator, const std::vector<double>& raws,
    const std::vector<double>& referenceMasses) const {
    return plainStandardDeviation(*transformator, raws, referenceMasses, Residual::Absolute);
}

double CalibrationUtilities::ComputeCorrectedStandardDeviationPPM(
    ICalibrationTransformatorPtr transformator, const std::vector<double>& raws,
    const std::vector<double>& referenceMasses, std::uint32_t parameters) const {
    return correctedStandardDeviation(*transformator, raws, referenceMasses,
                                      Residual::PartsPerMillionOfReference, parameters);
}

// Pairs without a positive reference contribute 0, since a relative error has no meaning for them,
// but they still enlarge the divisor.
double CalibrationUtilities::ComputeStandardDeviationPPM(
    ICalibrationTransformatorPtr transformator, const std::vector<double>& raws,
    const std::vector<double>& referenceMasses) const {
    return plainStandardDeviation(*transformator, raws, referenceMasses,
                                  Residual::PartsPerMillionOfReference);
}

// Callers have to continue with the returned pointer: if the chain had no raw checker, only that
// pointer leads through the new one.
ICalibrationTransformatorPtr CalibrationUtilities::SetRawBounds(
    ICalibrationTransformatorPtr transformator, double lower, double upper) const {
    return setBounds<ICalibrationTransformatorRawBoundsChecker,
                     Transformation::CalibrationTransformatorRawBoundsChecker>(transformator, lower,
                                                                               upper);
}

// Returns a new head only if the checker was outermost; otherwise the chain is relinked in place
// and the same head comes back.
ICalibrationTransformatorPtr CalibrationUtilities::RemoveRawBoundsChecker(
    ICalibrationTransformatorPtr transformator) const {
    return removeChecker<ICalibrationTransformatorRawBoundsChecker>(transformator);
}

bool CalibrationUtilities::GetRawBounds(ICalibrationTransformatorPtr transformator, double& lower,
                                        double& upper) const {
    return getBounds<const ICalibrationTransformatorRawBoundsChecker>(transformator, lower, upper);
}

bool CalibrationUtilities::HasRawBoundsChecker(ICalibrationTransformatorPtr transformator) const {
    return findInChain<const ICalibrationTransformatorRawBoundsChecker>(transformator.get()) !=
           nullptr;
}

// The result shares ownership of the chain, so it stays valid after the caller releases
// transformator.
boost::shared_ptr<const ICalibrationTransformatorRawBoundsChecker>
CalibrationUtilities::FindRawBoundsChecker(ICalibrationTransformatorPtr transformator) const {
    return findChecker<const ICalibrationTransformatorRawBoundsChecker>(transformator);
}

// Forwards to the overload below; a double represents each 32-bit index exactly, so no bound is
// altered on the way.
ICalibrationTransformatorPtr CalibrationUtilities::SetIndexBounds(
    ICalibrationTransformatorPtr transformator, std::int32_t lower, std::int32_t upper) const {
    return SetIndexBounds(std::move(transformator), static_cast<double>(lower),
                          static_cast<double>(upper));
}

ICalibrationTransformatorPtr CalibrationUtilities::SetIndexBounds(
    ICalibrationTransformatorPtr transformator, double lower, double upper) const {
    return setBounds<ICalibrationTransformatorIndexBoundsChecker,
                     Transformation::CalibrationTransformatorIndexBoundsChecker>(transformator,
                                                                                 lower, upper);
}

// Reads into local doubles first, so that lower and upper remain untouched when the chain has no
// index checker. A fractional bound loses its fraction in the conversion to an integer.
bool CalibrationUtilities::GetIndexBounds(ICalibrationTransformatorPtr transformator,
                                          std::int32_t& lower, std::int32_t& upper) const {
    double lowerBound = 0.0;
    double upperBound = 0.0;
    if (!GetIndexBounds(std::move(transformator), lowerBound, upperBound)) {
        return false;
    }
    lower = Transformation::detail::truncateIndexBound(lowerBound,
                                                       std::numeric_limits<std::int32_t>::min());
    upper = Transformation::detail::truncateIndexBound(upperBound,
                                                       std::numeric_limits<std::int32_t>::max());
    return true;
}

bool CalibrationUtilities::GetIndexBounds(ICalibrationTransformatorPtr transformator, double& lower,
                                          double& upper) const {
    return getBounds<const ICalibrationTransformatorIndexBoundsChecker>(transformator, lower,
                                                                        upper);
}

ICalibrationTransformatorPtr CalibrationUtilities::RemoveIndexBoundsChecker(
    ICalibrationTransformatorPtr transformator) const {
    return removeChecker<ICalibrationTransformatorIndexBoundsChecker>(transformator);
}

bool CalibrationUtilities::HasIndexBoundsChecker(ICalibrationTransformatorPtr transformator) const {
    return findInChain<const ICalibrationTransformatorIndexBoundsChecker>(transformator.get()) !=
           nullptr;
}

boost::shared_ptr<const ICalibrationTransformatorIndexBoundsChecker>
CalibrationUtilities::FindIndexBoundsChecker(ICalibrationTransformatorPtr transformator) const {
    return findChecker<const ICalibrationTransformatorIndexBoundsChecker>(transformator);
}

bool CalibrationUtilities::HasQPXTransformator(
    const ICalibrationTransformator* transformator) const {
    return FindQPXTransformator(transformator) != nullptr;
}

// The result does not own what it points to and is valid only as long as the caller keeps the
// chain alive.
const ICalibrationTransformatorQPX* CalibrationUtilities::FindQPXTransformator(
    const ICalibrationTransformator* transformator) const {
    return findInChain<const ICalibrationTransformatorQPX>(transformator);
}

// Allows the caller to change the calibration found; the const overload above serves chains that
// are only read.
ICalibrationTransformatorQPX* CalibrationUtilities::FindQPXTransformator(
    ICalibrationTransformator* transformator) const {
    return findInChain<ICalibrationTransformatorQPX>(transformator);
}

ICalibrationUtilitiesPtr createCalibrationUtilities() {
    return boost::make_shared<CalibrationUtilities>();
}

}  // namespace qorv::calibration::Utilities
