#pragma once

#include "qorv/platform/Module.hpp"

namespace qorv::logging::impl {

// A reference on the module holding the logging code, or null when that module is the
// executable itself (nothing to keep loaded then). Reports and raises "Could not acquire
// current module handle" or "Could not acquire executable handle" when the loader fails.
platform::ModuleHandle aquire_handle();

// Gives back a reference from aquire_handle; a failure is reported, never raised.
void release_handle(platform::ModuleHandle handle) noexcept;

// Holds one aquire_handle reference for its lifetime, so the library stays loaded while the
// registry or a logger exists.
class ModuleHandle {
  public:
    ModuleHandle() : handle_(aquire_handle()) {}
    ModuleHandle(const ModuleHandle&) = delete;
    ModuleHandle& operator=(const ModuleHandle&) = delete;
    ~ModuleHandle() { release_handle(handle_); }

  private:
    platform::ModuleHandle handle_;
};

}  // namespace qorv::logging::impl
