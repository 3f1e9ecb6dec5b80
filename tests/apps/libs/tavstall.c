/* A user library whose functions keep the program inside a native call for
   a while. stall_then_vanish then ends the process with a signal nobody can
   catch: what the program printed before the call survives only if it was
   flushed while the call ran. interrupt_then_stall interrupts the process
   (as Ctrl-C would) at its start, so that the interrupt surely comes while
   the call runs, then stays: the interrupt's handler runs, the call goes on
   to its end. */
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

void stall_then_vanish(int32_t ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, 0);
    kill(getpid(), SIGKILL);
}

void interrupt_then_stall(int32_t ms) {
    kill(getpid(), SIGINT);
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}
