/*
 * Checks that the builders turn one database row into the right m/z or mobility calibration object
 * and refuse rows whose values cannot be used. The fixture evaluates a SELECT of literals in place
 * of a stored table, and a builder reads that row from index kFirst on. The tests then inspect the
 * object's class and constants, or compare the error's type and text. Integers outside the target
 * type have to be reported, since cutting them to 32 bits could turn them into valid ones.
 */
#include "qorv/io/calibration/ModelBuilders.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>
#include <boost/pointer_cast.hpp>

#include "CalibrationDatabase.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/calibration/MzModelType.hpp"
#include "qorv/test/ErrorKinds.hpp"

namespace qorv::io::calibration {
namespace {

namespace cal = qorv::calibration;
namespace tr = qorv::calibration::Transformation;
using qorv::test::errorText;
using qorv::test::plainErrorText;
using qorv::test::tracedErrorText;
using testing::CalibrationDatabase;

constexpr int kFirst = 2;  // Id and ModelType come first
constexpr double kDelay = 12.5;
constexpr double kBase = 0.25;

// The query standing on one row of literal values "Id, ModelType, <values>".
class ModelBuildersTest : public ::testing::Test {
  protected:
    // The result refers to the fixture's one query, so the next call replaces the row behind an
    // earlier reference. Build from a row before asking for another.
    CppSQLite3Query& row(const std::string& values) {
        // The two leading ones fill the places of Id and ModelType, which puts the first literal
        // at index 2, the value of kFirst.
        query_ = data_.db.execQuery("SELECT 1, 1, " + values);
        return query_;
    }

