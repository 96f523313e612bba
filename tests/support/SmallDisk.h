// A real, nearly full disk for tests of failing writes: a throw-away folder with a size-limited tmpfs
// mounted on it. Mounting needs root (CAP_SYS_ADMIN); where it is not permitted Mounted() is false
// and the test skips.
#pragma once

#include <sys/mount.h>

#include <string>

#include "support/TempFolder.h"

namespace testsupport {

class SmallDisk : public TempFolder {
 public:
  explicit SmallDisk(size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = ::mount("tmpfs", Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0;
  }
  // Unmounted before the folder goes.
  ~SmallDisk() {
    if (mounted_) ::umount2(Path().c_str(), MNT_DETACH);
  }

  bool Mounted() const { return mounted_; }

 private:
  bool mounted_ = false;
};

}  // namespace testsupport
