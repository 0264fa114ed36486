// The frame family of exports (frame acquisitions).
#include "ravodata/ravodata.h"

#include <memory>
#include <stdexcept>

#include "detail/Boundary.hpp"
#include "detail/InstanceLifecycle.hpp"
#include "detail/OpenSupport.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace {

using qorv::io::ravo::NormalizationType;
using qorv::ravodata::detail::callInstance;
using qorv::ravodata::detail::FrameFamily;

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
        qorv::ravodata::detail::checkBuffer(buffer, length, "buffer");
        // The reader keeps the result below 2^30 values, so the byte count fits.
        return static_cast<std::uint32_t>(
            reader.readScanRange(frame, scanBegin, scanEnd, normalization, buffer, length));
    }

    qorv::logging::Logger logger;
    qorv::io::ravo::OvdReader reader;
};

qorv::ravodata::detail::InstanceRegistry<Instance>& instances() {
    static qorv::ravodata::detail::InstanceRegistry<Instance> registry;
    return registry;
}

std::uint32_t readScans(std::uint64_t handle, std::int64_t frame, std::uint32_t scanBegin,
                        std::uint32_t scanEnd, void* buffer, std::uint32_t length,
                        NormalizationType normalization) {
    return callInstance<FrameFamily>(
        instances(), handle, std::uint32_t{0}, [&](Instance& instance) {
            return instance.readScans(frame, scanBegin, scanEnd, buffer, length, normalization);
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
