/*
 * Opens a spectrum acquisition and forwards its reads by spectrum id to the shared implementation.
 * Both constructors end in the selector one, which checks the compression type before it takes the
 * bin count from the metadata.
 */
#include "qorv/io/ravo/OvsReader.hpp"

#include "OvdReaderImpl.hpp"
#include "UnsupportedCompressionType.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"

namespace qorv::io::ravo {

OvsReader::OvsReader(const boost::filesystem::path& folder, bool recalibratedStateRequested)
    : OvsReader(folder, recalibrationSelector(recalibratedStateRequested)) {}

OvsReader::OvsReader(const boost::filesystem::path& folder,
                     std::optional<qorv::io::calibration::CalibrationStateSelector> selector)
    : AcquisitionReader(folder, std::move(selector), false) {
    // The type is known only once the base constructor has opened the acquisition, so the check
    // can't come earlier.
    if (compressionType() != CompressionType::SpectrumZstd) {
        raiseUnsupportedCompressionType(static_cast<int>(compressionType()));
    }
    // One bin count, read at opening, serves the whole acquisition.
    setNumBins(qorv::cppsqlite::simpleCheckedQuery<unsigned int>(
        *getDb(), globalMetadatumQuery("DigitizerNumSamples")));
}

OvsReader::~OvsReader() = default;

void OvsReader::readLineSpectrum(std::int64_t id, std::vector<double>& indices,
                                 std::vector<float>& intensities) {
    // Null means that no widths are wanted; readLineSpectrumWithWidth makes the same call with a
    // vector.
    impl_->readLineSpectrum(id, indices, intensities, nullptr);
}

void OvsReader::readLineSpectrumWithWidth(std::int64_t id, std::vector<double>& indices,
                                          std::vector<float>& intensities,
                                          std::vector<float>& widths) {
    impl_->readLineSpectrum(id, indices, intensities, &widths);
}

void OvsReader::readProfileSpectrum(std::int64_t id, std::vector<std::uint32_t>& values) {
    impl_->readProfileSpectrum(id, values);
}

}  // namespace qorv::io::ravo
