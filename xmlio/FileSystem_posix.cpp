#include "xmlio/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace xmlio {
namespace {

// Fills `reason` with the text of errno; false.
bool Fail(std::string& reason, int code = errno) {
  reason = std::strerror(code);
  return false;
}

class PosixNewFile : public NewFile {
 public:
  explicit PosixNewFile(int fd) : fd_(fd) {}
  ~PosixNewFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Write(const char* data, size_t size, std::string& reason) override {
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return Fail(reason, written < 0 ? errno : ENOSPC);
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  bool Flush(std::string& reason) override { return ::fsync(fd_) == 0 || Fail(reason); }

  bool Close(std::string& reason) override { return ::close(std::exchange(fd_, -1)) == 0 || Fail(reason); }

 private:
  int fd_;
};

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFileSystem : public FileSystem {
 public:
  WriteTarget Inspect(const std::string& path) override {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? WriteTarget{} : WriteTarget::Refused(std::strerror(errno));
    switch (status.st_mode & S_IFMT) {
      case S_IFREG: return WriteTarget::File((status.st_mode & S_IWUSR) == 0);
      case S_IFLNK: return WriteTarget::Refused("it is a symbolic link; give the path of the file it points to");
      case S_IFDIR: return WriteTarget::Refused("it is a folder");
      case S_IFCHR: case S_IFBLK: return WriteTarget::Refused("it is a device, not a regular file");
      case S_IFIFO: return WriteTarget::Refused("it is a pipe, not a regular file");
      case S_IFSOCK: return WriteTarget::Refused("it is a socket, not a regular file");
      default: return WriteTarget::Refused("it is not a regular file");
    }
  }

  std::unique_ptr<NewFile> CreateNew(const std::string& path, const std::string& like, bool& taken,
                                     std::string& reason) override {
    // O_EXCL with O_CREAT fails on anything already there, a dangling link included; O_NOFOLLOW says
    // the same for links once more.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      taken = errno == EEXIST || errno == ELOOP;
      Fail(reason);
      return nullptr;
    }
    struct stat existing;
    if (!like.empty() && ::lstat(like.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
      // The owner where the process may give it (as root), and the permission bits; set-id bits
      // are not carried over to a file written by someone else.
      if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        (void)!::fchown(fd, existing.st_uid, existing.st_gid);
      }
      (void)!::fchmod(fd, existing.st_mode & 0777);
    }
    return std::make_unique<PosixNewFile>(fd);
  }

  bool Replace(const std::string& from, const std::string& to, std::string& reason) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(reason);
    // The new name itself reaches the disk with the folder; a failure here loses nothing written.
    const int folder = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
    return true;
  }

  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace xmlio
