#include <csignal>

#include "untag/driver.h"

int
main(int argc, char** argv)
{
#if defined(SIGPIPE)
    // A closed pipe is a failed write, reported as one, not the end of the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return run_untag(real_host(), argc, argv);
}
