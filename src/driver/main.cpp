#include "untag/driver.h"

int
main(int argc, char** argv)
{
    return run_untag(argc, argv);
}
