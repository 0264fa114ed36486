// Serialize, Deserialize and ToString of every constants class and of the QPX polynomial,
// against texts built independently with printf formats.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "TextFormat.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1TemperatureCompensation.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2TemperatureCompensation.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

namespace qorv::calibration {
namespace {

using namespace Constants;
using test::g15;
using test::g18;
using test::g6;
using Transformation::CalibrationPolynomialQPX;

// Tag, count, then the values, each followed by a blank. {10, -0.1} gives V1.0VectorDouble 2 10
// -0.100000000000000006 and an empty vector still writes the tag with count 0.
std::string vectorText(const std::vector<double>& values) {
    std::string text = "V1.0VectorDouble " + std::to_string(values.size()) + " ";
    for (const double value : values) {
        text += g18(value) + " ";
    }
    return text;
}

// The interface that a implements picks the IsEqual to call, and b is cast to that same interface.
// If b belongs to another family, IsEqual receives a null pointer. A null a matches no interface
// and gives false.
bool equalObjects(const ICloneablePtr& a, const ICloneablePtr& b) {
    if (const auto functional = boost::dynamic_pointer_cast<ICalibrationConstantsFunctional>(a)) {
        return functional->IsEqual(boost::dynamic_pointer_cast<ICalibrationConstantsFunctional>(b));
    }
    if (const auto physical = boost::dynamic_pointer_cast<ICalibrationConstantsPhysical>(a)) {
        return physical->IsEqual(boost::dynamic_pointer_cast<ICalibrationConstantsPhysical>(b));
    }
    const auto polynomial = boost::dynamic_pointer_cast<ICalibrationPolynomial>(a);
    return polynomial &&
           polynomial->IsEqual(boost::dynamic_pointer_cast<ICalibrationPolynomial>(b));
}

// ToString is reached through three separate interfaces, tried in the same order as in
// equalObjects. The object must implement one of them, since the last cast is used without a
// check.
std::string toString(const ICloneablePtr& object) {
    if (const auto functional =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctional>(object)) {
        return functional->ToString();
    }
    if (const auto physical = boost::dynamic_pointer_cast<ICalibrationConstantsPhysical>(object)) {
        return physical->ToString();
    }
    return boost::dynamic_pointer_cast<ICalibrationPolynomial>(object)->ToString();
}

// One object with its expected texts. Deserialize changes its target, so the entry holds factories
// instead of objects, and a test can build a fresh original and a fresh target.
struct TextCase {
    const char* name;
    std::function<ICloneablePtr()> make;
    // An object of the same class with other values, to read the text into.
    std::function<ICloneablePtr()> makeOther;
    std::string serialized;
    std::string text;  // ToString
    // Text that follows the serialized values on the line, as Deserialize returns it.
    std::string restAfterRead;
};

const std::vector<double> kTemperatures = {25.5, 30.125};
// -0.1 has no exact binary form: 18 digits write -0.100000000000000006 and 6 digits write -0.1, so
// a text with the wrong precision does not match.
const std::vector<double> kFactors = {10.0, -0.1};

// The "other" objects of the time-of-flight families hold another calib mode, so that reading
// the written -1 back is seen.
constexpr int kOtherCalibMode = 5;

// Changes the object in place and returns the same pointer, so that it can wrap a make_shared call
// inside a return statement.
template <class Constants>
boost::shared_ptr<Constants> withOtherCalibMode(boost::shared_ptr<Constants> constants) {
    constants->SetCalibMode(kOtherCalibMode);
    return constants;
}

// Builds the expected texts from the same numbers that go into the constructors. The compensated
// texts start with the full plain text of their family and add to it, so those pieces are made
// once. Lambdas that need the local numbers capture them by value because they run after this
// function has returned.
std::vector<TextCase> textCases() {
    const double c0 = 0.1;
    const double c1 = 2000.000123;
    const double c2 = -1.5e-7;
    const double c3 = 3e-12;
    const double c4 = 0.75;
    // The TOF1 line shows a1 next to c1, and the compensated tail writes a1 where the plain text
    // has c1. Here it is about 499999969.25, which 6 digits round to 5e+08.
    const double a1 = 1e12 / c1;
    const std::string tof1Text = g18(c0) + " " + g18(c1) + " " + g18(c2) + " -1 ";
    const std::string tof1Line = "\tCalibrationConstantsFunctionalTOF1[ c0 = " + g6(c0) +
                                 ", c1 = " + g6(c1) + ", c2 = " + g6(c2) +
                                 ", calibMode = -1 (corresponding to a1 = " + g6(a1) + ")] \n";
    const std::string tof2Text =
        g18(c0) + " " + g18(c1) + " " + g18(c2) + " " + g18(c3) + " " + g18(c4) + " -1 ";
    // Uses 15 digits where the TOF1 line uses 6, so c1 reads 2000.000123 here and 2000 there.
    const std::string tof2Line = "\tCalibrationConstantsFunctionalTOF2[ c0 = " + g15(c0) +
                                 ", c1 = " + g15(c1) + ", c2 = " + g15(c2) + ", c3 = " + g15(c3) +
                                 ", c4 = " + g15(c4) + ", calibMode = -1] \n";
    // What the temperature-compensated forms write after the vectors.
    const std::string compensatedTail = g18(c0) + " " + g18(a1) + " " + g18(c2) + " 1 ";
    // Differs from the compensated tail only in the closing 0 instead of 1; it goes with the entry
    // that has no temperatures.
    const std::string uncompensatedTail = g18(c0) + " " + g18(a1) + " " + g18(c2) + " 0 ";
    // Three vectors are written although the constructor takes two. The first holds as many zeros
    // as there are temperatures: two here, none in the entry without temperatures.
    const std::string vectors =
        vectorText({0, 0}) + vectorText(kTemperatures) + vectorText(kFactors);
    const std::string temperatureList = g6(25.5) + ", " + g6(30.125);
    const std::string factorList = g6(10.0) + ", " + g6(-0.1);

    return {
        {"TOF1", [=] { return boost::make_shared<CalibrationConstantsFunctionalTOF1>(c0, c1, c2); },
         [] {
             return withOtherCalibMode(
                 boost::make_shared<CalibrationConstantsFunctionalTOF1>(9, 9, 9));
         },
         tof1Text, tof1Line, " "},
        {"TOF1 temperature-compensated",
         [=] {
             // The compensation mode 3 is written between the calib mode and the vectors. Reading
             // stops after the third vector, so the tail with a1 comes back as unread text.
             return boost::make_shared<CalibrationConstantsFunctionalTOF1TemperatureCompensation>(
                 c0, c1, c2, kTemperatures, kFactors, 3);
         },
         [] {
             // Holds vectors of length 1 against 2 in the text, so the read has to replace
             // contents and length, not append.
             return withOtherCalibMode(
                 boost::make_shared<CalibrationConstantsFunctionalTOF1TemperatureCompensation>(
                     9, 9, 9, std::vector<double>{1}, std::vector<double>{2}, 2));
         },
         tof1Text + "3 " + vectors + compensatedTail,
         tof1Line +
             "\tCalibrationConstantsFunctionalTOF1TemperatureCompensation[ compensation mode = 3, "
             "temperatures: (" +
             temperatureList + "), correction factors: (" + factorList + ")] \n",
         " " + compensatedTail},
        {"TOF2",
         [=] { return boost::make_shared<CalibrationConstantsFunctionalTOF2>(c0, c1, c2, c3, c4); },
         [] {
             return withOtherCalibMode(
                 boost::make_shared<CalibrationConstantsFunctionalTOF2>(9, 9, 9, 9, 9));
         },
         tof2Text, tof2Line, " "},
        {"TOF2 temperature-compensated",
         [=] {
             // The same layout behind the TOF2 values. In ToString a blank follows the
             // compensation mode here, where the TOF1 form has a comma and a blank; the comparison
             // is exact.
             return boost::make_shared<CalibrationConstantsFunctionalTOF2TemperatureCompensation>(
                 c0, c1, c2, c3, c4, kTemperatures, kFactors, 1);
         },
         [] {
             return withOtherCalibMode(
                 boost::make_shared<CalibrationConstantsFunctionalTOF2TemperatureCompensation>(
                     9, 9, 9, 9, 9, std::vector<double>{}, std::vector<double>{}, 0));
         },
         tof2Text + "1 " + vectors + compensatedTail,
         tof2Line +
             "\tCalibrationConstantsFunctionalTOF2TemperatureCompensation[ compensation mode = 1 "
             "temperatures: (" +
             temperatureList + "), correction factors: (" + factorList + ")] \n",
         " " + compensatedTail},
        {"TOF1 temperature-compensated, mode 2 without temperatures",
         [=] {
             // Empty vectors keep their place in the text: the tag with count 0 stands there three
             // times, so a reader meets the same sequence of fields.
             return boost::make_shared<CalibrationConstantsFunctionalTOF1TemperatureCompensation>(
                 c0, c1, c2, std::vector<double>{}, std::vector<double>{}, 2);
         },
         [] {
             // The reverse of the entry above: filled vectors have to end up empty.
             return withOtherCalibMode(
                 boost::make_shared<CalibrationConstantsFunctionalTOF1TemperatureCompensation>(
                     9, 9, 9, kTemperatures, kFactors, 2));
         },
         tof1Text + "2 " + vectorText({}) + vectorText({}) + vectorText({}) + uncompensatedTail,
         tof1Line +
             "\tCalibrationConstantsFunctionalTOF1TemperatureCompensation[ compensation mode = 2, "
             "temperatures: (), correction factors: ()] \n",
         " " + uncompensatedTail},
        {"TOF physical",
         [] { return boost::make_shared<CalibrationConstantsPhysicalTOF>(100.3, 0.25); },
         [] { return boost::make_shared<CalibrationConstantsPhysicalTOF>(9, 9); },
         g18(100.3) + " 0.25 ",
         "\tCalibrationConstantsPhysicalTOF[ time delay = " + g6(100.3) + ", time base = 0.25] \n",
         " "},
        {"linear functional",
         [] { return boost::make_shared<CalibrationConstantsFunctionalLinear>(0.1, 2); },
         [] { return boost::make_shared<CalibrationConstantsFunctionalLinear>(9, 9); },
         g18(0.1) + " 2 ",
         "\tCalibrationConstantsFunctionalLinear[ c0 = 0.1, c1 = 2, calibMode = -1] \n", " "},
        {"linear physical", [] { return boost::make_shared<CalibrationConstantsPhysicalLinear>(); },
         [] { return boost::make_shared<CalibrationConstantsPhysicalLinear>(); }, "",
         "\tCalibrationConstantsPhysicalLinear[ a0 = 0, a1 = 1] \n", " "},
        {"Travine functional",
         [] { return boost::make_shared<CalibrationConstantsFunctionalTravine>(1, 2); },
         [] { return boost::make_shared<CalibrationConstantsFunctionalTravine>(9, 9, 9); },
         "1 2 0 ",
         "\tCalibrationConstantsFunctionalTravine[ c0 = 1, c1 = 2, c2 = 0, calibMode = -1] \n",
         " "},
        {"Travine physical",
         [] { return boost::make_shared<CalibrationConstantsPhysicalTravine>(100, 10); },
         [] { return boost::make_shared<CalibrationConstantsPhysicalTravine>(9, 9); }, "100 10 ",
         "\tCalibrationConstantsPhysicalTravine[ measurements per raw mass = 10, begin raw mass = "
         "100] \n",
         " "},
        {"FTMS physical",
         [] {
             // The constructor takes low, width and size, while the text starts with the size and
             // the two modes: 1001 4 1, then 100000 400000. Five different numbers make a swap of
             // two fields visible. ToString also shows a1 = -400000 / 1001, printed as -399.6.
             auto ftms = boost::make_shared<CalibrationConstantsPhysicalFTMS>(100000, 400000, 1001);
             ftms->SetFtmsRawMode(1);
             ftms->SetCalibMode(4);
             return ftms;
         },
         [] { return boost::make_shared<CalibrationConstantsPhysicalFTMS>(); },
         "1001 4 1 100000 400000 ",
         "\tCalibrationConstantsPhysicalFTMS[ \n\t\tfreq low = 100000, freq width = 400000, size = "
         "1001\n\t\tcalib mode = 4, ftms raw mode = 1\n\t\ta0 = 400000, a1 = " +
             g6(-400000.0 / 1001) + "\n\t] \n",
         " "},
        {"QPX polynomial",
         [] {
             // The arguments are the coefficients, c0, c2 and the mass range, but the serialized
             // text writes c2 before c0. Two coefficients give order 1.
             return boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{1, 2}, 0.5, 3,
                                                                 100, 2000);
         },
         [] {
             return boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{9}, 9, 9, 9,
                                                                 9);
         },
         " V1.0CQPXData  Order 1 vCoeff V1.0VectorDouble 2 1 2  c2 3 c0 0.5 minMass 100 maxMass "
         "2000 bUse 0 endCQPXData ",
         "\tCalibrationPolynomialQPX[ \n\t\tc0 = 0.5, c2 = 3, global mass range = [100,2000]\n"
         "\t\tparent mass = 0, arg range = [0,0]\n\t\torder = 1, coefficients = (1,2)\n\t] \n",
         " "},
        {"QPX polynomial with one coefficient",
         [] {
             return boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{0.1}, 0, 0, 1,
                                                                 2);
         },
         [] {
             // Has one coefficient more than the text, so the read has to shorten the vector; the
             // entry above has to lengthen it.
             return boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{9, 9}, 9, 9, 9,
                                                                 9);
         },
         " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 1 " + g18(0.1) +
             "  c2 0 c0 0 minMass 1 maxMass 2 bUse 0 endCQPXData ",
         "\tCalibrationPolynomialQPX[ \n\t\tc0 = 0, c2 = 0, global mass range = [1,2]\n"
         "\t\tparent mass = 0, arg range = [0,0]\n\t\torder = 0, coefficients = (0.1)\n\t] \n",
         " "},
        {"QPX polynomial without coefficients",
         [] {
             // Without coefficients the serialized text says order 0, the same as with one
             // coefficient, and only the vector's count tells the two apart. ToString shows the
             // order as -1, the count minus one.
             return boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{}, 1, 2, 3, 4);
         },
         [] {
             return boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{9, 9}, 9, 9, 9,
                                                                 9);
         },
         " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 0  c2 2 c0 1 minMass 3 maxMass 4 bUse 0 "
         "endCQPXData ",
         "\tCalibrationPolynomialQPX[ \n\t\tc0 = 1, c2 = 2, global mass range = [3,4]\n"
         "\t\tparent mass = 0, arg range = [0,0]\n\t\torder = -1, coefficients = ()\n\t] \n",
         " "},
    };
}

