// A host program for the logging tests, run as a child process. It exports the two host
// configuration functions; what they return comes from its environment:
//   QORV_TEST_HOST_LOGCONF       XML text for qorv_logging_get_logconf
//   QORV_TEST_HOST_LOGCONF_PATH  file path for qorv_logging_get_logconf_path
//   QORV_TEST_HOST_FAIL          "conf" or "path": that function raises instead
// Commands:
//   levels NAME...          one line per level TRACE..FATAL on each logger: "<LEVEL> text"
//   lines COUNT NAME        COUNT INFO lines "line <i>"
//   held COUNT NAME         the same through a logger that is never destroyed
//   threads THREADS COUNT NAME   each thread logs COUNT INFO lines "thread <t> line <i> ..."
//   names                   prints the errors of bad logger names to standard output
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qorv/logging/LogRecord.hpp"

namespace {

void fill(std::string* target, const char* variable, const char* failOn) {
    const char* fail = std::getenv("QORV_TEST_HOST_FAIL");
    if (fail != nullptr && std::strcmp(fail, failOn) == 0) {
        throw std::runtime_error(std::string("host failure in ") + failOn);
    }
    if (const char* value = std::getenv(variable)) {
        *target = value;
    }
}

const char* const kLevelNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

int levels(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const auto logger = qorv::logging::Logger::getLogger(argv[i]);
        for (int level = qorv::logging::Level::TRACE; level <= qorv::logging::Level::FATAL;
             ++level) {
            const auto type = static_cast<qorv::logging::Level::type>(level);
            if (logger.isEnabled(type)) {
                qorv::logging::LogRecord(logger, type) << kLevelNames[level] << " text";
            }
        }
    }
    return 0;
}

int lines(int count, const char* name) {
    const auto logger = qorv::logging::Logger::getLogger(name);
    for (int i = 0; i < count; ++i) {
        QORV_LOG(logger, INFO) << "line " << i;
    }
    return 0;
}

// A logger behind a pointer nobody deletes (a never-destroyed singleton): no exit-time clean-up
// drops it, so its asynchronous sinks are stopped only by the list of running sinks.
int held(int count, const char* name) {
    static const auto* const logger =
        new qorv::logging::Logger(qorv::logging::Logger::getLogger(name));
    for (int i = 0; i < count; ++i) {
        QORV_LOG(*logger, INFO) << "line " << i;
    }
    return 0;
}

int threads(int threadCount, int count, const char* name) {
    const auto logger = qorv::logging::Logger::getLogger(name);
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) {
        workers.emplace_back([&logger, t, count] {
            for (int i = 0; i < count; ++i) {
                QORV_LOG(logger, INFO) << "thread " << t << " line " << i
                                       << " with some padding to make the line longer";
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    return 0;
}

int names() {
    for (const char* name : {static_cast<const char*>(nullptr), "", "1abc", "a..b", "a.", "a b"}) {
        try {
            qorv::logging::Logger::getLogger(name);
            std::cout << "accepted\n";
        } catch (const std::runtime_error& e) {
            std::cout << e.what() << "\n";
        }
    }
    for (const char* name : {"a", "a_b-c", "qorv.io.ravo.OvdReader.OvdFrameHeader"}) {
        qorv::logging::Logger::getLogger(name);
        std::cout << "accepted " << name << "\n";
    }
    return 0;
}

}  // namespace

// Exported with default visibility: the library looks them up among the executable's exports.
extern "C" __attribute__((visibility("default"))) void qorv_logging_get_logconf(std::string* text) {
    fill(text, "QORV_TEST_HOST_LOGCONF", "conf");
}

extern "C" __attribute__((visibility("default"))) void qorv_logging_get_logconf_path(
    std::string* path) {
    fill(path, "QORV_TEST_HOST_LOGCONF_PATH", "path");
}

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::string command = argv[1];
    if (command == "levels") {
        return levels(argc, argv);
    }
    if (command == "lines" && argc == 4) {
        return lines(std::atoi(argv[2]), argv[3]);
    }
    if (command == "held" && argc == 4) {
        return held(std::atoi(argv[2]), argv[3]);
    }
    if (command == "threads" && argc == 5) {
        return threads(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    }
    if (command == "names") {
        return names();
    }
    return 2;
}
