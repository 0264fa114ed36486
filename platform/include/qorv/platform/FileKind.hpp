#pragma once

#include <string>

namespace qorv::platform {

// What a path names once symbolic links are followed. Only a regular file can be opened without
// risk: opening a FIFO blocks until a writer comes, a device may have effects of its own and a
// folder reads as an I/O error.
enum class FileKind {
    Missing,  // nothing there (or a link to nothing)
    Regular,
    Folder,
    Other,  // FIFO, socket, device, a loop of links, or a path that cannot be examined
};

// Never throws; never opens the path.
FileKind fileKindOf(const std::string& path) noexcept;

}  // namespace qorv::platform