TEST(TextForms, SerializeAndToStringGiveTheLayouts) {
    for (const TextCase& c : textCases()) {
        const ICloneablePtr object = c.make();
        // Serialize has to append: what the string already holds must stay in front.
        std::string serialized = "x ";
        boost::dynamic_pointer_cast<ICalibrationSerializationConstants>(object)->Serialize(
            serialized);
        EXPECT_EQ("x " + c.serialized, serialized) << c.name;
        EXPECT_EQ(c.text, toString(object)) << c.name;
    }
}

TEST(TextForms, EveryTextReadsBackToAnEqualObject) {
    for (const TextCase& c : textCases()) {
        const ICloneablePtr object = c.make();
        std::string text;
        boost::dynamic_pointer_cast<ICalibrationSerializationConstants>(object)->Serialize(text);
        const ICloneablePtr read = c.makeOther();
        // Guards the test itself: original and target must differ before the read, or the equality
        // below would prove nothing. Only an entry with an empty serialized text has to start out
        // equal, because a read has nothing to change there.
        ASSERT_EQ(c.serialized.empty(), equalObjects(object, read)) << c.name;
        // Apart from the empty text form, the expected rest stops before the newline. It starts
        // with the blank that follows the last value, so a TOF1 text leaves two blanks before
        // tail: its own and the one added here.
        const std::string input = text + " tail\nsecond line";
        const std::string rest =
            boost::dynamic_pointer_cast<ICalibrationDeserializationConstants>(read)->Deserialize(
                input);
        EXPECT_TRUE(equalObjects(object, read)) << c.name;
        EXPECT_EQ(c.text, toString(read)) << c.name;
        // An empty text form reads nothing and hands the text back whole.
        EXPECT_EQ(c.serialized.empty() ? input : c.restAfterRead + " tail", rest) << c.name;
    }
}

