// The end of the process: threads that are still ending (stopped by the libraries' own clean-up,
// after main) are given the time to run their thread-exit destructors.
#pragma once

#include <chrono>

// Number of threads of this process (0 when it cannot be read).
int NombreThreadsProcessus();

// Waits until the calling thread is the process's only thread, or until the delay has passed;
// true when it is alone.
bool AttendSeulThread(std::chrono::milliseconds aDelai);

// Makes the process wait at exit, for at most aDelai, for its other threads to end, after the
// clean-up of whatever is set up after this call (exit runs its handlers in reverse order). To call
// first thing in main: Qt stops its desktop-bus thread from a static destructor and returns as soon
// as the thread's own code is over; Qt Core frees that thread's data in its thread-exit destructor,
// which the thread never runs if Qt Core has already released its thread key by then.
void AttendThreadsALaSortie(std::chrono::milliseconds aDelai);
