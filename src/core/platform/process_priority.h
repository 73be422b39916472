// How hard a run presses on the processor and the disks. A run nobody waits for (the automatic
// mode, a timer's `backup --if-due`) leaves both to the programs the user works with, instead of
// sleeping between files: it finishes as fast as an idle machine allows.
#pragma once

namespace korvisto {

enum class RunPriority {
  kNormal,  // as the program was started
  kLow,     // CPU nice 10 and the lowest level of the best-effort I/O class
};

// While it lives, the calling thread, and every thread it starts meanwhile, runs at `priority`.
// kLow raises the thread's nice value to 10 (a higher one stays) and puts it in the best-effort
// I/O class at its lowest level (a thread in the idle class stays there); kNormal changes
// nothing. The destructor puts back the I/O priority it found, and the nice value where the
// system lets a thread raise its priority again (root, or RLIMIT_NICE): elsewhere the thread
// keeps nice 10. Failures change nothing and are not reported: a priority is a courtesy.
class ScopedRunPriority {
 public:
  explicit ScopedRunPriority(RunPriority priority);
  ~ScopedRunPriority();
  ScopedRunPriority(const ScopedRunPriority&) = delete;
  ScopedRunPriority& operator=(const ScopedRunPriority&) = delete;

 private:
  bool lowered_ = false;
  int nice_ = 0;  // the nice value found; 10 when it could not be read
  int io_ = -1;   // the I/O priority found (ioprio_get), -1 when it could not be read
};

}  // namespace korvisto
