// The calibrator record ("V3.0CCalibrator ...") of plain calibrations and chains of decorators,
// and the tag-and-constants text.

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "FakeTransformators.hpp"
#include "TextFormat.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/DeserializeFromStringQPX.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorRawBoundsChecker.hpp"
#include "transformation/serialization/TransformatorSerializationHelpers.hpp"

namespace qorv::calibration::test {
namespace {

using Transformation::CalibrationPolynomialQPX;
using Transformation::CalibrationTransformatorIndexBoundsChecker;
using Transformation::CalibrationTransformatorRawBoundsChecker;
using Transformation::SerializeTransformatorTemplate;

// The expected records are compared character by character, so the trailing space here and the
// double spaces in the constants below are part of the format.
const std::string kHead = "V3.0CCalibrator ";
// Without an index checker in front, the flag is 0 and the bounds are the limits of a 32-bit
// signed integer.
const std::string kNoBounds = "0 -2147483648 2147483647 ";
const std::string kEmptyQPX =
    " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 "
    "endCQPXData ";
const std::string kAffineData = std::string(kAffineTag) + " data ";

// The text starts non-empty, so each comparison built on this helper also proves that the
// serializer replaces the content instead of appending to it.
std::string recordOf(const ICalibrationTransformator& calibration) {
    std::string text = "previous content";
    SerializeTransformatorTemplate(calibration, text);
    return text;
}

// The order of the arguments is c0, c2, minimum mass, maximum mass, whereas the record writes c2
// before c0. The differing values expose a swap.
ICalibrationPolynomialQPXPtr polynomial(const std::vector<double>& coefficients) {
    return boost::make_shared<CalibrationPolynomialQPX>(coefficients, 0.125, -1e-9, 100.0, 3000.0);
}

TEST(CalibratorRecord, PlainCalibrationHasNoBoundsAndTheEmptyQPXBlock) {
    EXPECT_EQ(recordOf(AffineTransformator()),
              kHead + "1 1 0 " + kNoBounds + kEmptyQPX + kAffineData);
    AffineTransformator tof2;
    // The calibration type is the first number after the head; the rest of the record doesn't
    // change with it.
    tof2.setCalibrationType(12);
    EXPECT_EQ(recordOf(tof2), kHead + "12 1 0 " + kNoBounds + kEmptyQPX + kAffineData);
}

TEST(CalibratorRecord, IndexOffsetIsWrittenAsAnIntegerIndex) {
    // The offset is written as offset + 0.5 cut toward zero. So 2.5 becomes 3.0 and gives 3, but
    // -0.7 becomes -0.2 and gives 0, and -1.7 becomes -1.2 and gives -1. For negative offsets this
    // isn't rounding to the nearest integer.
    const struct {
        double offset;
        const char* written;
    } cases[] = {{2.5, "3"}, {-0.7, "0"}, {-1.7, "-1"}, {0.49, "0"}, {123456.6, "123457"}};
    for (const auto& c : cases) {
        AffineTransformator calibration;
        calibration.SetIndexOffset(c.offset);
        EXPECT_EQ(recordOf(calibration),
                  kHead + "1 1 " + c.written + " " + kNoBounds + kEmptyQPX + kAffineData)
            << c.offset;
    }
}

TEST(CalibratorRecord, OnlyAnOutermostIndexCheckerWritesItsBounds) {
    // Bounds follow the same rule as the index offset: 10.4 + 0.5 = 10.9 gives 10, and 99.5 + 0.5
    // gives 100.
    const auto indexChecker =
        boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(makeAffine(), 10.4, 99.5);
    EXPECT_EQ(recordOf(*indexChecker), kHead + "1 1 0 1 10 100 " + kEmptyQPX + kAffineData);

    // Of two nested index checkers only the outer one is recorded: the bounds 10 and 100 are lost,
    // and the data text comes straight from the affine calibration.
    const CalibrationTransformatorIndexBoundsChecker outer(indexChecker, -3.0, 4.0);
    // -3 + 0.5 truncates toward zero to -2.
    EXPECT_EQ(recordOf(outer), kHead + "1 1 0 1 -2 4 " + kEmptyQPX + kAffineData);
    // The raw checker's own bounds 0 and 1 don't appear, and the outer part reports no index
    // bounds. Those of the wrapped checker survive only in the nested record.
    EXPECT_EQ(recordOf(CalibrationTransformatorRawBoundsChecker(indexChecker, 0.0, 1.0)),
              kHead + "1 1 0 " + kNoBounds + kEmptyQPX + recordOf(*indexChecker))
        << "a raw checker ends with the whole record of what it wraps";
}

TEST(CalibratorRecord, RawCheckerHoldsTheRecordOfTheWrappedCalibration) {
    // The head therefore appears twice: once for the raw checker, once for the calibration inside
    // it.
    const std::string record =
        recordOf(CalibrationTransformatorRawBoundsChecker(makeAffine(), 0, 1));
    EXPECT_EQ(record, kHead + "1 1 0 " + kNoBounds + kEmptyQPX + kHead + "1 1 0 " + kNoBounds +
                          kEmptyQPX + kAffineData);
}

TEST(CalibratorRecord, QPXDecoratorWritesItsPolynomialAndEndsWithWhatItWraps) {
    // Three coefficients are written with order 2, one less than their count, while the vector
    // text carries the count 3 itself.
    const std::vector<double> coefficients = {1e-3, -2.5e-7, 3.0};
    const auto indexChecker =
        boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(makeAffine(), 10.0, 20.0);
    // The index checker sits below the decorator here, so its bounds 10 and 20 are not written.
    const FakeQPXDecorator qpx(indexChecker, polynomial(coefficients), true);
    const std::string block = " V1.0CQPXData  Order 2 vCoeff V1.0VectorDouble 3 " +
                              g18(coefficients[0]) + " " + g18(coefficients[1]) + " " +
                              g18(coefficients[2]) + "  c2 " + g18(-1e-9) + " c0 " + g18(0.125) +
                              " minMass 100 maxMass 3000 bUse 1 endCQPXData ";
    // The outer calibration is the decorator: no bounds; the index checker's data text is the
    // affine calibration's.
    EXPECT_EQ(recordOf(qpx), kHead + "1 1 0 " + kNoBounds + block + kAffineData);

    // With the index checker outermost, one record carries both its bounds and the QPX block. The
    // flag false shows up as bUse 0, yet the polynomial's other values are still written.
    const CalibrationTransformatorIndexBoundsChecker overQpx(
        boost::make_shared<FakeQPXDecorator>(makeAffine(), polynomial({}), false), 1.0, 2.0);
    EXPECT_EQ(recordOf(overQpx), kHead + "1 1 0 1 1 2 " +
                                     " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 0  c2 " +
                                     g18(-1e-9) + " c0 " + g18(0.125) +
                                     " minMass 100 maxMass 3000 bUse 0 endCQPXData " + kAffineData)
        << "found one level down; an empty polynomial is written with order 0";
}

TEST(CalibratorRecord, QPXBlockReadsBackExactly) {
    // The values are chosen to be hard to print: 0.1 and -1/3 have no finite binary form, one is
    // very large, and -4.9e-324 is the smallest subnormal double. Too few digits would break the
    // exact comparison below.
    const std::vector<double> coefficients = {0.1, -1.0 / 3.0, 6.02214076e23, -4.9e-324};
    const std::string record =
        recordOf(FakeQPXDecorator(makeAffine(), polynomial(coefficients), true));
    // The reader expects the stream to stand at the QPX block, so the head, type, offset and
    // bounds are cut off first.
    std::istringstream in(record.substr(record.find(" V1.0CQPXData")));
    bool useQpx = false;
    const ICalibrationPolynomialQPXPtr read = deserializeFromStringQPX(in, useQpx);
    ASSERT_TRUE(read);
    EXPECT_TRUE(useQpx);
    EXPECT_EQ(read->GetCoefficients(), coefficients);
    EXPECT_EQ(read->GetC0(), 0.125);
    EXPECT_EQ(read->GetC2(), -1e-9);
    std::string rest;
    in >> rest;
    // The next word is the data tag, so the reader consumes its block and nothing after it.
    // Whoever reads the remaining record depends on that.
    EXPECT_EQ(rest, kAffineTag);

    std::istringstream empty(kEmptyQPX);
    // The flag starts as true to show that the reader resets it. The empty block gives a null
    // pointer, not a polynomial without coefficients.
    useQpx = true;
    EXPECT_FALSE(deserializeFromStringQPX(empty, useQpx));
    EXPECT_FALSE(useQpx);
}

TEST(CalibratorRecord, RemainingCalibrationWithoutSerializationIsRefused) {
    const auto bare = boost::make_shared<BareAffineTransformator>();
    std::string text = "kept";
    try {
        SerializeTransformatorTemplate(*bare, text);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below can't swallow it.
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "remaining transformer does not offer serialization interface");
    }
    // A refused serialization leaves the caller's text as it was.
    EXPECT_EQ(text, "kept");
    // The decorator can be serialized itself, but its record ends with the data of what it wraps,
    // so the refusal of the inner calibration passes through and the text is again untouched.
    const FakeQPXDecorator qpx(bare, polynomial({1.0}), true);
    EXPECT_THROW(qpx.SerializeToString(text), std::invalid_argument);
    EXPECT_EQ(text, "kept");
}

class PraefixAndConstants : public ::testing::Test {
  protected:
    // Gives the expected text of one set of constants from its own serializer, so these tests
    // don't fix the number format of the constants.
    static std::string serialized(const boost::shared_ptr<ICalibrationSerializationConstants>& c) {
        std::string text;
        c->Serialize(text);
        return text;
    }

