#pragma once

#include <exception>

namespace tallyvane {

// A cancelled call. Never an error shown to a user: whoever catches it ends quietly.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }

  // Whether `error` holds a cancellation (an empty pointer holds none).
  static bool isCancellation(const std::exception_ptr& error) {
    if (!error)
      return false;
    try {
      std::rethrow_exception(error);
    } catch (const Cancelled&) {
      return true;
    } catch (...) {
      return false;
    }
  }
};

}  // namespace tallyvane
