/*
 * Takes a reference on the module that contains this code, so that a library is not unloaded while
 * its logging objects exist. The reference is kept only if that module is not the executable.
 */
#include "qorv/logging/impl/ModuleHandle.hpp"

#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "qorv/logging/impl/StatusReporter.hpp"

namespace qorv::logging::impl {

platform::ModuleHandle aquire_handle() {
    // Any address inside this library names the module that holds the logging code.
    const platform::ModuleHandle own =
        platform::acquireModuleContaining(reinterpret_cast<const void*>(&aquire_handle));
    if (own == nullptr) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "Could not acquire current module handle\n");
        QORV_RAISE_LOCATED(std::runtime_error("Could not acquire current module handle"));
    }
    const platform::ModuleHandle executable = platform::executableModule();
    if (executable == nullptr) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "Could not acquire executable handle\n");
        QORV_RAISE_LOCATED(std::runtime_error("Could not acquire executable handle"));
    }
    if (own != executable) {
        return own;
    }
    // The executable stays loaded for the life of the process, so the reference just taken goes
    // back at once. The null result makes the later release_handle call do nothing.
    release_handle(own);
    return nullptr;
}

void release_handle(platform::ModuleHandle handle) noexcept {
    if (handle != nullptr && !platform::releaseModule(handle)) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "Could not release current module handle\n");
    }
}

}  // namespace qorv::logging::impl
