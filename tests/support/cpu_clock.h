// The processor time the calling thread has used, for the tests that hold a
// piece of work to a bound: a pass that turned quadratic takes minutes of
// it, where one that stays linear takes well under a second even in a
// sanitizer build. Time on the clock on the wall would also count the
// turns a loaded machine gives other processes, and fail a sound build.
#pragma once
#include <time.h>

namespace plume::testing {

inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Started when made; Seconds() is the thread's processor time since.
class CpuStopwatch {
public:
    CpuStopwatch() : start_(ThreadCpuSeconds()) {}
    double Seconds() const { return ThreadCpuSeconds() - start_; }

private:
    double start_;
};

}  // namespace plume::testing
