/* A user library whose one function keeps the program inside a native call
   for a while and then ends the process with a signal nobody can catch: what
   the program printed before the call survives only if it was flushed while
   the call ran. */
#include <signal.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

void stall_then_vanish(int32_t ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, 0);
    kill(getpid(), SIGKILL);
}