    ICalibrationConstantsPhysicalPtr physical = Constants::createConstantsPhysicalTof(12.5, 0.25);
    ICalibrationConstantsFunctionalPtr functional =
        Constants::createConstantsFunctionalTof1(1.5, 2.0e6, -3.25e-4);
};

TEST_F(PraefixAndConstants, WritesTagPhysicalAndFunctionalText) {
    const auto calibration = makeAffine();
    // Both sets are needed: with the physical one alone the call is refused, as the last part of
    // the next test shows.
    calibration->SetPhysicalConstants(physical);
    calibration->SetFunctionalConstants(functional);
    std::ostringstream os;
    // Text already in the stream must survive, because this function appends to it, unlike the
    // record serializer, which replaces its string.
    os << "before ";
    Transformation::SerializePraefixAndConstants(calibration, os);
    // A single space follows the tag, and nothing is inserted between the two constants texts. The
    // casts are needed because Serialize belongs to a separate interface.
    EXPECT_EQ(
        os.str(),
        "before " + std::string(kAffineTag) + " " +
            serialized(boost::dynamic_pointer_cast<ICalibrationSerializationConstants>(physical)) +
            serialized(
                boost::dynamic_pointer_cast<ICalibrationSerializationConstants>(functional)));
}

TEST_F(PraefixAndConstants, RefusesCalibrationsWithoutSerializationOrConstants) {
    // The expected messages contain a line break followed by twelve tabs, so they are compared in
    // full.
    const std::string tabs(12, '\t');
    std::ostringstream os;
    // A null pointer and a calibration without the serialization interface are refused with the
    // same message.
    for (const ICalibrationTransformatorPtr& calibration :
         {ICalibrationTransformatorPtr(),
          ICalibrationTransformatorPtr(boost::make_shared<BareAffineTransformator>())}) {
        try {
            Transformation::SerializePraefixAndConstants(calibration, os);
            FAIL() << "expected an error";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(
                std::string(error.what()),
                "qorv::calibration::Transformation::SerializePraefixAndConstants("
                "ICalibrationTransformatorPtr transformer, std::ostringstream &  os):\n" +
                    tabs +
                    "transformator does not offer ICalibrationSerializationTransformatorsPtr");
        }
    }
    // The interface is checked before anything is written, so both refusals leave the stream
    // empty.
    EXPECT_EQ(os.str(), "");

    // This calibration passes the interface check but lacks functional constants, which is noticed
    // later and gives a different message.
    const auto onlyPhysical = makeAffine();
    onlyPhysical->SetPhysicalConstants(physical);
    try {
        Transformation::SerializePraefixAndConstants(onlyPhysical, os);
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()),
                  "qorv::calibration::Transformation::SerializePraefixAndConstants( "
                  "qorv::calibration::ICalibrationTransformatorPtr transformer, "
                  "std::ostringstream &  os ):\n" +
                      tabs + "transformator does not hold valid physical and functional constants");
    }
    // A caller that catches this error must not go on using the stream as if nothing had been
    // added.
    EXPECT_EQ(os.str(), std::string(kAffineTag) + " ") << "the tag is already written";
}

}  // namespace
}  // namespace qorv::calibration::test
