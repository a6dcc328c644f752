#include "untag/driver.h"

int
main(int argc, char** argv)
{
    end_process(run_untag(argc, argv));
}
