// A fuzz target with a planted fault, for the test of the bounded driver: it aborts on every
// input that starts with "CRASH".
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzCheck.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char kPlanted[] = "CRASH";
    qorv::fuzz::check(size < sizeof kPlanted - 1 ||
                      std::memcmp(data, kPlanted, sizeof kPlanted - 1) != 0);
    return 0;
}
