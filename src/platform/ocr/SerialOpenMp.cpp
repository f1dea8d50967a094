#include "platform/ocr/SerialOpenMp.h"

#include <dlfcn.h>

namespace {

// The sections of the innermost region running on this thread: handed out in order, each once.
struct OpenMpSections {
  unsigned count = 0;
  unsigned next = 1;
};

thread_local OpenMpSections openMpSections;

}  // namespace

extern "C" void GOMP_parallel(void (*body)(void*), void* data, unsigned /*threads*/, unsigned /*flags*/) {
  body(data);
}

extern "C" void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned /*threads*/, unsigned count,
                                       unsigned /*flags*/) {
  const OpenMpSections outer = openMpSections;
  openMpSections = OpenMpSections{count, 1};
  body(data);
  openMpSections = outer;
}

extern "C" unsigned GOMP_sections_next() {
  return openMpSections.next <= openMpSections.count ? openMpSections.next++ : 0;
}

extern "C" void GOMP_sections_end_nowait() {}

namespace tallyvane::SerialOpenMp {

bool inPlace() {
  // What the dynamic linker binds a library's reference to is what the default search finds.
  return dlsym(RTLD_DEFAULT, "GOMP_parallel") == reinterpret_cast<void*>(&GOMP_parallel) &&
         dlsym(RTLD_DEFAULT, "GOMP_parallel_sections") == reinterpret_cast<void*>(&GOMP_parallel_sections) &&
         dlsym(RTLD_DEFAULT, "GOMP_sections_next") == reinterpret_cast<void*>(&GOMP_sections_next) &&
         dlsym(RTLD_DEFAULT, "GOMP_sections_end_nowait") ==
             reinterpret_cast<void*>(&GOMP_sections_end_nowait);
}

}  // namespace tallyvane::SerialOpenMp
