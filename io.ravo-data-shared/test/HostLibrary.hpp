/*
 * Turns a shared library into an object whose members are called like ordinary functions.
 * Construction loads the library, then fills the pointer members in order of declaration through
 * lookup, so one absent name makes construction throw before a test can call anything. After that
 * the object is constant, and library() shares a single instance among all callers, threads
 * included.
 */
#pragma once

// The library as a host sees it: loaded with dlopen, reached only through the C header's
// functions looked up by name.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "ravodata/ravodata.h"

namespace ravotest {

class HostLibrary {
    void* handle_;  // first: the lookups below need it

  public:
    explicit HostLibrary(const char* path = RAVODATA_LIBRARY_PATH)
        : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
        }
    }
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;
    // Not unloaded: the library keeps itself loaded once it handed out a logger, as in a host.
    ~HostLibrary() = default;

    template <class Function>
    Function* lookup(const char* name) const {
        // Function is a function type, not a pointer. The cast trusts the type asked for, since
        // dlsym knows names but no signatures.
        void* symbol = dlsym(handle_, name);
        if (symbol == nullptr) {
            throw std::runtime_error(std::string("missing export ") + name);
        }
        return reinterpret_cast<Function*>(symbol);
    }

// The type comes from the header's declaration, so a changed signature there reaches the member by
// itself. The :: is needed because the member has the same name as the function. decltype doesn't
// evaluate it, so the test program needs no link to the library.
#define RAVOTEST_EXPORT(name) decltype(::name)* const name = lookup<decltype(::name)>(#name)
    RAVOTEST_EXPORT(ravo_open);
    RAVOTEST_EXPORT(ravo_close);
    RAVOTEST_EXPORT(ravo_get_last_error_string);
    RAVOTEST_EXPORT(ravo_has_recalibrated_state);
    RAVOTEST_EXPORT(ravo_set_num_threads);
    RAVOTEST_EXPORT(ravo_read_scans_v2);
    RAVOTEST_EXPORT(ravo_read_scans_internal);
    RAVOTEST_EXPORT(ravo_read_korix_msms);
    RAVOTEST_EXPORT(ravo_read_korix_msms_for_frame);
    RAVOTEST_EXPORT(ravo_read_korix_msms_v2);
    RAVOTEST_EXPORT(ravo_read_korix_msms_for_frame_v2);
    RAVOTEST_EXPORT(ravo_read_korix_profile_msms);
    RAVOTEST_EXPORT(ravo_read_korix_profile_msms_for_frame);
    RAVOTEST_EXPORT(ravo_read_korix_profile_msms_v2);
    RAVOTEST_EXPORT(ravo_read_korix_profile_msms_for_frame_v2);
    RAVOTEST_EXPORT(ravo_extract_centroided_spectrum_for_frame);
    RAVOTEST_EXPORT(ravo_extract_profile_for_frame);
    RAVOTEST_EXPORT(ovs_open);
    RAVOTEST_EXPORT(ovs_close);
    RAVOTEST_EXPORT(ovs_get_last_error_string);
    RAVOTEST_EXPORT(ovs_has_recalibrated_state);
    RAVOTEST_EXPORT(ovs_set_num_threads);
    RAVOTEST_EXPORT(ovs_read_line_spectrum);
    RAVOTEST_EXPORT(ovs_read_line_spectrum_with_width);
    RAVOTEST_EXPORT(ovs_read_profile_spectrum);
    RAVOTEST_EXPORT(ravo_index_to_mz);
    RAVOTEST_EXPORT(ravo_mz_to_index);
    RAVOTEST_EXPORT(ravo_scannum_to_oneoverk0);
    RAVOTEST_EXPORT(ravo_oneoverk0_to_scannum);
    RAVOTEST_EXPORT(ravo_scannum_to_voltage);
    RAVOTEST_EXPORT(ravo_voltage_to_scannum);
    RAVOTEST_EXPORT(ravo_ccs_to_oneoverk0_for_mz);
    RAVOTEST_EXPORT(ravo_oneoverk0_to_ccs_for_mz);
    RAVOTEST_EXPORT(ovs_index_to_mz);
    RAVOTEST_EXPORT(ovs_mz_to_index);
#undef RAVOTEST_EXPORT

    // Frame and spectrum functions have separate error getters; ask the one that matches the
    // failed call, on the thread that made it.
    std::string ravoError() const {
        return text(ravo_get_last_error_string);
    }
    std::string ovsError() const {
        return text(ovs_get_last_error_string);
    }

  private:
    static std::string text(uint32_t (*get)(char*, uint32_t)) {
        // The first call returns the size including the terminating NUL, so it must be at least 1.
        // A text of 5 characters gives 6; the second call fills all 6 and pop_back drops the NUL.
        std::string buffer(get(nullptr, 0), '\0');
        get(buffer.data(), static_cast<uint32_t>(buffer.size()));
        buffer.pop_back();
        return buffer;
    }
};

// The one loaded library of the test program.
inline const HostLibrary& library() {
    // Loaded on the first call. The language makes this initialization happen once even if several
    // threads arrive together, and since the function is inline, all source files share the one
    // object.
    static const HostLibrary loaded;
    return loaded;
}

}  // namespace ravotest