  private:
    // Declared before the query, so that it is destroyed after it and the query does not outlive
    // its database.
    CalibrationDatabase data_;
    CppSQLite3Query query_;
};

template <class T, class P>
bool is(const P& pointer) {
    // Also true for a class derived from T, and false for a null pointer, so an absent object
    // shows up as a failed expectation instead of a crash.
    return dynamic_cast<const T*>(pointer.get()) != nullptr;
}

TEST_F(ModelBuildersTest, TofRowsGiveTof1QuadraticOrTof2CubicConstants) {
    // The fourth and fifth coefficients decide the class: both 0 give the quadratic TOF1 form, and
    // either one different from 0, even 1e-12, gives the cubic TOF2 form.
    const auto tof1 = getMzTrafoTof(row("1.5, 80000.0, 0.002, 0.0, 0.0"), kFirst, kDelay, kBase);
    ASSERT_TRUE(is<tr::CalibrationTransformatorTOFQuadratic>(tof1));
    const auto f1 = boost::dynamic_pointer_cast<cal::ICalibrationConstantsFunctionalTOF1>(
        tof1->GetFunctionalConstants());
    ASSERT_TRUE(f1);
    EXPECT_EQ(f1->GetC0(), 1.5);
    EXPECT_EQ(f1->GetC1(), 80000.0);
    EXPECT_EQ(f1->GetC2(), 0.002);
    const auto physical = boost::dynamic_pointer_cast<cal::ICalibrationConstantsPhysicalTOF>(
        tof1->GetPhysicalConstants());
    ASSERT_TRUE(physical);
    EXPECT_EQ(physical->GetTimeDelay(), kDelay);
    EXPECT_EQ(physical->GetTimeBase(), kBase);

    // NULL counts as 0 here, so a row without the two higher coefficients stays quadratic.
    EXPECT_TRUE(is<tr::CalibrationTransformatorTOFQuadratic>(
        getMzTrafoTof(row("1.5, 80000.0, 0.002, NULL, NULL"), kFirst, kDelay, kBase)));

    const auto tof2 = getMzTrafoTof(row("1.5, 80000.0, 0.002, 0.0, 1e-12"), kFirst, kDelay, kBase);
    ASSERT_TRUE(is<tr::CalibrationTransformatorTOF2Cubic>(tof2));
    const auto f2 = boost::dynamic_pointer_cast<cal::ICalibrationConstantsFunctionalTOF2>(
        tof2->GetFunctionalConstants());
    ASSERT_TRUE(f2);
    EXPECT_EQ(f2->GetC0(), 1.5);
    EXPECT_EQ(f2->GetC3(), 0.0);
    EXPECT_TRUE(is<tr::CalibrationTransformatorTOF2Cubic>(
        getMzTrafoTof(row("1.5, 80000.0, 0.002, 1e-9, 0.0"), kFirst, kDelay, kBase)));
}

TEST_F(ModelBuildersTest, TofRowsNeedFiveCoefficientColumns) {
    // Four values leave the fifth coefficient's column outside the row, which is an error of the
    // query and not the same as a NULL in it.
    const auto thrown = errorText<CppSQLite3Exception>(
        [&] { getMzTrafoTof(row("1.5, 80000.0, 0.002, 0.0"), kFirst, kDelay, kBase); });
    EXPECT_NE(thrown, qorv::test::kNoError);
}

TEST_F(ModelBuildersTest, TimeBaseThatIsZeroOrNotFiniteIsCorruptData) {
    const double inf = std::numeric_limits<double>::infinity();
    // -0.0 compares equal to 0.0, while NaN and the infinities differ from 0 and need the check
    // for finite values.
    for (const double base : {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        for (const bool qpx : {false, true}) {
            const auto thrown = tracedErrorText<CorruptDataError>([&] {
                if (qpx) {
                    // The row itself is usable, with a coefficient count of 0 at the end, so the
                    // time base is the one cause of the error.
                    getMzTrafoTofQpx(row("1.5, 80000.0, 0.002, 0, 0, 0, 1000, 0"), kFirst, kDelay,
                                     base);
                } else {
                    getMzTrafoTof(row("1.5, 80000.0, 0.002, 0.0, 0.0"), kFirst, kDelay, base);
                }
            });
            EXPECT_EQ(thrown, "Digitizer time base is 0 or not finite.") << base;
        }
    }
}

TEST_F(ModelBuildersTest, QpxRowsGiveADecoratorOverATof1Base) {
    // In order: three TOF1 coefficients, the polynomial's C0 and C2, its minimum and maximum mass,
    // the count 3 and then three coefficients. The last value, 99.0, lies beyond the count and
    // must not be read as a coefficient.
    const auto qpx = getMzTrafoTofQpx(
        row("1.5, 80000.0, 0.002, 0.1, 0.3, 100.0, 2000.0, 3, 1e-4, 2e-6, -3e-9, 99.0"), kFirst,
        kDelay, kBase);
    const auto* decorator = dynamic_cast<const cal::ICalibrationTransformatorQPX*>(qpx.get());
    ASSERT_NE(decorator, nullptr);
    EXPECT_NE(dynamic_cast<const tr::CalibrationTransformatorTOFQuadratic*>(
                  decorator->GetDecoratedTransformator()),
              nullptr);
    const auto polynomial = decorator->GetPolynomial();
    EXPECT_EQ(polynomial->GetCoefficients(), (std::vector<double>{1e-4, 2e-6, -3e-9}));
    EXPECT_EQ(polynomial->GetC0(), 0.1);
    EXPECT_EQ(polynomial->GetC2(), 0.3);
    EXPECT_EQ(polynomial->GetMinMass(), 100.0);
    EXPECT_EQ(polynomial->GetMaxMass(), 2000.0);
}

TEST_F(ModelBuildersTest, QpxCountsOfZeroOrLessGiveNoCoefficients) {
    // The 5.0 after the count must be ignored in all four cases. A negative count converted to an
    // unsigned size would become huge, so it has to be caught before that.
    for (const char* count : {"0", "-1", "-9223372036854775808", "NULL"}) {
        const auto qpx = getMzTrafoTofQpx(
            row(std::string("1.5, 80000.0, 0.002, 0.1, 0.3, 100.0, 2000.0, ") + count + ", 5.0"),
            kFirst, kDelay, kBase);
        const auto* decorator = dynamic_cast<const cal::ICalibrationTransformatorQPX*>(qpx.get());
        ASSERT_NE(decorator, nullptr);
        EXPECT_TRUE(decorator->GetPolynomial()->GetCoefficients().empty()) << count;
    }
}

TEST_F(ModelBuildersTest, QpxCountBeyondTheRowIsCorruptDataNotAnAllocation) {
    // Two columns follow the count, so 3 is the smallest count that is too large. 4294967298 is
    // 2^32 + 2 and would match the two columns if it were cut to 32 bits.
    for (const char* count : {"3", "4294967298", "9223372036854775807"}) {
        const auto thrown = tracedErrorText<CorruptDataError>([&] {
            getMzTrafoTofQpx(row(std::string("1.5, 80000.0, 0.002, 0.1, 0.3, 100.0, 2000.0, ") +
                                 count + ", 1.0, 2.0"),
                             kFirst, kDelay, kBase);
        });
        EXPECT_EQ(thrown, std::string("QPX coefficient count ") + count +
                              " exceeds the 2 columns of the row after it.");
    }
}

TEST_F(ModelBuildersTest, TravineRowsAreLinearExactlyWhenTheThirdValueIsZero) {
    struct Case {
        const char* third;
        bool linear;
    };
    // The comparison is exact, without a tolerance: 1e-300 already gives the quadratic class. -0.0
    // equals 0, and NULL is read as 0.
    for (const Case& c : {Case{"0.0", true}, Case{"-0.0", true}, Case{"NULL", true},
                          Case{"1e-300", false}, Case{"0.5", false}}) {
        const auto travine =
            getMzTrafoTravine(row(std::string("2.0, 0.5, ") + c.third + ", 10.0, 4.0"), kFirst);
        EXPECT_EQ(is<tr::CalibrationTransformatorTravineLinear>(travine), c.linear) << c.third;
        EXPECT_EQ(is<tr::CalibrationTransformatorTravineQuadratic>(travine), !c.linear);
        const auto physical =
            boost::dynamic_pointer_cast<cal::ICalibrationConstantsPhysicalTravine>(
                travine->GetPhysicalConstants());
        ASSERT_TRUE(physical);
        EXPECT_EQ(physical->GetBeginRawMass(), 10.0);
        EXPECT_EQ(physical->GetMeasurementsPerRawMass(), 4.0);
    }
}

TEST_F(ModelBuildersTest, FtmsRowsFeedConstantsInColumnOrder) {
    const auto ftms04 =
        getMzTrafoFtms04(row("4, 1.25, 200000.0, 0, 1000.0, 500000.0, 65536"), kFirst);
    EXPECT_TRUE(is<tr::CalibrationTransformatorFTMS04>(ftms04));
    EXPECT_EQ(ftms04->GetCalibMode(), 4);
    auto physical = boost::dynamic_pointer_cast<cal::ICalibrationConstantsPhysicalFTMS>(
        ftms04->GetPhysicalConstants());
    ASSERT_TRUE(physical);
    EXPECT_EQ(physical->GetFreqWidth(), 500000.0);
    EXPECT_EQ(physical->GetSize(), 65536);

    // This row has one value more than the one above, 0.001 after the mode, so the later columns
    // move one to the right: the size is at index 9 and not 8.
    const auto ftms15 =
        getMzTrafoFtms1356(row("5, 0.001, 1.25, 200000.0, 0, 1000.0, 400000.0, 32768"), kFirst);
    EXPECT_TRUE(is<tr::CalibrationTransformatorFTMS15>(ftms15));
    EXPECT_EQ(ftms15->GetCalibMode(), 5);
    physical = boost::dynamic_pointer_cast<cal::ICalibrationConstantsPhysicalFTMS>(
        ftms15->GetPhysicalConstants());
    ASSERT_TRUE(physical);
    EXPECT_EQ(physical->GetFreqWidth(), 400000.0);
    EXPECT_EQ(physical->GetSize(), 32768);
}

TEST_F(ModelBuildersTest, FtmsIntegersBeyondIntAreRefusedNotCut) {
    // 4294967300 would read as 4 when cut to 32 bits.
    const auto thrown = errorText<std::bad_cast>([&] {
        getMzTrafoFtms04(row("4294967300, 1.25, 200000.0, 0, 1000.0, 500000.0, 65536"), kFirst);
    });
    EXPECT_EQ(thrown, "bad numeric conversion: positive overflow");
}

// ndelay, ncycles, vstart, vend, transit time, degree, c0, c1, vmin, vmax
constexpr const char* kRampRow = "10, 1000, 200.0, 50.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0";

TEST_F(ModelBuildersTest, VoltageRampRowGivesTheMobilityCalibration) {
    const auto mobility = getMobTrafoLvrT4T3(row(kRampRow), kFirst);
    ASSERT_TRUE(mobility);
    const auto ramp = mobility->getVoltageRamp();
    EXPECT_EQ(ramp.ndelay(), 10);
    EXPECT_EQ(ramp.ncycles(), 1000);
    EXPECT_EQ(ramp.vstart(), 200.0);
    EXPECT_EQ(ramp.vend(), 50.0);
    EXPECT_EQ(mobility->getTransitTime(), 2.5);
    EXPECT_EQ(mobility->getCoefficients(), (std::vector<double>{0.5, 100.0, 60.0, 180.0}));
    // By hand, 0.5 + 100 / 100 is 1.5, so a voltage of 100 gives about 0.667. The value is
    // computed and not just passed on, hence the comparison that allows for rounding.
    EXPECT_DOUBLE_EQ(mobility->voltageToOneOverK0(100.0), 1.0 / (0.5 + 100.0 / 100.0));
}

TEST_F(ModelBuildersTest, VoltageRampIntegersAreCheckedBeforeNarrowing) {
    struct Case {
        const char* values;
        const char* error;
    };
    // A negative ndelay or degree is refused rather than wrapped, and 70000 is beyond the range of
    // ncycles. 4294967297 is 2^32 + 1 and would become the supported degree 1 if cut to 32 bits.
    const Case cases[] = {
        {"-1, 1000, 200.0, 50.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0",
         "bad numeric conversion: negative overflow"},
        {"10, 70000, 200.0, 50.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0",
         "bad numeric conversion: positive overflow"},
        // Cut to 32 bits this would be 10.
        {"4294967306, 1000, 200.0, 50.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0",
         "bad numeric conversion: positive overflow"},
        {"10, 1000, 200.0, 50.0, 2.5, -1, 0.5, 100.0, 60.0, 180.0",
         "bad numeric conversion: negative overflow"},
        {"10, 1000, 200.0, 50.0, 2.5, 4294967297, 0.5, 100.0, 60.0, 180.0",
         "bad numeric conversion: positive overflow"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorText<std::bad_cast>([&] { getMobTrafoLvrT4T3(row(c.values), kFirst); }),
                  c.error)
            << c.values;
    }
}

TEST_F(ModelBuildersTest, VoltageRampRowErrorsOfDegreeRampAndCoefficients) {
    struct Case {
        const char* values;
        const char* error;
    };
    // A NULL degree reads as 0 and is refused like 2. In the case of the too large vmax, the
    // denominator c0 + c1 / V is -1 + 100 / 100 = 0 at V = 100, so 1/K0 has no value there. In the
    // last case the slope c1 / (c0 * V + c1)^2 is about 1e-700 at V = 1, which a double can only
    // hold as 0.
    const Case cases[] = {
        {"10, 1000, 200.0, 50.0, 2.5, NULL, 0.5, 100.0, 60.0, 180.0",
         "LVR: unsupported degree != 1."},
        {"10, 1000, 200.0, 50.0, 2.5, 2, 0.5, 100.0, 60.0, 180.0", "LVR: unsupported degree != 1."},
        {"10, 1000, 200.0, 200.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0", "Vend must be != Vstart."},
        {"10, 0, 200.0, 50.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0", "ncycles must be > 0."},
        {"10, 1000, 50.0, 200.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0",
         "Ramp in positive mode must be decreasing."},
        {"10, 1000, -50.0, -200.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0",
         "Ramp in negative mode must be increasing."},
        {"10, 1000, -50.0, 20.0, 2.5, 1, 0.5, 100.0, 60.0, 180.0",
         "Voltage ramp has zero crossing (not allowed)."},
        {"10, 1000, 200.0, 50.0, 2.5, 1, 0.5, 0.0, 60.0, 180.0",
         "c1, vmin and vmax must be strictly positive."},
        {"10, 1000, 200.0, 50.0, 2.5, 1, 0.5, 100.0, 180.0, 60.0",
         "vmax must be larger than vmin."},
        {"10, 1000, 200.0, 50.0, 2.5, 1, -1.0, 100.0, 10.0, 100.0", "vmax is too large."},
        {"10, 1000, 200.0, 50.0, 2.5, 1, 1e200, 1e-300, 1.0, 2.0",
         "Slopes at vmin and vmax must be strictly positive."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tracedErrorText([&] { getMobTrafoLvrT4T3(row(c.values), kFirst); }), c.error)
            << c.values;
    }
    // Degree 0 is checked apart to pin the type as well: the stored row is at fault, so the error
    // must be a CorruptDataError.
    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] {
                  getMobTrafoLvrT4T3(row("10, 1000, 200.0, 50.0, 2.5, 0, 0.5, 100.0, 60.0, 180.0"),
                                     kFirst);
              }),
              "LVR: unsupported degree != 1.");
}

TEST(MzModelTypeTest, StoredModelTypesOneToFive) {
    EXPECT_EQ(toMzModelType(1), MzModelType::Tof);
    EXPECT_EQ(toMzModelType(2), MzModelType::TofQpx);
    EXPECT_EQ(toMzModelType(3), MzModelType::Travine);
    EXPECT_EQ(toMzModelType(4), MzModelType::Ftms04);
    EXPECT_EQ(toMzModelType(5), MzModelType::Ftms1356);
    // 0 and 6 lie just outside the range; 4294967297 is 2^32 + 1 and would pass as Tof if it were
    // cut to 32 bits before the check.
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{6}, std::int64_t{7},
                                     std::int64_t{-1}, std::int64_t{4294967297}}) {
        EXPECT_EQ(plainErrorText<std::invalid_argument>([&] { toMzModelType(value); }),
                  "Unknown m / z calibration model " + std::to_string(value));
    }
}

}  // namespace
}  // namespace qorv::io::calibration
