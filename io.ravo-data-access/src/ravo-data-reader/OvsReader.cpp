#include "qorv/io/ravo/OvsReader.hpp"

#include <stdexcept>

#include "OvdReaderImpl.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::io::ravo {

namespace {
constexpr std::uint32_t kSpectrumCompressionType = 3;
}

OvsReader::OvsReader(const boost::filesystem::path& folder, bool recalibratedStateRequested)
    : SqliteReaderBase(folder, recalibratedStateRequested, false) {
    const int type = qorv::cppsqlite::simpleCheckedQuery<int>(
        *getDb(), globalMetadatumQuery("RavoCompressionType"));
    if (type != static_cast<int>(kSpectrumCompressionType)) {
        QORV_RAISE_TRACED(
            std::runtime_error("RavoCompressionType " + std::to_string(type) + " not supported."));
    }
    compressionType_ = kSpectrumCompressionType;
    setNumBins(qorv::cppsqlite::simpleCheckedQuery<unsigned int>(
        *getDb(), globalMetadatumQuery("DigitizerNumSamples")));
}

OvsReader::~OvsReader() = default;

void OvsReader::readLineSpectrum(std::int64_t id, std::vector<double>& indices,
                                 std::vector<float>& intensities) {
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
