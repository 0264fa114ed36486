/*
 * Builds the one-line text record of a calibration and the constants text that some calibrations
 * use as their data part. SerializeTransformatorTemplate writes the header fields from the
 * outermost calibration, lets SerializeQPXBlock write the QPX part and name the calibration that
 * remains, and ends with that one's own data text. The fields are separated by blanks and carry no
 * names, so their order is the format. Interfaces are found by dynamic_cast, and a missing one
 * raises std::invalid_argument.
 */
#include "transformation/serialization/TransformatorSerializationHelpers.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/IntegerIndex.hpp"
#include "qorv/calibration/Utilities/CalibrationUtilities.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/serialization/qpx/QPXBlock.hpp"

namespace qorv::calibration::Transformation {

namespace {

constexpr const char* kRecordTag = "V3.0CCalibrator ";
// Order 0 makes deserializeFromStringQPX return no polynomial, so a record without a QPX decorator
// reads back as such.
constexpr const char* kEmptyQPXBlock =
    " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 "
    "endCQPXData ";

// Twelve tabs open the second line of the messages of SerializePraefixAndConstants.
const std::string kMessageIndent(12, '\t');

}  // namespace

const ICalibrationTransformator* SerializeQPXBlock(const ICalibrationTransformator& calibration,
                                                   std::ostringstream& out) {
    const ICalibrationUtilitiesPtr utilities = Utilities::createCalibrationUtilities();
    const ICalibrationTransformatorQPX* qpx = utilities->FindQPXTransformator(&calibration);
    if (qpx == nullptr) {
        out << kEmptyQPXBlock;
        // Without a decorator nothing is peeled off, and the calibration supplies the data text
        // itself.
        return &calibration;
    }
    // A QPX decorator always holds a polynomial; should one not, its values count as zeros.
    const ICalibrationPolynomialQPXPtr polynomial = qpx->GetPolynomial();
    // The local shared pointer keeps the polynomial alive while the writer uses the raw one.
    detail::writeQPXBlock(out, polynomial.get(), qpx->GetUseQPX());
    // The result is a borrowed pointer, to be used only while the calibration passed in is alive.
    return qpx->GetDecoratedTransformator();
}

void SerializeTransformatorTemplate(const ICalibrationTransformator& calibration,
                                    std::string& text) {
    std::ostringstream out;
    // The index offset is rounded by adding 0.5 and truncating: 2.7 becomes 3, while -2.7 becomes
    // -2.
    out << kRecordTag << calibration.GetCalibrationType() << " 1 "
        << toIntegerIndex(calibration.GetIndexOffset()) << ' ';
    // Only the outermost object is tested, so a bounds checker wrapped inside another decorator is
    // written as having no bounds.
    const auto* bounds =
        dynamic_cast<const ICalibrationTransformatorIndexBoundsChecker*>(&calibration);
    if (bounds != nullptr) {
        out << 1 << ' ' << toIntegerIndex(bounds->GetLowerBound()) << ' '
            << toIntegerIndex(bounds->GetUpperBound()) << ' ';
    } else {
        // Flag 0 is still followed by two numbers, the full 32-bit range, so the record has the
        // same number of fields in both cases.
        out << 0 << ' ' << std::numeric_limits<std::int32_t>::min() << ' '
            << std::numeric_limits<std::int32_t>::max() << ' ';
    }

    // This must follow the bounds, because it writes to the same stream as well as choosing whose
    // data text comes last.
    const ICalibrationTransformator* remaining = SerializeQPXBlock(calibration, out);
    const auto* serialization =
        dynamic_cast<const ICalibrationSerializationTransformators*>(remaining);
    // A decorator that wraps nothing ends here too, since dynamic_cast of a null pointer gives
    // null.
    if (serialization == nullptr) {
        QORV_RAISE_TRACED(
            std::invalid_argument("remaining transformer does not offer serialization interface"));
    }
    std::string data;
    serialization->SerializeDataToString(data);
    out << data;
    // The caller's string is assigned only after every step that can raise, which keeps its old
    // content on an error.
    text = out.str();
}

void SerializePraefixAndConstants(ICalibrationTransformatorPtr transformer,
                                  std::ostringstream& os) {
    // An empty pointer passes through the cast as null and so gets the same error as a missing
    // interface.
    const auto* serialization =
        dynamic_cast<const ICalibrationSerializationTransformators*>(transformer.get());
    if (serialization == nullptr) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::Transformation::SerializePraefixAndConstants("
            "ICalibrationTransformatorPtr transformer, std::ostringstream &  os):\n" +
            kMessageIndent +
            "transformator does not offer ICalibrationSerializationTransformatorsPtr"));
    }
    os << serialization->GetSerializationPraefix() << ' ';

    // These shared pointers must outlive the raw interface pointers below, which point into the
    // same objects.
    const ICalibrationConstantsPhysicalPtr physical = transformer->GetPhysicalConstants();
    const ICalibrationConstantsFunctionalPtr functional = transformer->GetFunctionalConstants();
    const auto* physicalText =
        dynamic_cast<const ICalibrationSerializationConstants*>(physical.get());
    const auto* functionalText =
        dynamic_cast<const ICalibrationSerializationConstants*>(functional.get());
    // Both are checked before either is written, so the stream never ends with the physical
    // constants alone.
    if (physicalText == nullptr || functionalText == nullptr) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::Transformation::SerializePraefixAndConstants( "
            "qorv::calibration::ICalibrationTransformatorPtr transformer, std::ostringstream &  "
            "os ):\n" +
            kMessageIndent +
            "transformator does not hold valid physical and functional constants"));
    }
    std::string constantsText;
    physicalText->Serialize(constantsText);
    os << constantsText;
    // Clearing keeps the physical text from being written twice should Serialize append to its
    // argument.
    constantsText.clear();
    functionalText->Serialize(constantsText);
    os << constantsText;
}

}  // namespace qorv::calibration::Transformation
