#include "xmlio/FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "win32/Win32.h"
#include "xmlio/Utf16.h"

namespace xmlio {
namespace {

// The system's text for an error code, with its number.
std::string ErrorText(DWORD code) {
  const std::string text = Narrow(win32::ErrorMessage(code));
  return (text.empty() ? "error" : text) + " (error " + std::to_string(code) + ")";
}

// The status as a result: false, with the error's text in `reason`, when it is a failure.
bool Report(win32::Status status, std::string& reason) {
  if (!status) reason = ErrorText(status.error);
  return static_cast<bool>(status);
}

// One call of WriteFile moves at most this many bytes (its count is a DWORD).
constexpr size_t kMaxTransfer = size_t{1} << 30;

class Win32NewFile : public NewFile {
 public:
  explicit Win32NewFile(win32::UniqueFile file) : file_(std::move(file)) {}

  bool Write(const char* data, size_t size, std::string& reason) override {
    while (size > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxTransfer));
      DWORD written = 0;
      const win32::Status status = win32::CheckLastError(WriteFile(file_.get(), data, chunk, &written, nullptr));
      // A full disk can end a write early with success and a short count.
      if (!status || written != chunk) return Report(status ? win32::Status{ERROR_DISK_FULL} : status, reason);
      data += chunk;
      size -= chunk;
    }
    return true;
  }

  bool Flush(std::string& reason) override { return Report(win32::CheckLastError(FlushFileBuffers(file_.get())), reason); }

  bool Close(std::string& reason) override { return Report(win32::CheckLastError(CloseHandle(file_.release())), reason); }

 private:
  win32::UniqueFile file_;
};

class Win32FileSystem : public FileSystem {
 public:
  WriteTarget Inspect(const std::string& path) override {
    const std::wstring wide = Widen(path);
    WriteTarget target;
    // Opened for no access at all, only to ask what it is: the link itself, not what it points to.
    const win32::UniqueFile handle(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (const win32::Status opened = win32::CheckLastError(handle); opened) {
      if (GetFileType(handle.get()) != FILE_TYPE_DISK) return WriteTarget::Refused("it is a device, not a regular file");
      BY_HANDLE_FILE_INFORMATION information;
      if (win32::CheckLastError(GetFileInformationByHandle(handle.get(), &information))) attributes = information.dwFileAttributes;
    } else if (opened.error == ERROR_FILE_NOT_FOUND || opened.error == ERROR_PATH_NOT_FOUND) {
      return target;
    } else {
      attributes = GetFileAttributesW(wide.c_str());
    }
    // What cannot be looked at is left to the creation and the move, which fail on their own.
    if (!win32::CheckLastError(attributes != INVALID_FILE_ATTRIBUTES)) return target;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      return WriteTarget::Refused("it is a symbolic link or junction; give the path of the file it points to");
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return WriteTarget::Refused("it is a folder");
    return WriteTarget::File((attributes & FILE_ATTRIBUTE_READONLY) != 0);
  }

  std::unique_ptr<NewFile> CreateNew(const std::string& path, const std::string&, bool& taken, std::string& reason) override {
    // CREATE_NEW fails when anything already has the name, a link included. A new file gets the
    // folder's inherited permissions, as every other new file there.
    win32::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    const win32::Status created = win32::CheckLastError(file);
    taken = created.error == ERROR_FILE_EXISTS || created.error == ERROR_ALREADY_EXISTS;
    if (!Report(created, reason)) return nullptr;
    return std::make_unique<Win32NewFile>(std::move(file));
  }

  bool Replace(const std::string& from, const std::string& to, std::string& reason) override {
    return Report(win32::CheckLastError(MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)),
                  reason);
  }

  bool Remove(const std::string& path) override { return static_cast<bool>(win32::CheckLastError(DeleteFileW(Widen(path).c_str()))); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace xmlio
