// A mutation driver for fuzz targets when the compiler has no libFuzzer: replays every corpus
// file, then mutates them (bit flips, byte changes, cuts, inserted and copied runs, splices)
// for a bounded number of seconds. Usage: driver <corpus folder> <seconds> [seed]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

void mutate(Bytes& input, const std::vector<Bytes>& corpus, std::mt19937& rng) {
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < steps; ++s) {
        if (input.empty()) {
            input.push_back(static_cast<std::uint8_t>(rng()));
            continue;
        }
        switch (pick(6)) {
            case 0:
                input[pick(input.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1: {
                static const std::uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 8, 0x40};
                input[pick(input.size())] = interesting[pick(sizeof interesting)];
                break;
            }
            case 2:
                input.resize(pick(input.size() + 1));
                break;
            case 3: {
                const std::size_t at = pick(input.size());
                input.insert(input.begin() + static_cast<long>(at), 1 + pick(16),
                             static_cast<std::uint8_t>(rng()));
                break;
            }
            case 4: {
                const std::size_t from = pick(input.size());
                const std::size_t length = 1 + pick(std::min<std::size_t>(32, input.size() - from));
                const Bytes run(input.begin() + static_cast<long>(from),
                                input.begin() + static_cast<long>(from + length));
                const std::size_t to = pick(input.size());
                input.insert(input.begin() + static_cast<long>(to), run.begin(), run.end());
                break;
            }
            default: {
                const Bytes& other = corpus[pick(corpus.size())];
                if (other.size() > 2) {
                    const std::size_t cut = pick(input.size());
                    const std::size_t from = pick(other.size());
                    input.resize(cut);
                    input.insert(input.end(), other.begin() + static_cast<long>(from), other.end());
                }
                break;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <seconds> [seed]\n", argv[0]);
        return 2;
    }
    std::vector<Bytes> corpus;
    for (const auto& entry : boost::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path().string(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "empty corpus %s\n", argv[1]);
        return 1;
    }
    for (const Bytes& input : corpus) {
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::mt19937 rng(argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 1u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        Bytes input = corpus[rng() % corpus.size()];
        mutate(input, corpus, rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    std::printf("%llu mutated inputs, %zu corpus files: no failure\n",
                static_cast<unsigned long long>(runs), corpus.size());
    return 0;
}
