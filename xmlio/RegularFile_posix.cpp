/*
 * Holds a file as a POSIX descriptor and takes its type and size from that descriptor, not the
 * path, so both describe the very file the later positioned reads use.
 */
#include "xmlio/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xmlio {

bool RegularFile::Open(const std::string& path, std::string& reason) {
  Close();
  // Non-blocking, so that opening a pipe without a writer returns at once and is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = errno == ENOENT ? "File was not found" : std::strerror(errno);
    return false;
  }
  // Stored before the checks, so that Close below releases the descriptor when they refuse it.
  handle_ = fd;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close();
    reason = "not a regular file";
    return false;
  }
  size_ = static_cast<uint64_t>(status.st_size);
  return true;
}

bool RegularFile::ReadAt(uint64_t offset, char* data, size_t size, size_t& done, std::string& reason) const {
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
    if (got >= 0) {
      done = static_cast<size_t>(got);
      return true;
    }
    // A read interrupted by a signal before any byte arrived is repeated with the same offset.
    if (errno != EINTR) break;
  }
  done = 0;
  reason = std::string("Error reading from file/stream: ") + std::strerror(errno);
  return false;
}

void RegularFile::Close() noexcept {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  // Makes a repeated Close, such as the destructor's, do nothing.
  handle_ = kClosed;
}

}  // namespace xmlio
