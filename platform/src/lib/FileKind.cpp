/*
 * Classifies a path with one stat call, which follows links; failures other than ENOENT and
 * ENOTDIR, such as EACCES or ELOOP, count as Other.
 */
#include "qorv/platform/FileKind.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace qorv::platform {

FileKind fileKindOf(const std::string& path) noexcept {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Other;
    }
    if (S_ISREG(status.st_mode)) {
        return FileKind::Regular;
    }
    return S_ISDIR(status.st_mode) ? FileKind::Folder : FileKind::Other;
}

}  // namespace qorv::platform
