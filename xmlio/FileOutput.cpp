#include "xmlio/FileOutput.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "xmlio/Utf16.h"
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace xmlio {

#ifdef _WIN32

namespace {
std::runtime_error Win32Failure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + " (error " + std::to_string(GetLastError()) + ")");
}
}  // namespace

ReplacingFileSink::ReplacingFileSink(std::string target)
    : target_(std::move(target)), temporary_(target_ + ".saving"), handle_(INVALID_HANDLE_VALUE) {
  handle_ = CreateFileW(Widen(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) throw Win32Failure("cannot create", temporary_);
}

void ReplacingFileSink::Write(const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    // A full disk can end a write early with success and a short count.
    if (!WriteFile(handle_, data, chunk, &written, nullptr) || written != chunk) throw Win32Failure("cannot write", temporary_);
    data += chunk;
    size -= chunk;
  }
}

void ReplacingFileSink::Commit() {
  if (!FlushFileBuffers(handle_)) throw Win32Failure("cannot flush", temporary_);
  Close();
  if (!MoveFileExW(Widen(temporary_).c_str(), Widen(target_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw Win32Failure("cannot replace", target_);
  }
  committed_ = true;
}

void ReplacingFileSink::Close() noexcept {
  if (handle_ != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
}

ReplacingFileSink::~ReplacingFileSink() {
  Close();
  if (!committed_) DeleteFileW(Widen(temporary_).c_str());
}

#else

namespace {
std::runtime_error PosixFailure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}
}  // namespace

ReplacingFileSink::ReplacingFileSink(std::string target)
    : target_(std::move(target)), temporary_(target_ + ".saving"), fd_(-1) {
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw PosixFailure("cannot create", temporary_);
}

void ReplacingFileSink::Write(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw PosixFailure("cannot write", temporary_);
    }
    if (written == 0) {
      errno = ENOSPC;
      throw PosixFailure("cannot write", temporary_);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void ReplacingFileSink::Commit() {
  if (::fsync(fd_) != 0) throw PosixFailure("cannot flush", temporary_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw PosixFailure("cannot close", temporary_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw PosixFailure("cannot replace", target_);
  committed_ = true;
}

void ReplacingFileSink::Close() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

ReplacingFileSink::~ReplacingFileSink() {
  Close();
  if (!committed_) ::unlink(temporary_.c_str());
}

#endif

}  // namespace xmlio