// These classes are not in textCases because their own text does not hold the calib mode, so
// reading it alone could not restore the object. The test puts a physical text behind the
// functional one and expects the modes to come from there.
TEST(TextForms, FtmsFunctionalTextsReadTheirModesFromThePhysicalText) {
    struct Case {
        const char* name;
        ICalibrationConstantsFunctionalPtr original;
        ICalibrationConstantsFunctionalPtr other;
        std::string serialized;
        std::string text;
    };
    // The targets start with other modes than the originals: 0 and 0 against 4 and 1, then 1 and 0
    // against 6 and 1. Neither 4 nor 6 is a field of the serialized texts.
    const Case cases[] = {
        {"FTMS04", boost::make_shared<CalibrationConstantsFunctionalFTMS04>(1.5, 200000.25, 4, 1),
         boost::make_shared<CalibrationConstantsFunctionalFTMS04>(9, 9, 0, 0),
         "0 1.5 " + g18(200000.25) + " 0 ",
         "\tCalibrationConstantsFunctionalFTMS04[ \n\t\tbeta = 1.5, freq high = " + g6(200000.25) +
             ", calib mode = 4, ftms raw mode = 1\n\t] \n"},
        {"FTMS1356",
         boost::make_shared<CalibrationConstantsFunctionalFTMS1356>(0.1, -2, 300000, 6, 1),
         boost::make_shared<CalibrationConstantsFunctionalFTMS1356>(9, 9, 9, 1, 0),
         g18(0.1) + " -2 300000 1 ",
         "\tCalibrationConstantsFunctionalFTMS1356[ \n\t\talpha = 0.1, beta = -2, freq high = "
         "300000, calib mode = 6, ftms raw mode = 1\t] \n"},
    };
    for (const Case& c : cases) {
        std::string text;
        boost::dynamic_pointer_cast<ICalibrationSerializationConstants>(c.original)
            ->Serialize(text);
        EXPECT_EQ(c.serialized, text) << c.name;
        EXPECT_EQ(c.text, c.original->ToString()) << c.name;

        // In a record the physical text follows on the same line and carries the two modes.
        CalibrationConstantsPhysicalFTMS physical(1000, 2000, 1024);
        // The physical object gets the modes expected on the functional side. Its text is then
        // 1024 4 1 1000 2000 in the first case and 1024 6 1 1000 2000 in the second.
        physical.SetCalibMode(c.original->GetCalibMode());
        physical.SetFtmsRawMode(1);
        std::string physicalText;
        physical.Serialize(physicalText);
        const std::string rest =
            boost::dynamic_pointer_cast<ICalibrationDeserializationConstants>(c.other)->Deserialize(
                text + physicalText + "tail\nnext");
        EXPECT_TRUE(c.original->IsEqual(c.other)) << c.name;
        // The modes are read ahead without being consumed: the physical text is still complete in
        // the rest, ready for the physical constants to be read from it.
        EXPECT_EQ(" " + physicalText + "tail", rest) << c.name;
    }
}

