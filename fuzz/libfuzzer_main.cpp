// libFuzzer's entry points, the same for every target: UNTAG_FUZZ_TARGET
// names the target's function (see fuzz_targets.h).
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "fuzz_targets.h"

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
    keep_property_stream();
    return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return UNTAG_FUZZ_TARGET(data, size);
}
