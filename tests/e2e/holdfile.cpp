// holdfile: opens a file as another program holding it would, says "held" on standard output and
// keeps it open until standard input ends. Without a share mode nobody else may open the file; with
// "read" others may read it but not write, replace or delete it (as a viewer or virus scanner does).
//
// With "mutex", it holds the named mutex NAME instead, as another installer working on a RIP does.
//
//   holdfile.exe PATH [none|read]
//   holdfile.exe NAME mutex
#include <windows.h>

#include <cstdio>
#include <cwchar>

// Holds the named mutex `name` until standard input ends.
int HoldMutex(const wchar_t* name) {
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fprintf(stderr, "holdfile: cannot take the mutex (error %lu)\n", GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[2], L"mutex") == 0) return HoldMutex(argv[1]);
  DWORD share = 0;
  if (argc == 3 && std::wcscmp(argv[2], L"read") == 0) {
    share = FILE_SHARE_READ;
  } else if (argc != 2 && !(argc == 3 && std::wcscmp(argv[2], L"none") == 0)) {
    std::fputs("usage: holdfile PATH [none|read] | holdfile NAME mutex\n", stderr);
    return 2;
  }
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "holdfile: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
