#pragma once

#include <cstdint>
#include <optional>

namespace qorv::io::ravo {

// The schema major versions of the metadata database that the reader tells apart.
enum class SchemaVersion : std::int32_t {
    V1 = 1,  // Frames without AccumulationTime and RampTime
    V2 = 2,
    V3 = 3,  // the newest one the reader knows
};

// The stored major version as a SchemaVersion; empty for a version the reader does not know.
inline std::optional<SchemaVersion> knownSchemaVersion(std::int32_t major) {
    switch (major) {
        case static_cast<std::int32_t>(SchemaVersion::V1):
            return SchemaVersion::V1;
        case static_cast<std::int32_t>(SchemaVersion::V2):
            return SchemaVersion::V2;
        case static_cast<std::int32_t>(SchemaVersion::V3):
            return SchemaVersion::V3;
        default:
            return std::nullopt;
    }
}

// Newer schemas than this one are refused when the acquisition is opened.
inline constexpr SchemaVersion kNewestSchemaVersion = SchemaVersion::V3;

}  // namespace qorv::io::ravo
