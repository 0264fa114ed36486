#pragma once

#include <exception>
#include <string>
#include <utility>

namespace qorv::calibration {

// A plain standard exception that carries its text (std::exception itself carries none here).
// Used where an error is raised again as the base kind with the same text.
class PlainException : public std::exception {
  public:
    explicit PlainException(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

  private:
    std::string text_;
};

}  // namespace qorv::calibration
