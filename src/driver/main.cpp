#include "untag/driver.h"

int
main(int argc, char** argv)
{
    return run_untag(real_host(), argc, argv);
}
