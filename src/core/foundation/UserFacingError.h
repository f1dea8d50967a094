#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tallyvane {

// Base of every error type a user may see: it carries exactly one sentence, given by
// `userText()` byte for byte. Error types derive from it and add their case and data.
class UserFacingError : public std::exception {
 public:
  const std::string& userText() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 protected:
  explicit UserFacingError(std::string text) : text_(std::move(text)) {}

 private:
  std::string text_;
};

}  // namespace tallyvane
