/*
 * Runs the program on the real host and returns run_untag's result as the exit status.
 */
#include "untag/driver.h"

int
main(int argc, char** argv)
{
    std::unique_ptr<DosHost> host = make_real_host();
    return run_untag(*host, argc, argv);
}
