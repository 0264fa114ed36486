/*
 * Wraps one implementation object behind a value type that can be copied, moved, evaluated and
 * inverted. A strategy number selects the implementation class, GetStrategy creates and stores the
 * object, and its Init then fills it from the data. Standard exceptions from these two steps are
 * rethrown as one plain type that keeps only the message. Evaluation and inversion forward to the
 * implementation and fall back to 0.0 when there is none.
 */
#include "qorv/math/CFunction.hpp"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "cfunction/CFixedElementFunction.hpp"
#include "cfunction/CFunctionImp.hpp"
#include "cfunction/CSpec1dElementFunction.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::math {

namespace {

// A plain standard exception that carries a message: how this class passes on the errors of
// its implementations (their own kind, location and trace are not kept).
class FunctionError : public std::exception {
  public:
    // The message is copied into the exception because the caught one, which owns the original
    // text, is gone once the handler is left.
    explicit FunctionError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

constexpr int kEvaluationMode = 1;

// Element type number of the element-function strategies; 0 for the others.
std::uint32_t elementTypeOf(std::uint32_t strategy) {
    // The strategy numbers are the public ones and differ from the element type numbers, so
    // strategy 1 maps to type 5 and strategy 2 to type 4. Zero is free to mean no element type
    // because type numbers start at 1.
    switch (strategy) {
        case 1:
            return ElemType::kSpec1dConst;
        case 2:
            return ElemType::kSpec1dLinear;
        case 3:
            return ElemType::kSpec1dCubicSpline;
        case 4:
            return ElemType::kSpec1dIntPolynomXAll;
        case 5:
            return ElemType::kSpec1dIntPolynomXCopyExt;
        case 6:
            return ElemType::kSpec1dRealPolynomXDerivExt;
        case 9:
            return ElemType::kSpec1dIntPolynomQPXExt;
        case 10:
            return ElemType::kSpec1dAkima;
        case 11:
            return ElemType::kSpec1dAkimaPosConstrained;
        default:
            return 0;
    }
}

constexpr std::uint32_t kStrategyLinearBars = 7;
constexpr std::uint32_t kStrategyHaarLevels = 8;

std::unique_ptr<CFunctionImp> makeImplementation(std::uint32_t strategy) {
    if (const std::uint32_t elementType = elementTypeOf(strategy); elementType != 0) {
        return std::make_unique<CSpec1dElementFunction>(elementType);
    }
    if (strategy == kStrategyLinearBars) {
        return std::make_unique<CFixedElementFunction>(CFixedElementFunction::kKindLinear);
    }
    if (strategy == kStrategyHaarLevels) {
        return std::make_unique<CFixedElementFunction>(CFixedElementFunction::kKindHaar);
    }
    // Strategy 0, which an empty function holds, also ends here.
    QORV_RAISE_TRACED(std::runtime_error("Unsupported CFunction strategy."));
}

}  // namespace

CFunction::CFunction() = default;

CFunction::CFunction(std::uint32_t strategyNumber, const std::vector<double>& x,
                     const std::vector<double>& y, int& constructionStatus)
    : strategy(strategyNumber) {
    try {
        int initStatus = 0;
        GetStrategy()->Init(x, y, initStatus);
    } catch (const std::exception& e) {
        // A constructor that throws leaves no object to ask, so the caller's variable is the only
        // status that survives.
        constructionStatus = kStatusConstructionFailed;
        throw FunctionError(e.what());
    }
    constructionStatus = kStatusReady;
    status = kStatusReady;
}

CFunction::CFunction(const CFunction& other)
    : status(other.status),
      implementation(other.implementation ? other.implementation->Clone() : nullptr),
      strategy(other.strategy) {}

CFunction& CFunction::operator=(const CFunction& other) {
    if (this != &other) {
        // Cloning into a temporary first means that a throwing Clone leaves this function
        // unchanged; the move that follows cannot throw.
        CFunction copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CFunction::CFunction(CFunction&& other) noexcept
    : status(other.status),
      implementation(std::move(other.implementation)),
      strategy(other.strategy) {
    // The source ends up as an empty function that evaluates to 0.0, though it keeps its strategy
    // number.
    other.status = kStatusReady;
}

CFunction& CFunction::operator=(CFunction&& other) noexcept {
    status = other.status;
    implementation = std::move(other.implementation);
    strategy = other.strategy;
    other.status = kStatusReady;
    return *this;
}

// Defined here because unique_ptr needs the complete CFunctionImp to delete it, and the public
// header only declares that class.
CFunction::~CFunction() = default;

int CFunction::Init(std::uint32_t strategyNumber, const std::vector<double>& x,
                    const std::vector<double>& y, const std::vector<int>& options) {
    // The old implementation goes first, so it is lost even if the new one fails. An unsupported
    // strategy then leaves status 2100 and no implementation, while an error from the
    // implementation's own Init leaves the status as it was.
    implementation.reset();
    strategy = strategyNumber;
    try {
        int initStatus = 0;
        GetStrategy()->Init(x, y, options, initStatus);
    } catch (const std::exception& e) {
        throw FunctionError(e.what());
    }
    status = kStatusReady;
    return static_cast<int>(kStatusReady);
}

CFunctionImp* CFunction::GetStrategy() {
    try {
        // The assignment happens only after creation succeeds, so a direct call with an
        // unsupported strategy keeps the existing implementation. On success the old one is
        // destroyed, and pointers to it become invalid.
        implementation = makeImplementation(strategy);
    } catch (const std::exception& e) {
        status = kStatusCreateFailed;
        throw FunctionError(e.what());
    }
    // The function keeps ownership; the pointer is valid until the implementation is replaced,
    // moved away or destroyed.
    return implementation.get();
}

double CFunction::operator()(double x, int mode) const {
    return implementation ? (*implementation)(x, mode) : 0.0;
}

double CFunction::Inverse(double y, double lo, double hi, bool& ok, double& residual) const {
    if (!implementation) {
        ok = false;
        residual = 0.0;
        return 0.0;
    }
    int inverseStatus = 0;
    // The search starts at the midpoint, so lo = 2 and hi = 6 start at 4. The returned x is passed
    // on even when the solve failed, so callers must look at ok before using it.
    const double x = implementation->Inverse(y, (lo + hi) * 0.5, lo, hi, inverseStatus, residual);
    ok = inverseStatus != 0;
    return x;
}

}  // namespace qorv::math
