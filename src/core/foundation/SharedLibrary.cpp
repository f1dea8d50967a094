#include "foundation/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace tallyvane {

SharedLibrary::SharedLibrary(const char* soname, std::exception_ptr failure)
    : failure_(std::move(failure)), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    std::rethrow_exception(failure_);
  }
}

void* SharedLibrary::symbol(const char* name) const {
  void* found = dlsym(handle_, name);
  if (found == nullptr) {
    std::rethrow_exception(failure_);
  }
  return found;
}

}  // namespace tallyvane
