#include "qorv/platform/Module.hpp"

#include <dlfcn.h>
#include <sys/auxv.h>

#include "qorv/platform/Process.hpp"

namespace qorv::platform {
namespace {

// Load address of the module holding `address`, or null.
const void* moduleBase(const void* address) {
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

// The executable's program headers lie inside its first mapped segment, so their address
// identifies the executable's mapping without knowing any symbol of it.
const void* executableBase() {
    return moduleBase(reinterpret_cast<const void*>(::getauxval(AT_PHDR)));
}

}  // namespace

ModuleHandle acquireModuleContaining(const void* address) {
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0) {
        return nullptr;
    }
    if (info.dli_fbase == executableBase()) {
        return executableModule();
    }
    if (info.dli_fname == nullptr) {
        return nullptr;
    }
    // NOLOAD: only reference what is already loaded; NODELETE: keep it mapped for good.
    return ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

std::string modulePathContaining(const void* address) noexcept {
    try {
        Dl_info info{};
        if (address == nullptr || ::dladdr(address, &info) == 0) {
            return {};
        }
        if (info.dli_fbase == executableBase()) {
            // Read once: the executable of a process does not change.
            static const std::string executable = [] {
                boost::system::error_code error;
                return executablePath(error);
            }();
            return executable;
        }
        return info.dli_fname == nullptr ? std::string() : std::string(info.dli_fname);
    } catch (...) {
        return {};  // out of memory: no module text
    }
}

ModuleHandle executableModule() {
    return ::dlopen(nullptr, RTLD_LAZY);
}

bool releaseModule(ModuleHandle module) {
    return module != nullptr && ::dlclose(module) == 0;
}

void* findExecutableExport(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    void* symbol = ::dlsym(executableModule(), name);
    // dlsym also searches the libraries the executable depends on; only its own exports count.
    if (symbol == nullptr || moduleBase(symbol) != executableBase()) {
        return nullptr;
    }
    return symbol;
}

}  // namespace qorv::platform
