#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>

namespace tallyvane::testing {

// Runs `call` on a thread of its own that has given up the power to read, write and search files
// whatever their permission bits (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so that a file or
// folder of mode 000 refuses it with EACCES as it refuses any user; the tests run as root, where
// permission bits alone stop nothing. Capabilities belong to each thread: the rest of the program
// keeps its own. Gives back what `call` threw, or nothing.
template <class Call>
std::exception_ptr withoutPermissionOverride(Call call) {
  std::exception_ptr outcome;
  std::thread([&] {
    try {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
      if (::syscall(SYS_capget, &header, data) != 0) {
        throw std::system_error(errno, std::generic_category(), "capget");
      }
      data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
      if (::syscall(SYS_capset, &header, data) != 0) {
        throw std::system_error(errno, std::generic_category(), "capset");
      }
      call();
    } catch (...) {
      outcome = std::current_exception();
    }
  }).join();
  return outcome;
}

}  // namespace tallyvane::testing
