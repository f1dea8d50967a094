#pragma once

// The entry points GCC's OpenMP code calls, with the signatures of its runtime (libgomp), defined
// in SerialOpenMp.cpp. Tesseract uses no other; the ones it would use besides (loops scheduled at
// run time, tasks) are left to the runtime, where they would still work, in a team of one.
extern "C" {
void GOMP_parallel(void (*body)(void*), void* data, unsigned threads, unsigned flags);
void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned threads, unsigned count,
                            unsigned flags);
unsigned GOMP_sections_next();
void GOMP_sections_end_nowait();
}

namespace tallyvane::SerialOpenMp {

// Tesseract's OpenMP parallel regions run as plain calls on the thread that enters them.
//
// Every recognition thread reads tiles on its own engine and keeps Tesseract's parallel regions
// to itself (the tiles are the parallelism). OpenMP's runtime still opens and closes a team of
// one for each region, and closing it wakes the team's barrier with a system call whether or not
// anyone waits: Tesseract's networks enter a region per time step, tens of thousands per page,
// about a seventh of a page's CPU. So this program defines the runtime's entry points that
// Tesseract calls, and the dynamic linker binds Tesseract to these definitions before the
// runtime's own. They take the runtime's arguments and run the region's body once, with the whole
// range and every section, which is what a team of one does; asked from inside, the runtime
// answers as outside any region: thread 0 of 1.
//
// Whether Tesseract binds to them: true only when this executable exports the entry points.
bool inPlace();

}  // namespace tallyvane::SerialOpenMp
