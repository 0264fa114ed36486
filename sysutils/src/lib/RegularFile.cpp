/*
 * Asks the platform layer what kind of file a path names and returns quietly for a regular one,
 * while the other kinds end in a traced error.
 */
#include "qorv/sys/RegularFile.hpp"

#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"
#include "qorv/platform/FileKind.hpp"

namespace qorv::sys {

void requireRegularFile(const boost::filesystem::path& file) {
    switch (qorv::platform::fileKindOf(file.string())) {
        case qorv::platform::FileKind::Regular:
            return;
        case qorv::platform::FileKind::Missing:
            // The raise does not return, so control never falls into the next case.
            QORV_RAISE_TRACED(std::runtime_error(file.string() + " doesn't exist."));
        case qorv::platform::FileKind::Folder:
        case qorv::platform::FileKind::Other:
            break;
    }
    QORV_RAISE_TRACED(std::runtime_error("Can't open file: " + file.string() + " for reading."));
}

}  // namespace qorv::sys
