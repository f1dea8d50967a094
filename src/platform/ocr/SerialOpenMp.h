#pragma once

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
