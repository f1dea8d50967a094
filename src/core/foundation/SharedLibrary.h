#pragma once

#include <exception>

namespace tallyvane {

// A shared library opened at run time by its soname, as a link with it would name it, and kept
// open for the life of the process. Both the open and every lookup throw the caller's `failure`,
// so each library is reported in its own user's words.
class SharedLibrary {
 public:
  SharedLibrary(const char* soname, std::exception_ptr failure);

  // Sets `function` to the library's `name`.
  template <class Function>
  void find(const char* name, Function& function) const {
    // POSIX guarantees that a function's address survives the trip through void*.
    function = reinterpret_cast<Function>(symbol(name));
  }

 private:
  void* symbol(const char* name) const;

  std::exception_ptr failure_;
  void* handle_ = nullptr;
};

}  // namespace tallyvane
