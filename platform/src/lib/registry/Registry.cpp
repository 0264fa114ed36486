/*
 * Serves lookups from a text store. openKey reads and parses the whole file on each call and
 * copies one key out, so a Key keeps its values when the file changes later. A mutex guards just
 * the configured path, which is copied before the file is opened, so no lock is held during file
 * access.
 */
#include "qorv/platform/Registry.hpp"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "StoreFile.hpp"

namespace qorv::platform::registry {
namespace {

class RegistryCategory final : public boost::system::error_category {
  public:
    const char* name() const noexcept override { return "registry"; }
    std::string message(int code) const override {
        switch (code) {
            case result::kSuccess:
                return "success";
            case result::kNotFound:
                return "registry key or value not found";
            case result::kAccessDenied:
                return "registry access denied";
            case result::kInvalidData:
                return "invalid registry data";
            case result::kInsufficientBuffer:
                return "registry buffer too small";
            case result::kMoreData:
                return "more registry data available";
            case result::kCorruptStore:
                return "registry store is malformed";
            default:
                return "registry error " + std::to_string(code);
        }
    }
};

// The lock and the path are function-local statics, built on first use, so they also work when
// called while other static objects are being initialised.
std::mutex& pathLock() {
    static std::mutex lock;
    return lock;
}

std::string& configuredPath() {
    static std::string path;
    return path;
}

// Errors outside the two groups, such as EISDIR from reading a folder or EIO, are reported as a
// corrupt store.
long readFailure(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return result::kNotFound;
    }
    return error == EACCES || error == EPERM ? result::kAccessDenied : result::kCorruptStore;
}

long readStore(const std::string& path, detail::Store& store) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return readFailure(errno);
    }
    std::string text;
    char chunk[4096];
    ssize_t count = 0;
    // A read interrupted by a signal (EINTR) is repeated; a count of 0 marks the end of the file.
    while ((count = ::read(descriptor, chunk, sizeof chunk)) > 0 || (count < 0 && errno == EINTR)) {
        if (count > 0) {
            text.append(chunk, static_cast<std::size_t>(count));
        }
    }
    // Saved before close, which may overwrite errno.
    const int readError = errno;
    ::close(descriptor);
    if (count < 0) {
        return readFailure(readError);
    }
    return detail::parseStore(text, store) ? result::kSuccess : result::kCorruptStore;
}

// The two view bits are accepted but do not affect which key is found.
constexpr std::uint32_t kPermittedAccess = access::kRead | access::kView32 | access::kView64;

}  // namespace

const boost::system::error_category& category() {
    static const RegistryCategory instance;
    return instance;
}

std::string storePath() {
    std::lock_guard<std::mutex> guard(pathLock());
    return configuredPath().empty() ? std::string(kDefaultStorePath) : configuredPath();
}

void setStorePath(const std::string& path) {
    std::lock_guard<std::mutex> guard(pathLock());
    configuredPath() = path;
}

long Key::queryValue(const std::string& name, std::uint32_t* type, unsigned char* data,
                     std::uint32_t* size) const {
    const auto found = values.find(detail::lowerAscii(name));
    if (found == values.end()) {
        return result::kNotFound;
    }
    const Value& value = found->second;
    if (type != nullptr) {
        *type = value.type;
    }
    const auto bytes = static_cast<std::uint32_t>(value.data.size());
    // Without a size, a null data pointer makes this a plain existence check, while a buffer of
    // unknown length is refused.
    if (size == nullptr) {
        return data == nullptr ? result::kSuccess : result::kInvalidData;
    }
    // The capacity must be read before *size is overwritten with the needed count. A dword queried
    // with room for 2 bytes gives kMoreData and sets *size to 4, so the caller can retry.
    const std::uint32_t room = *size;
    *size = bytes;
    if (data == nullptr) {
        return result::kSuccess;
    }
    if (room < bytes) {
        return result::kMoreData;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (bytes != 0) {
        std::memcpy(data, value.data.data(), bytes);
    }
    return result::kSuccess;
}

long openKey(Root root, const std::string& subKey, std::uint32_t accessMask, Key& key) {
    if ((accessMask & ~kPermittedAccess) != 0) {
        return result::kAccessDenied;
    }
    detail::Store store;
    if (const long status = readStore(storePath(), store); status != result::kSuccess) {
        return status;
    }
    // Must match the spelling parseStore builds: canonical root name, backslash, lower-cased rest.
    std::string path = root == Root::LocalMachine ? "hkey_local_machine" : "hkey_current_user";
    if (!subKey.empty()) {
        path += '\\' + detail::lowerAscii(subKey);
    }
    if (const auto found = store.find(path); found != store.end()) {
        // The caller's key is changed only when the result is success.
        key = found->second;
        return result::kSuccess;
    }
    // A key exists as soon as one of its sub-keys does.
    const auto below = store.lower_bound(path + '\\');
    // lower_bound lands on the first path not below the prefix, so one look is enough. If only
    // "software\vendor\product" is listed, opening "software\vendor" succeeds with no values.
    if (below != store.end() && below->first.rfind(path + '\\', 0) == 0) {
        key = Key{};
        return result::kSuccess;
    }
    return result::kNotFound;
}

}  // namespace qorv::platform::registry
