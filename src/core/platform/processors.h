// What the machine gives a run to work with: its processors, and whether a disk turns.
#pragma once

#include <string>

namespace korvisto {

// The processors this process may run on (sched_getaffinity), at least 1.
int UsableProcessors();

// Whether the file system of `path` lies on a rotational disk, as the kernel says of its block
// device (/sys/dev/block/MAJOR:MINOR/queue/rotational, that of the whole disk for a partition).
// false where the kernel cannot know: file systems without one block device of their own
// (Btrfs, FUSE, network shares, tmpfs), the disks of a virtual machine (virtio, Xen), which say
// "rotational" whatever the host keeps them on, and a path that cannot be looked at.
bool OnRotationalDisk(const std::string& path);

}  // namespace korvisto
