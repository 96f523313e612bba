#include "xmlio/RegularFile.h"

#include <windows.h>

#include <algorithm>

#include "win32/Win32.h"
#include "xmlio/Utf16.h"

namespace xmlio {
namespace {

HANDLE HandleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One call of ReadFile moves at most this many bytes (its count is a DWORD).
constexpr size_t kMaxTransfer = size_t{1} << 30;

}  // namespace

bool RegularFile::Open(const std::string& path, std::string& reason) {
  Close();
  // Shared as the C library's fopen shares; backup semantics let a folder open, to be refused below
  // with the same words as on every other system.
  win32::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (const win32::Status opened = win32::CheckLastError(file); !opened) {
    const bool missing = opened.error == ERROR_FILE_NOT_FOUND || opened.error == ERROR_PATH_NOT_FOUND;
    reason = missing ? "File was not found" : Narrow(win32::ErrorMessage(opened.error));
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file.get()) != FILE_TYPE_DISK ||
      !win32::CheckLastError(GetFileInformationByHandle(file.get(), &information)) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "not a regular file";
    return false;
  }
  size_ = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  handle_ = reinterpret_cast<intptr_t>(file.release());
  return true;
}

bool RegularFile::ReadAt(uint64_t offset, char* data, size_t size, size_t& done, std::string& reason) const {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  const win32::Status status =
      win32::CheckLastError(ReadFile(HandleOf(handle_), data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &read, &at));
  done = read;
  // Reading from the end of the file on is the end, not a failure.
  if (status || status.error == ERROR_HANDLE_EOF) return true;
  reason = "Error reading from file/stream: " + Narrow(win32::ErrorMessage(status.error));
  return false;
}

void RegularFile::Close() noexcept {
  if (handle_ != kClosed) win32::UniqueFile(HandleOf(handle_)).reset();
  handle_ = kClosed;
}

}  // namespace xmlio
