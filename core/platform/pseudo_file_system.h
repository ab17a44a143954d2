#pragma once

// Pseudo file systems: their files are made by the kernel as they are read.
// Reading one can take something away (/proc/kmsg hands out each log message
// once), wait until the kernel has something to say (a trace pipe) or act on
// the system, and a size of 0 says nothing about what a read returns.

namespace pseudo_file_system {

// True when the open file `fd` lies on a pseudo file system: proc, sysfs,
// debugfs, tracefs, securityfs, cgroup (v1 and v2), devpts, bpf, pstore,
// efivarfs, configfs, the security modules' and the namespace file systems.
// False when the file system cannot be asked.
bool Holds(int fd);

}  // namespace pseudo_file_system
