#include "xmlio/FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "win32/FileNames.h"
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

  void* Handle() override { return file_.get(); }

 private:
  win32::UniqueFile file_;
};

class Win32FileSystem : public FileSystem {
 public:
  WriteTarget Inspect(const std::string& path) override {
    DWORD attributes = 0;
    switch (win32::LookAtName(Widen(path), attributes)) {
      case win32::NameKind::kMissing:
        return {};
      case win32::NameKind::kFile:
        return WriteTarget::File((attributes & FILE_ATTRIBUTE_READONLY) != 0);
      case win32::NameKind::kFolder:
        return WriteTarget::Refused("it is a folder");
      case win32::NameKind::kLink:
        return WriteTarget::Refused("it is a symbolic link or junction; give the path of the file it points to");
      case win32::NameKind::kDevice:
        return WriteTarget::Refused("it is a device, not a regular file");
      case win32::NameKind::kOther:
        break;
    }
    // What cannot be looked at is left to the creation and the move, which fail on their own.
    return {};
  }

  std::unique_ptr<NewFile> CreateNew(const std::string& path, const std::string&, bool& taken, std::string& reason) override {
    // CREATE_NEW fails when anything already has the name, a link included. A new file gets the
    // folder's inherited permissions, as every other new file there.
    win32::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    const win32::Status created = win32::CheckLastError(file);
    taken = created.error == ERROR_FILE_EXISTS || created.error == ERROR_ALREADY_EXISTS;
    if (!Report(created, reason)) return nullptr;
    // The new file must be where its name says: a folder link swapped in on the way after the
    // caller looked would put it elsewhere. It is this call's own file, so it goes again.
    if (!win32::LiesInItsFolder(file.get(), Widen(path))) {
      FILE_DISPOSITION_INFO disposition{TRUE};
      SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
      reason = "the new file is not in the folder its path names";
      return nullptr;
    }
    return std::make_unique<Win32NewFile>(std::move(file));
  }

  bool Replace(const std::string& from, const std::string& to, std::string& reason) override {
    return Report(win32::CheckLastError(MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)),
                  reason);
  }

  // Only a plain file is removed, through a handle on the name itself: never a folder, and never
  // what a link at the name points to.
  bool Remove(const std::string& path) override { return win32::RemovePlainFile(Widen(path)); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace xmlio
