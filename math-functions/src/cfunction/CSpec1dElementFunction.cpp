/*
 * Builds a function from a single element chosen by type code and forwards evaluation, derivative,
 * inverse and knot queries to it. Init stores the two ends of x as points, adds the geometric
 * element that refers to them and then creates the function element from x and y. Init has to
 * succeed before the forwarding calls, because they all fetch the element through element(), which
 * raises when there is none.
 */
#include <stdexcept>

#include "cfunction/CSpec1dAkimaElem.hpp"
#include "cfunction/CSpec1dCubicSplineElem.hpp"
#include "cfunction/CSpec1dElementFunction.hpp"
#include "cfunction/CSpec1dIntervalElem.hpp"
#include "cfunction/CSpec1dPolynomElem.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::math {

namespace {

constexpr int kElementMode = 1;
// Index of the one geometric element that Init adds.
constexpr std::uint32_t kSpecGeomIndex = 0;
constexpr std::size_t kExponentOptions = 4;

// Exponents a = o0 / o1 and b = o2 / o3 of the real polynomial element, defaults 0 and 1.
std::pair<double, double> exponentsFromOptions(const std::vector<int>& options) {
    double a = 0.0;
    double b = 1.0;
    if (options.size() >= kExponentOptions) {
        // A denominator that is not positive leaves the default in place: options 1, 2, 3, 0 give
        // a = 0.5 and b = 1. The casts keep the division from truncating.
        if (options[1] > 0) {
            a = static_cast<double>(options[0]) / static_cast<double>(options[1]);
        }
        if (options[3] > 0) {
            b = static_cast<double>(options[2]) / static_cast<double>(options[3]);
        }
    }
    return {a, b};
}

}  // namespace

std::unique_ptr<CFunctionImp> CSpec1dElementFunction::Clone() const {
    // The copy constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<CFunctionImp>(new CSpec1dElementFunction(*this));
}

void CSpec1dElementFunction::Init(const std::vector<double>& x, const std::vector<double>& y,
                                  int& /*status*/) {
    // The status argument is left untouched; unusable input is reported by an exception.
    InitSpec1dElem(x, y);
}

void CSpec1dElementFunction::InitSpec1dElem(const std::vector<double>& x,
                                            const std::vector<double>& y) {
    // Must come before front() and back(), which are undefined on an empty vector.
    if (x.empty()) {
        QORV_RAISE_TRACED(std::invalid_argument("not initialized correctly, MakeEmptyContainer"));
    }
    // Only the ends of x become points, as CSpec1dElem reads points 0 and 1: x = 1, 2, 5 stores 1
    // and 5. Any inner knots are kept by the function element.
    m_vPoints.push_back(std::make_unique<CGeomPoint1d>(x.front()));
    m_vPoints.push_back(std::make_unique<CGeomPoint1d>(x.back()));
    m_vGeomElems.push_back(std::make_unique<CSpec1dElem>());

    std::unique_ptr<CFuncBaseElem> element;
    switch (elementType_) {
        case ElemType::kSpec1dConst:
            element = std::make_unique<CSpec1dConstElem>(kSpecGeomIndex, x, y);
            break;
        case ElemType::kSpec1dCubicSpline:
            element = std::make_unique<CSpec1dCubicSplineElem>(kSpecGeomIndex, x, y);
            break;
        case ElemType::kSpec1dIntPolynomXAll:
            // This element is built from y alone; x then serves only for the end points.
            element = std::make_unique<CSpec1dIntPolynomElemXAll>(kSpecGeomIndex, y);
            break;
        case ElemType::kSpec1dIntPolynomXCopyExt:
            element = std::make_unique<CSpec1dIntPolynomElemXCopyExt>(kSpecGeomIndex, x, y);
            break;
        case ElemType::kSpec1dRealPolynomXDerivExt: {
            // The exponents come from the options, so these must be stored before this runs, as
            // the Init overload with options does. Without them the exponents are 0 and 1.
            const auto [a, b] = exponentsFromOptions(m_vOptions);
            element = std::make_unique<CSpec1dRealPolynomElemXDerivExt>(kSpecGeomIndex, x, y, a, b);
            break;
        }
        case ElemType::kSpec1dIntPolynomQPXExt:
            element = std::make_unique<CSpec1dIntPolynomElemQPXExt>(kSpecGeomIndex, x, y);
            break;
        case ElemType::kSpec1dAkima:
            element = std::make_unique<CSpec1dAkimaElem>(kSpecGeomIndex, x, y);
            break;
        case ElemType::kSpec1dAkimaPosConstrained:
            element = std::make_unique<CSpec1dAkimaPosConstrainedElem>(kSpecGeomIndex, x, y);
            break;
        // An unlisted type code is not rejected; it yields a linear element.
        default:
            element = std::make_unique<CSpec1dLinearElem>(kSpecGeomIndex, x, y);
            break;
    }
    // Reached only when the element's constructor did not raise. After a failed first Init the
    // list is therefore still empty and element() raises.
    m_vFuncElems.push_back(std::move(element));
    m_vYValues = y;
}

const CFuncBaseElem& CSpec1dElementFunction::element() const {
    if (m_vFuncElems.empty()) {
        QORV_RAISE_TRACED(std::invalid_argument("not initialized correctly, m_vFuncElems empty"));
    }
    return *m_vFuncElems.front();
}

double CSpec1dElementFunction::operator()(double x, int mode) const {
    return element()(*this, x, mode);
}

void CSpec1dElementFunction::operator()(const std::vector<double>& x,
                                        std::vector<double>& y) const {
    // The vector form has no mode parameter, so it runs with mode 1, as the inverses below do.
    element()(*this, x, y, kElementMode);
}

double CSpec1dElementFunction::Derivative(double x, int mode) const {
    return element().Derivative(*this, x, mode);
}

double CSpec1dElementFunction::Inverse(double y, double start, double lo, double hi, int& status,
                                       double& residual) const {
    // Uses the element's own inverse in place of the numeric search in CFunctionImp.
    return element().Inverse(*this, y, start, lo, hi, status, residual, kElementMode);
}

void CSpec1dElementFunction::Inverse(const std::vector<double>& y, std::vector<double>& x,
                                     double start, double lo, double hi, std::vector<int>& status,
                                     std::vector<double>& residual) const {
    element().Inverse(*this, y, x, start, lo, hi, status, residual, kElementMode);
}

void CSpec1dElementFunction::GetXValues(std::vector<double>& out) const {
    // The base version would return just the two end points; the element can report its full set
    // of knots.
    element().GetXValues(*this, out);
}

}  // namespace qorv::math
