/*
 * Tells whether an open descriptor lies on a kernel-made file system by comparing the type number
 * fstatfs reports with a fixed list; a type missing from the list counts as ordinary.
 */
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>

#include "pseudo_file_system.h"

namespace pseudo_file_system {
namespace {

// f_type values of statfs; the last three are not in every <linux/magic.h>.
constexpr std::array<unsigned long, 18> kPseudoTypes = {
    PROC_SUPER_MAGIC,
    SYSFS_MAGIC,
    DEBUGFS_MAGIC,
    TRACEFS_MAGIC,
    SECURITYFS_MAGIC,
    CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,
    DEVPTS_SUPER_MAGIC,
    BPF_FS_MAGIC,
    PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,
    SELINUX_MAGIC,
    SMACK_MAGIC,
    BINFMTFS_MAGIC,
    NSFS_MAGIC,
    0x62656570 /* configfs */,
    0x65735543 /* fusectl */,
    0x19800202 /* mqueue */,
};

bool IsPseudo(const struct statfs& info) {
    const auto type = static_cast<unsigned long>(info.f_type);
    return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

}  // namespace

bool Holds(int fd) {
    struct statfs info {};
    // fstatfs accepts an O_PATH descriptor too, so regular_file::Open can ask before it opens the
    // file for access.
    return ::fstatfs(fd, &info) == 0 && IsPseudo(info);
}

}  // namespace pseudo_file_system
