/*
 * Starts a child program through fork and execve, drains its two output pipes together and then
 * collects its exit status. Argument and environment arrays are prepared before the fork, so the
 * child only has to rewire its streams and execute. A small helper turns the captured text into
 * lines for comparison.
 */
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace qorv::logging::test {

struct ChildResult {
    // Stays -1 when the child was ended by a signal rather than by its own exit.
    int exitCode = -1;
    pid_t pid = 0;
    std::string out;
    std::string err;
};

// Runs a program with the current environment changed by `environment` (an empty optional
// value unsets the variable) and collects its standard output and standard error separately.
inline ChildResult runChild(const std::vector<std::string>& arguments,
                            const std::map<std::string, const char*>& environment) {
    std::vector<std::string> envText;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Changed variables are left out here whether they are to be set or unset, so a new value
        // cannot end up beside the inherited one.
        if (environment.count(text.substr(0, text.find('='))) == 0) {
            envText.push_back(text);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value != nullptr) {
            envText.push_back(name + "=" + value);
        }
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& text : envText) {
        // These pointers lead into the strings of envText, so that vector must be complete before
        // the first one is taken.
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // The child closes its original pipe ends after duplicating them, and exits with 127 when the
    // program cannot be executed.
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ChildResult result;
    result.pid = pid;
    // The parent's write ends are closed by now; an open copy would keep the reads from ever
    // seeing the end of the stream.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* targets[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are served in one loop, because a child blocked on a full error pipe would never
    // finish its output.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll ignores negative descriptors, so the finished stream drops out while the
                // other one goes on.
                fds[i].fd = -1;
                --open;
            } else {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A final line feed adds no empty line: "a\nb" and "a\nb\n" both give two lines, "a\n\nb" gives
// three and empty text gives none.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            lines.push_back(text.substr(begin));
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

}  // namespace qorv::logging::test
