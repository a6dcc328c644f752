#include "kernel_file_systems.h"

#if defined(__linux__)
#include <sys/vfs.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// The f_type of statfs for each, as the kernel defines it.
constexpr uint32_t kKernelFileSystems[] = {
    0x00009FA0,  // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x62656570,  // configfs
    0x0027E0EB,  // cgroup
    0x63677270,  // cgroup2
    0xDE5E81E4,  // efivarfs
    0xCAFE4A11,  // bpf
    0x6165676C,  // pstore
    0x65735543,  // fusectl
    0x42494E4D,  // binfmt_misc
    0xF97CFF8C,  // selinuxfs
    0x43415D53,  // smackfs
    0x07655821,  // resctrl
    0x6E736673,  // nsfs
    0x19800202,  // mqueue
    0x00009FA1,  // openpromfs
    0x00009FA2,  // usbdevfs
    0xABBA1974,  // xenfs
    0x6C6F6F70,  // binderfs
    0x0A647361,  // functionfs
    0xAEE71EE7,  // gadgetfs
};

}  // namespace

bool
on_kernel_file_system(int fd)
{
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    auto type = static_cast<uint32_t>(info.f_type);
    return std::find(std::begin(kKernelFileSystems), std::end(kKernelFileSystems), type) !=
           std::end(kKernelFileSystems);
}

#else

bool
on_kernel_file_system(int)
{
    return false;
}

#endif
