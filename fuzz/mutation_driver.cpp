// A mutation driver for fuzz targets when the compiler has no libFuzzer: replays every file of
// the given folders (seed corpus, regressions), then mutates them (bit flips, byte changes,
// cuts, inserted and copied runs, splices) for a bounded number of seconds. Each input is
// written to the keep file before it runs, so that after a crash the file holds the input that
// crashed; a run without failure removes it.
//   driver [--seconds N] [--seed N] [--keep FILE] FOLDER...
// A folder that does not exist has nothing to replay.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/operations.hpp>

// Defined by the fuzz target that is linked with this driver; the name and signature are
// libFuzzer's, so the same target builds with either.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Changes the input in place by one to four random steps, each working on the result of the one
// before. The corpus must not be empty, since a splice picks one of its inputs.
void mutate(Bytes& input, const std::vector<Bytes>& corpus, std::mt19937& rng) {
    // Gives an index from 0 to n - 1. n must be at least 1, because 0 - 1 would wrap round to the
    // largest size_t.
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < steps; ++s) {
        // A cut can leave nothing, and the steps below need at least one byte to pick from, so an
        // empty input spends its step on getting one.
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
                // The + 1 makes the full length a possible result, which leaves the input as it
                // is; length 0 empties it.
                input.resize(pick(input.size() + 1));
                break;
            case 3: {
                const std::size_t at = pick(input.size());
                // Inserts 1 to 16 copies of one random byte, in front of an existing byte.
                input.insert(input.begin() + static_cast<long>(at), 1 + pick(16),
                             static_cast<std::uint8_t>(rng()));
                break;
            }
            case 4: {
                const std::size_t from = pick(input.size());
                // The run ends within the input: with 10 bytes and from = 7, min(32, 3) limits it
                // to 1 to 3 bytes.
                const std::size_t length = 1 + pick(std::min<std::size_t>(32, input.size() - from));
                // The run is copied out first, because insert must not be given a range of the
                // vector it is growing.
                const Bytes run(input.begin() + static_cast<long>(from),
                                input.begin() + static_cast<long>(from + length));
                const std::size_t to = pick(input.size());
                input.insert(input.begin() + static_cast<long>(to), run.begin(), run.end());
                break;
            }
            default: {
                // Splice: keeps the first cut bytes and appends the tail of a corpus input. With
                // cut = 4 and from = 6 of 10 bytes, the result has 4 + 4 = 8 bytes. Corpus inputs
                // of up to two bytes are passed over, and the step then changes nothing.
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

// The file that holds the running input. Written in place, without syncing: what a crashed
// process wrote stays in the kernel's cache and reaches the file.
class KeepFile {
  public:
    explicit KeepFile(std::string path)
        : path_(std::move(path)), fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
        if (fd_ < 0) {
            std::fprintf(stderr, "cannot write %s: %s\n", path_.c_str(), std::strerror(errno));
            std::exit(2);
        }
    }
    KeepFile(const KeepFile&) = delete;
    KeepFile& operator=(const KeepFile&) = delete;
    ~KeepFile() { close(fd_); }

    // Sets the file's length before writing at offset 0; otherwise a short input would keep the
    // tail of a longer one before it, and the file would not reproduce the crash.
    void hold(const Bytes& input) const {
        const auto size = static_cast<off_t>(input.size());
        if (ftruncate(fd_, size) != 0 ||
            pwrite(fd_, input.data(), input.size(), 0) != static_cast<ssize_t>(size)) {
            std::fprintf(stderr, "cannot write %s: %s\n", path_.c_str(), std::strerror(errno));
            std::exit(2);
        }
    }
    void remove() const { std::remove(path_.c_str()); }

  private:
    // Must stay declared before fd_, whose initializer opens this path.
    std::string path_;
    int fd_;
};

struct Options {
    // With 0 the mutation loop does not run, and the driver is a plain replay of the folders.
    int seconds = 0;
    std::uint32_t seed = 1;
    std::string keep = "fuzz-input";
    std::vector<std::string> folders;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) {
            options.seconds = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--keep" && hasValue) {
            options.keep = argv[++i];
        } else if (arg.compare(0, 2, "--") == 0) {
            // An unknown option, or a known one without its value, empties the folder list, which
            // main answers with the usage text.
            options.folders.clear();
            break;
        } else {
            options.folders.push_back(arg);
        }
    }
    return options;
}

std::vector<Bytes> readCorpus(const std::vector<std::string>& folders) {
    std::vector<Bytes> corpus;
    for (const std::string& folder : folders) {
        if (!boost::filesystem::is_directory(folder)) {
            std::printf("no folder %s: nothing to replay there\n", folder.c_str());
            continue;
        }
        for (const auto& entry : boost::filesystem::directory_iterator(folder)) {
            // Hidden files and subfolders are not inputs. An empty regular file is one, and runs
            // with size 0.
            if (entry.path().filename().string().front() == '.' ||
                !boost::filesystem::is_regular_file(entry.path())) {
                continue;
            }
            std::ifstream in(entry.path().string(), std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }
    return corpus;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    if (options.folders.empty()) {
        std::fprintf(stderr, "usage: %s [--seconds N] [--seed N] [--keep FILE] FOLDER...\n",
                     argv[0]);
        return 2;
    }
    const std::vector<Bytes> corpus = readCorpus(options.folders);
    if (corpus.empty()) {
        std::fprintf(stderr, "no input in the given folders\n");
        return 1;
    }
    std::printf("each input is written to %s before it runs\n", options.keep.c_str());
    // Flushed now, because an aborting target would lose what is still buffered, and with it the
    // name of the file to look at.
    std::fflush(stdout);
    const KeepFile keep(options.keep);
    const auto run = [&](const Bytes& input) {
        keep.hold(input);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    };
    // The unchanged corpus runs in full before any mutation, whatever the time limit.
    for (const Bytes& input : corpus) {
        run(input);
    }
    std::mt19937 rng(options.seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        // A copy, so mutations do not pile up in the corpus.
        Bytes input = corpus[rng() % corpus.size()];
        mutate(input, corpus, rng);
        run(input);
        ++runs;
    }
    // Reached if no input ended the process; after a crash the file stays.
    keep.remove();
    std::printf("%zu inputs replayed, %llu mutated inputs: no failure\n", corpus.size(),
                static_cast<unsigned long long>(runs));
    return 0;
}
