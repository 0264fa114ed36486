#pragma once

// Opening, calling and closing one family's instances; the instance class takes (folder, flag)
// and has a `logger` and a `reader`.

#include <cstdint>
#include <memory>

#include "Boundary.hpp"
#include "InstanceRegistry.hpp"
#include "OpenSupport.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace qorv::ravodata::detail {

template <class Family, class Instance>
std::uint64_t openInstance(InstanceRegistry<Instance>& registry, const char* path,
                           std::uint32_t useRecalibratedState) noexcept {
    return guarded<Family>(std::uint64_t{0}, [&] {
        const auto log = qorv::logging::Logger::getLogger(Family::loggerName);
        const auto folder = checkedOpenPath(log, path, useRecalibratedState);
        auto instance = std::make_unique<Instance>(folder, useRecalibratedState != 0);
        QORV_LOG(instance->logger, DEBUG) << "instantiated.";
        return registry.add(std::move(instance));
    });
}

// The body of an export on one handle: body(Instance&) runs alone on the open instance of
// `handle`; any failure (a handle that is not open included) becomes the family's last error and
// the result `failure`.
template <class Family, class Instance, class Result, class Body>
Result callInstance(InstanceRegistry<Instance>& registry, std::uint64_t handle, Result failure,
                    Body&& body) noexcept {
    return guarded<Family>(failure, [&] { return registry.call(handle, body); });
}

// 0 and handles that are not open are ignored; nothing escapes, no last error is set.
template <class Family, class Instance>
void closeInstance(InstanceRegistry<Instance>& registry, std::uint64_t handle) noexcept {
    try {
        const auto log = qorv::logging::Logger::getLogger(Family::loggerName);
        QORV_LOG(log, TRACE) << "Closing handle " << handle;
        if (handle == 0) {
            return;
        }
        if (!registry.remove(handle)) {
            QORV_LOG(log, WARN) << "Handle " << handle << " is not an open instance; ignored.";
            return;
        }
        // On the family logger: the instance (whose logger has the same name) may already be gone.
        QORV_LOG(log, DEBUG) << "destroying...";
    } catch (...) {
        // Closing has no error to report; whatever failed was logging.
    }
}

// 1 when the handle is open and its reader uses a recalibration state.
template <class Instance>
std::uint32_t hasRecalibratedState(InstanceRegistry<Instance>& registry,
                                   std::uint64_t handle) noexcept {
    try {
        return registry.callIfOpen(handle, std::uint32_t{0}, [](const Instance& instance) {
            return instance.reader.hasRecalibratedState() ? std::uint32_t{1} : std::uint32_t{0};
        });
    } catch (...) {
        return 0;  // only a failing lock could throw here
    }
}

}  // namespace qorv::ravodata::detail
