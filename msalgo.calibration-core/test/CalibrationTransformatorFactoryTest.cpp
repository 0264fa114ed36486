/*
 * Tests the factory that turns calibration constants into a concrete transformator. A table of
 * cases drives the main dispatch: each row builds functional and physical constants, passes them
 * to the factory and expects either an exact model class or an exception with an exact text. The
 * remaining tests cover creators that take plain numbers, direct creators that accept one family
 * only, and decoration of a base model with a polynomial. Small builder functions return
 * callables, so a case states which constants it wants and the test decides when they are made.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "ErrorKinds.hpp"
#include "FragmentModels.hpp"
#include "ModelFixtures.hpp"
#include "PlainCalibrationConstants.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/ICalibrationPolynomial.hpp"
#include "qorv/calibration/ICalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/ICalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorLinear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Linear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Quadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFLinear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"

namespace qorv::calibration::testing {
namespace {

namespace T = Transformation;
namespace C = Constants;

using Functional = std::function<ICalibrationConstantsFunctionalPtr()>;
using Physical = std::function<ICalibrationConstantsPhysicalPtr()>;

// Names the exception class a case expects. std::invalid_argument and std::runtime_error are not
// related by inheritance, so the two catch blocks of the dispatch test cannot take each other's
// errors.
enum class Error { None, InvalidArgument, Runtime };

// The constants are held as callables, not as objects. The table is initialized before main, but
// the constants are built only when a test runs, so an exception while building them is reported
// as a failure of that case.
struct DispatchCase {
    // Also becomes the suffix of the generated test name, so it must be unique within the table
    // and consist of letters, digits or underscores.
    const char* name;
    Functional functional;
    Physical physical;
    std::type_index model;  // of the result when no error is expected
    Error error;
    // Compared in full with the exception's message; it stays empty for cases that expect a model.
    const char* text;
};

void PrintTo(const DispatchCase& c, std::ostream* out) {
    *out << c.name;
}

// No object has the dynamic type void, so this marker cannot match a real result. It must stay
// above the table, which copies it: dynamic initialization within a source file follows the order
// of definition.
const std::type_index kNoModel = typeid(void);
constexpr const char* kTypesDiffer =
    "CalibrationTransformatorFactory::createTransformator: invalid calibration constants: types "
    "differ";
constexpr const char* kTypeUnknown =
    "CalibrationTransformatorFactory::createTransformator: invalid transformator: type unknown";
// Modes 2, 3 and 6 lie inside the range 0..6 but are unsupported, so they raise
// std::invalid_argument; modes outside the range raise std::runtime_error.
constexpr const char* kMode2 =
    "CalibrationTransformatorFactory::createTransformatorIcr: mode 2 not supported [QZ]";
constexpr const char* kMode36 =
    "CalibrationTransformatorFactory::createTransformatorIcr: mode 3 and 6 not supported [QZ]";

// Returns a callable that makes a new object on each call. The explicit conversion gives the
// lambda the base pointer type that the table expects.
Physical tof() {
    return
        [] { return ICalibrationConstantsPhysicalPtr(C::createConstantsPhysicalTof(2e4, 100.0)); };
}
Physical trap() {
    return
        [] { return ICalibrationConstantsPhysicalPtr(C::createConstantsPhysicalTrap(0.0, 2.0)); };
}
Physical ftmsPhysical() {
    return [] {
        return ICalibrationConstantsPhysicalPtr(C::createConstantsPhysicalFtms(5e4, 9.5e5, 1000));
    };
}
Physical linearPhysical() {
    return [] {
        return ICalibrationConstantsPhysicalPtr(
            boost::make_shared<C::CalibrationConstantsPhysicalLinear>());
    };
}
// Yields a null pointer, which the factory must report as a type mismatch when the functional
// constants are of a known family.
Physical none() {
    return [] { return ICalibrationConstantsPhysicalPtr(); };
}

// Only c2 varies, because it alone decides between the linear and the quadratic TOF1 model.
Functional tof1(double c2) {
    return [c2] {
        return ICalibrationConstantsFunctionalPtr(
            C::createConstantsFunctionalTof1(1.5e4, 0.25, c2));
    };
}
// Carries the same coefficients as the plain variant plus one temperature and one factor; the
// compensation data must not alter the choice of model.
Functional tof1Compensated(double c2) {
    return [c2] {
        return ICalibrationConstantsFunctionalPtr(
            C::createConstantsFunctionalTof1TemperatureCompensation(1.5e4, 0.25, c2, {25.0}, {1.0},
                                                                    3));
    };
}
// All three higher coefficients are open here since each of them can change the chosen model: c2
// leads to the quadratic one, c3 or c4 to the cubic one.
Functional tof2(double c2, double c3, double c4) {
    return [=] {
        return ICalibrationConstantsFunctionalPtr(
            C::createConstantsFunctionalTof2(1.5e4, 0.25, c2, c3, c4));
    };
}
Functional tof2Compensated(double c2, double c3, double c4) {
    return [=] {
        return ICalibrationConstantsFunctionalPtr(
            C::createConstantsFunctionalTof2TemperatureCompensation(1.5e4, 0.25, c2, c3, c4, {25.0},
                                                                    {1.0}, 3));
    };
}
// c0 stays at 5.0 in every case; the choice of model is tested through c1 and c2.
Functional travine(double c1, double c2) {
    return [=] {
        return ICalibrationConstantsFunctionalPtr(C::createConstantsFunctionalTrap(5.0, c1, c2));
    };
}
// The mode is handed on unchecked, which lets the table feed -1 and 7 through to the factory and
// test its own range check.
Functional ftms04(int mode) {
    return [=] {
        return ICalibrationConstantsFunctionalPtr(
            C::createConstantsFunctionalFtms04(2.0, 1e8, mode, 0));
    };
}
Functional ftms1356(int mode) {
    return [=] {
        return ICalibrationConstantsFunctionalPtr(
            C::createConstantsFunctionalFtms1356(1.0, 2.0, 1e8, mode, 0));
    };
}
Functional linearFunctional() {
    return [] {
        return ICalibrationConstantsFunctionalPtr(
            boost::make_shared<C::CalibrationConstantsFunctionalLinear>(1.0, 2.0));
    };
}

std::type_index model(const std::type_info& type) {
    return type;
}

// TOF coefficients are compared with exact zero: 1e-300 already selects the quadratic model, and
// so does NaN, which is unequal to 0. Travine has a tolerance instead: with c1 = 1e6 a c2 of 1e-3
// or -1e-3 is still linear and 2e-3 is quadratic, while a negative c1 gives the quadratic model
// even for c2 = 0. FTMS modes 0 and 4 share one class, 1 and 5 another. Mode -1 appears in the
// message as an unsigned 32-bit number, 2^32 - 1 = 4294967295. Null functional constants count as
// an unknown type, not as differing types.
const DispatchCase kDispatch[] = {
    {"Tof1C2Zero", tof1(0.0), tof(), model(typeid(T::CalibrationTransformatorTOFLinear)),
     Error::None, ""},
    {"Tof1C2Tiny", tof1(1e-300), tof(), model(typeid(T::CalibrationTransformatorTOFQuadratic)),
     Error::None, ""},
    {"Tof1C2NaN", tof1(std::numeric_limits<double>::quiet_NaN()), tof(),
     model(typeid(T::CalibrationTransformatorTOFQuadratic)), Error::None, ""},
    {"Tof1CompensatedC2Zero", tof1Compensated(0.0), tof(),
     model(typeid(T::CalibrationTransformatorTOFLinear)), Error::None, ""},
    {"Tof2AllZero", tof2(0.0, 0.0, 0.0), tof(),
     model(typeid(T::CalibrationTransformatorTOF2Linear)), Error::None, ""},
    {"Tof2C2", tof2(1e-12, 0.0, 0.0), tof(),
     model(typeid(T::CalibrationTransformatorTOF2Quadratic)), Error::None, ""},
    {"Tof2C3", tof2(0.0, 1e-12, 0.0), tof(), model(typeid(T::CalibrationTransformatorTOF2Cubic)),
     Error::None, ""},
    {"Tof2C4", tof2(0.0, 0.0, 1e-12), tof(), model(typeid(T::CalibrationTransformatorTOF2Cubic)),
     Error::None, ""},
    {"Tof2CompensatedC2", tof2Compensated(1e-12, 0.0, 0.0), tof(),
     model(typeid(T::CalibrationTransformatorTOF2Quadratic)), Error::None, ""},
    {"TravineAtTheBoundary", travine(1e6, 1e-3), trap(),
     model(typeid(T::CalibrationTransformatorTravineLinear)), Error::None, ""},
    {"TravineNegativeSquareAtTheBoundary", travine(1e6, -1e-3), trap(),
     model(typeid(T::CalibrationTransformatorTravineLinear)), Error::None, ""},
    {"TravineBeyondTheBoundary", travine(1e6, 2e-3), trap(),
     model(typeid(T::CalibrationTransformatorTravineQuadratic)), Error::None, ""},
    {"TravineNegativeSlope", travine(-1.0, 0.0), trap(),
     model(typeid(T::CalibrationTransformatorTravineQuadratic)), Error::None, ""},
    {"IcrModeMinus1", ftms04(-1), ftmsPhysical(), kNoModel, Error::Runtime,
     "CalibrationTransformatorFactory::createTransformatorIcr: unknown ftms mode. Expected 0..6, "
     "but CalibMode = 4294967295"},
    {"IcrMode0", ftms04(0), ftmsPhysical(), model(typeid(T::CalibrationTransformatorFTMS04)),
     Error::None, ""},
    {"IcrMode1", ftms1356(1), ftmsPhysical(), model(typeid(T::CalibrationTransformatorFTMS15)),
     Error::None, ""},
    {"IcrMode2", ftms04(2), ftmsPhysical(), kNoModel, Error::InvalidArgument, kMode2},
    {"IcrMode3", ftms1356(3), ftmsPhysical(), kNoModel, Error::InvalidArgument, kMode36},
    {"IcrMode4", ftms04(4), ftmsPhysical(), model(typeid(T::CalibrationTransformatorFTMS04)),
     Error::None, ""},
    {"IcrMode5", ftms1356(5), ftmsPhysical(), model(typeid(T::CalibrationTransformatorFTMS15)),
     Error::None, ""},
    {"IcrMode6", ftms1356(6), ftmsPhysical(), kNoModel, Error::InvalidArgument, kMode36},
    {"IcrMode7", ftms04(7), ftmsPhysical(), kNoModel, Error::Runtime,
     "CalibrationTransformatorFactory::createTransformatorIcr: unknown ftms mode. Expected 0..6, "
     "but CalibMode = 7"},
    {"Linear", linearFunctional(), linearPhysical(),
     model(typeid(T::CalibrationTransformatorLinear)), Error::None, ""},
    {"Tof1WithFtmsPhysical", tof1(1e-3), ftmsPhysical(), kNoModel, Error::InvalidArgument,
     kTypesDiffer},
    {"Tof2WithTravinePhysical", tof2(0.0, 0.0, 0.0), trap(), kNoModel, Error::InvalidArgument,
     kTypesDiffer},
    {"TravineWithTofPhysical", travine(1.0, 0.0), tof(), kNoModel, Error::InvalidArgument,
     kTypesDiffer},
    {"FtmsWithTravinePhysical", ftms04(0), trap(), kNoModel, Error::InvalidArgument, kTypesDiffer},
    {"LinearWithoutPhysical", linearFunctional(), none(), kNoModel, Error::InvalidArgument,
     kTypesDiffer},
    {"UnknownFamily",
     [] { return ICalibrationConstantsFunctionalPtr(boost::make_shared<ViewlessFunctional>()); },
     tof(), kNoModel, Error::InvalidArgument, kTypeUnknown},
    {"NoFunctional", [] { return ICalibrationConstantsFunctionalPtr(); }, tof(), kNoModel,
     Error::InvalidArgument, kTypeUnknown},
};

class FactoryDispatch : public ::testing::TestWithParam<DispatchCase> {};

// Every row passes through the same body, and the branch that runs is compared with the expected
// outcome, so an unexpected success and an unexpected exception both fail.
TEST_P(FactoryDispatch, PicksTheModelOrRaisesTheExactText) {
    const DispatchCase& c = GetParam();
    const auto factory = boost::make_shared<T::CalibrationTransformatorFactory>();
    // Kept in a local variable because the clone check below needs the original pointer.
    const ICalibrationConstantsFunctionalPtr functional = c.functional();
    const ICalibrationConstantsPhysicalPtr physical = c.physical();
    try {
        const ICalibrationTransformatorPtr result =
            factory->createTransformator(functional, physical);
        // Stops a row that should have thrown before its result is compared with the placeholder
        // type.
        ASSERT_EQ(c.error, Error::None) << "no error";
        ASSERT_TRUE(result);
        // typeid on the dereferenced pointer gives the most derived class, so a subclass of the
        // expected model would fail. The null check above has to come first.
        EXPECT_EQ(std::type_index(typeid(*result)), c.model);
        // The result holds clones of the constants given.
        EXPECT_EQ(result->GetCalibrationType(), functional->GetCalibrationType());
        EXPECT_NE(result->GetFunctionalConstants().get(), functional.get());
        // A new transformator starts with offset 0 and no measurement mode info; neither is part
        // of the constants passed in.
        EXPECT_EQ(result->GetIndexOffset(), 0.0);
        EXPECT_FALSE(result->GetMeasurementModeInfo());
    } catch (const std::invalid_argument& error) {
        // For a row that expects a model, this comparison fails and prints the message of the
        // unexpected exception.
        EXPECT_EQ(c.error, Error::InvalidArgument) << error.what();
        EXPECT_STREQ(error.what(), c.text);
        EXPECT_TRUE(isTraced(error));
    } catch (const std::runtime_error& error) {
        // Reached for modes outside 0..6. An exception of any other class leaves the body and is
        // reported by the test framework.
        EXPECT_EQ(c.error, Error::Runtime) << error.what();
        EXPECT_STREQ(error.what(), c.text);
        EXPECT_TRUE(isTraced(error));
    }
}

INSTANTIATE_TEST_SUITE_P(Constants, FactoryDispatch, ::testing::ValuesIn(kDispatch),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A polynomial of no kind the factory decorates with.
class OtherPolynomial : public virtual ICalibrationPolynomial {
  public:
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<OtherPolynomial>(*this);
    }
    // The getters return fixed values and the setters discard their argument, so the class only
    // fulfils the interface and keeps no state.
    double GetParentMass() const override { return 0; }
    void SetParentMass(const double&) override {}
    double GetMinArg() const override { return 0; }
    void SetMinArg(const double&) override {}
    double GetMaxArg() const override { return 0; }
    void SetMaxArg(const double&) override {}
    bool IsEqual(ICalibrationPolynomialPtr) const override { return false; }
    std::vector<double> GetCoefficients() const override { return {}; }
    std::string ToString() const override { return {}; }
};

// The base model is chosen by the usual rules, so c2 = 1e-3 must give a quadratic TOF model inside
// the QPX decorator.
TEST(CalibrationTransformatorFactory, DecoratesWithQpxPolynomials) {
    const T::CalibrationTransformatorFactory factory;
    const ICalibrationTransformatorFactory& common = factory;
    // The second pair of parentheses runs the builder and yields the constants themselves. This
    // overload takes constants and builds the base model, whereas the one used further down takes
    // a finished transformator.
    const auto decorated =
        common.createDecoratedTransformator(tof1(1e-3)(), tof()(), makePolynomial({0.5, 1e-4}));
    const auto* qpx = dynamic_cast<const T::CalibrationTransformatorQPX*>(decorated.get());
    ASSERT_NE(qpx, nullptr);
    EXPECT_NE(dynamic_cast<const T::CalibrationTransformatorTOFQuadratic*>(
                  qpx->GetDecoratedTransformator()),
              nullptr);
    EXPECT_EQ(qpx->GetPolynomial()->GetCoefficients(), (std::vector<double>{0.5, 1e-4}));
    try {
        // The base model is valid here, so the error can only concern the polynomial.
        factory.createDecoratedTransformator(makeTofQuadratic(),
                                             boost::make_shared<OtherPolynomial>());
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "CalibrationTransformatorFactory::createDecoratedTransformator: invalid "
                     "transformator: type unknown");
    }
}

TEST(CalibrationTransformatorFactory, CreatorsFromNumbers) {
    const T::CalibrationTransformatorFactory factory;
    // The two numbers are the physical constants. Index 5 gives raw (5 + 3) / 4 = 2, and the
    // default functional constants leave that unchanged as the mass.
    const auto trap = factory.createTransformatorTrap(3.0, 4.0);
    ASSERT_TRUE(dynamic_cast<T::CalibrationTransformatorTravineLinear*>(trap.get()));
    const auto trapPhysical = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalTravine>(
        trap->GetPhysicalConstants());
    EXPECT_EQ(trapPhysical->GetBeginRawMass(), 3.0);
    EXPECT_EQ(trapPhysical->GetMeasurementsPerRawMass(), 4.0);
    EXPECT_DOUBLE_EQ(trap->IndexToMass(5), (5.0 + 3.0) / 4.0);  // c0 = 0, c1 = 1

    // Offset first, then slope: index 2 gives 10 + 3 * 2 = 16.
    const auto linear = factory.createTransformatorLinear(10.0, 3.0);
    ASSERT_TRUE(dynamic_cast<T::CalibrationTransformatorLinear*>(linear.get()));
    EXPECT_EQ(linear->IndexToMass(2), 16.0);

    // The last number is c2, and its zero selects the linear model just as in the dispatch table.
    const auto tof = factory.createTransformatorTof(2e4, 100.0, 1.5e4, 0.25, 0.0);
    ASSERT_TRUE(dynamic_cast<T::CalibrationTransformatorTOFLinear*>(tof.get()));

    // The single mode argument does two jobs: 5 selects the FTMS15 class and is also stored in the
    // physical constants, as the last check on them shows.
    const auto icr = factory.createTransformatorIcr(1000, 5, 0, true, 5e4, 9.5e5, 1.0, 2.0, 1e8);
    ASSERT_TRUE(dynamic_cast<T::CalibrationTransformatorFTMS15*>(icr.get()));
    const auto icrPhysical =
        boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalFTMS>(icr->GetPhysicalConstants());
    EXPECT_EQ(icrPhysical->GetSize(), 1000);
    EXPECT_EQ(icrPhysical->GetFreqLow(), 5e4);
    EXPECT_EQ(icrPhysical->GetFreqWidth(), 9.5e5);
    EXPECT_EQ(icrPhysical->GetCalibMode(), 5);
    // Mode 4 leads to the other FTMS class. The returned pointer is a temporary that lives until
    // the cast has been evaluated.
    ASSERT_TRUE(dynamic_cast<T::CalibrationTransformatorFTMS04*>(
        factory.createTransformatorIcr(1000, 4, 0, false, 5e4, 9.5e5, 0.0, 2.0, 1e8).get()));
}

TEST(CalibrationTransformatorFactory, IcrConstantsFromNumbers) {
    const T::CalibrationTransformatorFactory factory;
    // Constants for mode 3 can be created although the factory refuses to build a transformator
    // from them, and the same holds for mode 6 below.
    const auto flagged = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalFTMS1356>(
        factory.createConstantsFunctionalIcr(10, 3, 1, true, 1.0, 2.0, 3.0));
    ASSERT_TRUE(flagged);
    // The flag follows the boolean argument in both directions: true here, false for mode 6.
    EXPECT_TRUE(flagged->IsQuadraticFlagSet());
    EXPECT_EQ(flagged->GetCalibMode(), 3);
    EXPECT_EQ(flagged->GetFtmsRawMode(), 0);  // not taken from the numbers
    const auto unflagged = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalFTMS1356>(
        factory.createConstantsFunctionalIcr(10, 6, 0, false, 1.0, 2.0, 3.0));
    ASSERT_TRUE(unflagged);
    EXPECT_FALSE(unflagged->IsQuadraticFlagSet());
    EXPECT_EQ(factory.createConstantsFunctionalIcr(10, 4, 0, false, 1.0, 2.0, 3.0)->GetCalibMode(),
              4);
    // The values just outside 0..6 on either side. This creator's text names neither the class nor
    // the mode, unlike the one from createTransformatorIcr.
    for (const int mode : {-1, 7}) {
        try {
            factory.createConstantsFunctionalIcr(10, mode, 0, false, 1.0, 2.0, 3.0);
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "unknown icr mode in serialization");
        }
    }
    // Mode 2 is within the range but unsupported, so the exception class changes to
    // std::invalid_argument and the text gains the class prefix.
    try {
        factory.createConstantsFunctionalIcr(10, 2, 0, false, 1.0, 2.0, 3.0);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "CalibrationTransformatorFactory::createConstantsFunctionalIcr: mode 2 not "
                     "supported [QZ]");
    }
}

TEST(CalibrationTransformatorFactory, DirectCreatorsRefuseOtherFamilies) {
    const T::CalibrationTransformatorFactory factory;
    // FAIL returns only from this lambda, so one missing exception does not skip the calls that
    // follow. Comparing with a std::string compares the characters, not the pointers.
    const auto expectText = [](const std::function<void()>& call, const std::string& text) {
        try {
            call();
            FAIL() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), text);
        }
    };
    // Errors about the functional constants start with the fully qualified class name; the errors
    // about differing types checked at the end use the shorter unqualified form.
    const std::string head = "qorv::calibration::Transformation::CalibrationTransformatorFactory::";
    // In this first group the physical constants fit the creator and only the functional ones are
    // of another family, so the text shows which argument was checked.
    expectText([&] { factory.createTransformatorTof(travine(1, 0)(), tof()()); },
               head +
                   "createTransformatorTof: funcConsts is not of type "
                   "ICalibrationConstantsFunctionalTOF1");
    // TOF1 constants are not promoted to TOF2, even though both belong to time-of-flight
    // calibration.
    expectText([&] { factory.createTransformatorTof2(tof1(0)(), tof()()); },
               head +
                   "createTransformatorTof2: funcConsts is not of type "
                   "ICalibrationConstantsFunctionalTOF2");
    expectText([&] { factory.createTransformatorTrap(tof1(0)(), trap()()); },
               head +
                   "createTransformatorTrap: funcConsts is not of type "
                   "ICalibrationConstantsFunctionalTravine");
    expectText([&] { factory.createTransformatorIcr(tof1(0)(), ftmsPhysical()()); },
               head + "createTransformatorIcr: expected ICalibrationConstantsFunctionalFTMS");
    expectText([&] { factory.createTransformatorLinear(tof1(0)(), linearPhysical()()); },
               head +
                   "createTransformatorLinear: funcConsts is not of type "
                   "ICalibrationConstantsFunctionalLinear");
    // From here on the functional constants fit and the physical ones do not. A null physical
    // pointer gives the same text as one of the wrong family.
    expectText([&] { factory.createTransformatorTof(tof1(0)(), trap()()); }, kTypesDiffer);
    expectText([&] { factory.createTransformatorIcr(ftms04(4)(), tof()()); }, kTypesDiffer);
    expectText([&] { factory.createTransformatorIcr(ftms1356(5)(), none()()); }, kTypesDiffer);
}

TEST(CalibrationTransformatorFactory, DecoratesWithPsdPolynomialsSharingBoth) {
    const T::CalibrationTransformatorFactory factory;
    const auto base = makePsdBase();
    const auto polynomial = PsdSetup{}.polynomial();
    // Decorating a finished transformator copies nothing: the pointer checks below require the
    // very same base and polynomial. A later change to either is therefore visible through the
    // decorator, in contrast to createTransformator, which clones its constants.
    const auto decorated = factory.createDecoratedTransformator(base, polynomial);
    const auto* psd = dynamic_cast<const T::CalibrationTransformatorPSD*>(decorated.get());
    ASSERT_NE(psd, nullptr);
    EXPECT_EQ(psd->GetDecoratedTransformator(), base.get());
    EXPECT_EQ(psd->GetPolynomial(), polynomial);

    const ICalibrationTransformatorFactory& common = factory;
    // Starting from constants, the factory has to build its own base model, so the result is
    // compared by value and not by address.
    const auto fromConstants = common.createDecoratedTransformator(
        base->GetFunctionalConstants(), base->GetPhysicalConstants(), polynomial);
    EXPECT_TRUE(fromConstants->IsEqual(decorated));
    // The polynomial for the VOLB1 model is refused by this overload, although the factory can
    // build that model from numbers.
    EXPECT_THROW(factory.createDecoratedTransformator(base, VolbSetup{}.polynomial()),
                 std::invalid_argument);
}

TEST(CalibrationTransformatorFactory, PsdFromNumbers) {
    const T::CalibrationTransformatorFactory factory;
    const ICalibrationTransformatorFactory& common = factory;
    // The first five numbers are those of a plain TOF1 model in the order of
    // createTransformatorTof: time delay, time base, c0, c1 and c2. The non-zero c2 makes the
    // decorated model quadratic.
    const auto made =
        common.createTransformatorPsd(2e4, 100.0, 1.5e4, 0.25, 1e-3, 0.5, 2.0, 600.0, 500.0, 200000,
                                      900000, {0.5, 0.01, 1.0}, {0.1, 0.2, 0.3});
    const auto* psd = dynamic_cast<const T::CalibrationTransformatorPSD*>(made.get());
    ASSERT_NE(psd, nullptr);
    EXPECT_NE(dynamic_cast<const T::CalibrationTransformatorTOFQuadratic*>(
                  psd->GetDecoratedTransformator()),
              nullptr);
    // Apart from uRefFull, the expected polynomial comes from the defaults of PsdSetup, so those
    // defaults and the literals passed above must be changed together.
    PsdSetup expected;
    expected.uRefFull = 0.5;
    EXPECT_TRUE(psd->GetPolynomial()->IsEqual(expected.polynomial()));
    // Exact equality is intended: both models hold the same numbers and run the same arithmetic.
    EXPECT_EQ(psd->DIndexToMass(4e5), expected.make()->DIndexToMass(4e5));
}

TEST(CalibrationTransformatorFactory, VolbFromNumbers) {
    const T::CalibrationTransformatorFactory factory;
    const ICalibrationTransformatorFactory& common = factory;
    // The argument values differ from one another wherever a getter below reads them back, so two
    // swapped arguments would show up as a failed check.
    const auto made = common.createTransformatorVolb(
        1000.0, 2.0, 5.0, 6.0, 0.0, 640.0, 12.5, {0.0, 0.0, 1.0}, 512.0, 20.0, 5000.0, 10, 3000);
    const auto* volb = dynamic_cast<const T::CalibrationTransformatorVOLB1*>(made.get());
    ASSERT_NE(volb, nullptr);
    const auto polynomial =
        boost::dynamic_pointer_cast<ICalibrationPolynomialVOLB1>(volb->GetPolynomial());
    ASSERT_TRUE(polynomial);
    EXPECT_EQ(polynomial->GetVolbCoefficients(), (std::vector<double>{0.0, 0.0, 1.0}));
    EXPECT_EQ(polynomial->GetParentMass(), 640.0);
    EXPECT_EQ(polynomial->GetCalibrationParentMass(), 512.0);
    EXPECT_EQ(polynomial->GetVolbTime(), 12.5);
    // One argument, 12.5, supplies both the VOLB time and the correction time.
    EXPECT_EQ(polynomial->GetCorrectionTime(), 12.5);
    EXPECT_EQ(polynomial->GetMinCalibTime(), 20.0);
    EXPECT_EQ(polynomial->GetMaxArg(), 5000.0);
    EXPECT_EQ(polynomial->GetMinIndex(), 10);
    EXPECT_EQ(polynomial->GetMaxIndex(), 3000);
    // The index range 10 to 3000 is in force by default; the creator takes no argument to turn it
    // off.
    EXPECT_FALSE(polynomial->GetIgnoreIndexRange());
    EXPECT_EQ(polynomial->GetNumberOfCoefficients(), 3u);
    const auto physical =
        boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalTOF>(volb->GetPhysicalConstants());
    // Index 500 gives raw 2 * 500 + 1000 = 2000, less 12.5 is 1987.5, and times sqrt(1.25) the
    // mass is about 2222.09. The functional constants 5.0 and 6.0 do not enter this value.
    EXPECT_EQ(physical->GetTimeDelay(), 1000.0);
    EXPECT_EQ(physical->GetTimeBase(), 2.0);
    // raw = 2 index + 1000; mass = (640 / 512)^(1/2) (raw - 12.5).
    EXPECT_NEAR(volb->DIndexToMass(500.0), std::sqrt(640.0 / 512.0) * 1987.5, 1e-9);
}

}  // namespace
}  // namespace qorv::calibration::testing