// Unknown codes are covered too: 255 prints a bare question mark, while another unknown value adds
// its number in brackets, such as ? (7). The MSMS level has no names and prints as a number, 255
// included.
TEST(TextForms, MeasurementModeInfoText) {
    struct Case {
        // Same order as the arguments of createMeasurementModeInfo. All four have one type, so the
        // compiler would not notice a swap; the text itself starts with the polarity.
        std::uint8_t acquisitionMode, polarity, scanMode, msmsLevel;
        const char* expected;
    };
    // Together the rows fix polarity 0 and 1 as + and -, acquisition modes 1 and 2 as linear and
    // reflector, and scan modes 0 to 3 as MS, MS-HiRes, MSMS and MSMS-HiRes.
    const Case cases[] = {
        {2, 0, 0, 0,
         "\tMeasurementModeInfo[ Polarity = +, AcquisitionMode = TOF reflector, ScanMode = MS, "
         "MSMSLevel = 0] \n"},
        {1, 1, 3, 2,
         "\tMeasurementModeInfo[ Polarity = -, AcquisitionMode = TOF linear, ScanMode = "
         "MSMS-HiRes, MSMSLevel = 2] \n"},
        {255, 255, 255, 255,
         "\tMeasurementModeInfo[ Polarity = ?, AcquisitionMode = ?, ScanMode = ?, MSMSLevel = "
         "255] \n"},
        {0, 7, 4, 1,
         "\tMeasurementModeInfo[ Polarity = ? (7), AcquisitionMode = ? (0), ScanMode = ? (4), "
         "MSMSLevel = 1] \n"},
        {2, 0, 1, 0,
         "\tMeasurementModeInfo[ Polarity = +, AcquisitionMode = TOF reflector, ScanMode = "
         "MS-HiRes, MSMSLevel = 0] \n"},
        {2, 0, 2, 0,
         "\tMeasurementModeInfo[ Polarity = +, AcquisitionMode = TOF reflector, ScanMode = MSMS, "
         "MSMSLevel = 0] \n"},
    };
    for (const Case& c : cases) {
        const IMeasurementModeInfoPtr info = Transformation::createMeasurementModeInfo(
            c.acquisitionMode, c.polarity, c.scanMode, c.msmsLevel);
        EXPECT_EQ(c.expected, info->ToString());
    }
}

}  // namespace
}  // namespace qorv::calibration
