#pragma once

#include <cstdint>
#include <memory>

#include <boost/filesystem/path.hpp>

#include "qorv/io/ravo/CompressionType.hpp"
#include "qorv/io/ravo/ISqliteReader.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::io::ravo {

class OvdReaderImpl;

namespace detail {

// What OvdReader and OvsReader share: the implementation that owns the database, the block file
// and the block reader, the reader's logger, the compression type and the number of bins.
class SqliteReaderBase : public ISqliteReader {
  public:
    std::shared_ptr<CppSQLite3DB> getDb() const override;
    bool hasRecalibratedState() const override;

    CompressionType compressionType() const { return compressionType_; }
    std::uint32_t numBins() const { return numBins_; }

  protected:
    SqliteReaderBase(const boost::filesystem::path& folder, bool recalibratedStateRequested,
                     bool isOvd);
    ~SqliteReaderBase() override;

    // Raises CorruptDataError "Unreasonable digitizer timing settings in global metadata." when
    // the product is 0 or does not fit 32 bits.
    void setNumBins(std::int64_t numBins);

    std::unique_ptr<OvdReaderImpl> impl_;
    qorv::logging::Logger logger_;
    CompressionType compressionType_ = CompressionType::ScanLzf;

  private:
    std::uint32_t numBins_ = 0;
};

}  // namespace detail
}  // namespace qorv::io::ravo
