#pragma once

#include <string>

namespace qorv::platform {

// A loaded module (the executable or a shared library) as the dynamic loader knows it. Handles
// of the same module compare equal.
using ModuleHandle = void*;

// Takes a reference on the module that contains `address` (code or data inside it) and returns
// its handle, or null when no loaded module contains the address. A shared library referenced
// this way stays mapped until the process ends, even after releaseModule: unmapping code while
// exit handlers of the process may still run it is never safe.
ModuleHandle acquireModuleContaining(const void* address);

// The handle of the process's executable; takes no reference that needs releasing.
ModuleHandle executableModule();

// Full path of the file of the module that contains `address`: the executable's own path for
// the executable (the loader knows it only by the name it was started with), the loaded path for
// a shared library; empty when no loaded module contains the address. Never throws; takes no
// lock of its own.
std::string modulePathContaining(const void* address) noexcept;

// Gives back a reference taken by acquireModuleContaining. False when the loader refuses.
bool releaseModule(ModuleHandle module);

// The function or object that the executable itself exports under `name`, or null. Exports of
// the shared libraries the executable loaded are not considered. The executable exports its
// symbols when it is linked with -rdynamic (or --export-dynamic-symbol=NAME).
void* findExecutableExport(const char* name);

// findExecutableExport for a function of type F.
template <class F>
F* findExecutableFunction(const char* name) {
    return reinterpret_cast<F*>(findExecutableExport(name));
}

}  // namespace qorv::platform
