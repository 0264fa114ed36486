/*
 * Passes each query on to a CalibrationReaderSqliteImpl that the constructor builds from the
 * folder and the state selector and that lives as long as the reader. Two members add something of
 * their own: the factory turns construction errors into a null pointer, and the reference query
 * copies what the implementation hands it. Errors of later queries reach the caller unchanged.
 */
#include "qorv/io/calibration/CalibrationReaderSqlite.hpp"

#include <exception>

#include "CalibrationReaderSqliteImpl.hpp"
#include "qorv/calibration/Clone.hpp"

namespace qorv::io::calibration {

namespace cal = qorv::calibration;

std::unique_ptr<CalibrationReaderSqlite> CalibrationReaderSqlite::create(
    const boost::filesystem::path& folder, const CalibrationStateSelector& selector) {
    try {
        // Only exceptions derived from std::exception become null; anything else still leaves
        // create.
        return std::make_unique<CalibrationReaderSqlite>(folder, selector);
    } catch (const std::exception&) {
        // Logged where it arose; the acquisition's own calibration is used instead.
        return nullptr;
    }
}

CalibrationReaderSqlite::CalibrationReaderSqlite(const boost::filesystem::path& folder,
                                                 const CalibrationStateSelector& selector)
    : impl_(std::make_unique<CalibrationReaderSqliteImpl>(folder, selector)) {}

// Defaulted here because unique_ptr can delete the implementation only where its type is complete;
// the header merely declares it.
CalibrationReaderSqlite::~CalibrationReaderSqlite() = default;

cal::ICalibrationTransformatorPtr CalibrationReaderSqlite::getMzTrafo(std::int64_t frame) const {
    return impl_->getMzTrafo(frame);
}

cal::ICalibrationTransformatorPtr CalibrationReaderSqlite::getMzTrafoWithTemperatures(
    std::int64_t frame, bool negative, double t1, double t2, bool compensate) const {
    return impl_->getMzTrafoWithTemperatures(frame, negative, t1, t2, compensate);
}

cal::ICalibrationTransformatorPtr CalibrationReaderSqlite::getRefMzTrafo(bool negative) const {
    // Binds into the implementation's result without extending its lifetime, so that result must
    // outlive this statement and not be a temporary.
    const auto& reference = std::get<0>(impl_->getRefMzTrafo(negative));
    return cal::ICalibrationTransformatorPtr(
        cal::clone<cal::ICalibrationTransformator>(*reference));
}

std::unique_ptr<cal::ravo::ITransformator> CalibrationReaderSqlite::getMobTrafo(
    std::int64_t frame) const {
    return impl_->getMobTrafo(frame);
}

std::optional<std::vector<std::uint8_t>> CalibrationReaderSqlite::getCalibrationInfoBlob(
    bool negative, const std::string& key) const {
    return impl_->getCalibrationInfoBlob(negative, key);
}

std::optional<std::string> CalibrationReaderSqlite::getCalibrationInfoString(
    bool negative, const std::string& key) const {
    return impl_->getCalibrationInfoString(negative, key);
}

std::string CalibrationReaderSqlite::getUUID() const {
    return impl_->getUUID();
}

bool CalibrationReaderSqlite::hasFrameCalibrators() const {
    return impl_->hasFrameCalibrators();
}

}  // namespace qorv::io::calibration
