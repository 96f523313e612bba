// nameprobe: says what Windows (or Wine) reports for a name, opened as the installer opens its
// scratch names (the name itself, links not followed), and what deleting it by handle does.
//
//   nameprobe.exe PATH            one line: attributes, link count, file id and final path
//   nameprobe.exe PATH delete     the same, then deletes the name through that handle
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && !(argc == 3 && std::wcscmp(argv[2], L"delete") == 0)) {
    std::fputs("usage: nameprobe PATH [delete]\n", stderr);
    return 2;
  }
  const bool remove = argc == 3;
  const HANDLE file = CreateFileW(argv[1], FILE_READ_ATTRIBUTES | (remove ? DELETE : 0),
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "nameprobe: cannot open the name (error %lu)\n", GetLastError());
    return 1;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  GetFileInformationByHandle(file, &information);
  wchar_t final[MAX_PATH * 4] = L"";
  const DWORD length = GetFinalPathNameByHandleW(file, final, MAX_PATH * 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  std::wprintf(L"attributes=0x%lx by_path=0x%lx links=%lu id=%08lx%08lx final=%ls\n", information.dwFileAttributes,
               GetFileAttributesW(argv[1]), information.nNumberOfLinks, information.nFileIndexHigh, information.nFileIndexLow,
               length ? final : L"(none)");
  if (remove) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    const BOOL done = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    std::wprintf(L"delete=%d error=%lu\n", done, done ? 0ul : GetLastError());
  }
  std::fflush(stdout);
  CloseHandle(file);
  return 0;
}
