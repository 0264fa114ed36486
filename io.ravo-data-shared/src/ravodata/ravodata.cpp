// The frame family of exports (frame acquisitions).
#include "ravodata/ravodata.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "detail/Boundary.hpp"
#include "detail/InstanceLifecycle.hpp"
#include "detail/OpenSupport.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace {

using qorv::io::ravo::NormalizationType;
using qorv::ravodata::detail::FrameFamily;
using qorv::ravodata::detail::guarded;

// A result of this many 32-bit values or more does not fit the uint32 byte count.
constexpr std::uint64_t kMaxResultValues = std::uint64_t{1} << 30;

[[noreturn]] void raiseResultTooLarge() {
    QORV_RAISE_LOCATED(std::runtime_error("Maximum decompressed frame size exceeded."));
}

// Lays out decoded scans as the host reads them: counts of every scan, then per scan its indices
// followed by its intensities. The vectors belong to the instance, so a repeated read allocates
// nothing once they have grown.
struct ScanLayout {
    std::vector<std::uint32_t>& counts;
    std::vector<std::uint32_t>& body;
    std::vector<std::uint32_t>& intensities;

    void operator()(std::uint32_t index, std::uint32_t intensity) {
        body.push_back(index);
        intensities.push_back(intensity);
    }
    void scanDone(std::uint32_t /*scan*/) {
        counts.push_back(static_cast<std::uint32_t>(intensities.size()));
        body.insert(body.end(), intensities.begin(), intensities.end());
        intensities.clear();
        if (counts.size() + body.size() >= kMaxResultValues) {
            raiseResultTooLarge();
        }
    }
};

class Instance {
  public:
    Instance(const boost::filesystem::path& folder, bool useRecalibratedState)
        : logger(qorv::logging::Logger::getLogger(FrameFamily::loggerName)),
          reader(folder, useRecalibratedState) {}

    std::uint32_t readScans(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
                            void* buffer, std::uint32_t length, NormalizationType normalization) {
        if (scanEnd <= scanBegin) {
            QORV_RAISE_LOCATED(std::invalid_argument("scan_end must be > scan_begin"));
        }
        // Checked before anything is allocated: the counts alone would pass the limit.
        if (std::uint64_t{scanEnd} - scanBegin >= kMaxResultValues) {
            raiseResultTooLarge();
        }
        qorv::ravodata::detail::checkBuffer(buffer, length, "buffer");
        counts_.clear();
        body_.clear();
        intensities_.clear();
        ScanLayout layout{counts_, body_, intensities_};
        qorv::io::ravo::decodeScanRange(reader, frame, scanBegin, scanEnd, layout, normalization);
        const std::uint64_t bytes = 4 * (std::uint64_t{counts_.size()} + body_.size());
        if (bytes <= length) {
            auto* out = static_cast<std::uint8_t*>(buffer);
            std::memcpy(out, counts_.data(), 4 * counts_.size());
            if (!body_.empty()) {
                std::memcpy(out + 4 * counts_.size(), body_.data(), 4 * body_.size());
            }
        }
        return static_cast<std::uint32_t>(bytes);
    }

    qorv::logging::Logger logger;
    qorv::io::ravo::OvdReader reader;

  private:
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> body_;
    std::vector<std::uint32_t> intensities_;
};

qorv::ravodata::detail::InstanceRegistry<Instance>& instances() {
    static qorv::ravodata::detail::InstanceRegistry<Instance> registry;
    return registry;
}

std::uint32_t readScans(std::uint64_t handle, std::int64_t frame, std::uint32_t scanBegin,
                        std::uint32_t scanEnd, void* buffer, std::uint32_t length,
                        NormalizationType normalization) {
    return guarded<FrameFamily>(std::uint32_t{0}, [&] {
        return instances().get(handle).readScans(frame, scanBegin, scanEnd, buffer, length,
                                                 normalization);
    });
}

}  // namespace

extern "C" {

uint64_t ravo_open(const char* path, uint32_t use_recalibrated_state) {
    return qorv::ravodata::detail::openInstance<FrameFamily>(instances(), path,
                                                             use_recalibrated_state);
}

void ravo_close(uint64_t handle) {
    qorv::ravodata::detail::closeInstance<FrameFamily>(instances(), handle);
}

uint32_t ravo_get_last_error_string(char* buffer, uint32_t buffer_length) {
    return qorv::ravodata::detail::copyErrorText(
        qorv::ravodata::detail::LastError<FrameFamily>::get(), buffer, buffer_length);
}

uint32_t ravo_has_recalibrated_state(uint64_t handle) {
    return qorv::ravodata::detail::hasRecalibratedState(instances(), handle);
}

uint32_t ravo_read_scans_v2(uint64_t handle, int64_t frame_id, uint32_t scan_begin,
                            uint32_t scan_end, void* buffer, uint32_t buffer_length) {
    return readScans(handle, frame_id, scan_begin, scan_end, buffer, buffer_length,
                     NormalizationType::Automatic);
}

uint32_t ravo_read_scans_internal(uint64_t handle, int64_t frame_id, uint32_t scan_begin,
                                  uint32_t scan_end, void* buffer, uint32_t buffer_length) {
    return readScans(handle, frame_id, scan_begin, scan_end, buffer, buffer_length,
                     NormalizationType::None);
}

}  // extern "C"
