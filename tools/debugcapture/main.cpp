// debugcapture: runs a program as a debuggee and prints every text it sends to the debugger output
// channel, byte for byte, on standard output. Exits with the program's exit status.
//
//   debugcapture.exe PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win32/Win32.h"
#include "xmlio/Utf16.h"

namespace {

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// The text of one OUTPUT_DEBUG_STRING event, read from the debuggee's memory, as UTF-8 bytes.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  const size_t units = info.nDebugStringLength;
  if (units == 0) return {};
  if (info.fUnicode) {
    std::vector<wchar_t> text(units);
    SIZE_T read = 0;
    if (!win32::CheckLastError(ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * sizeof(wchar_t), &read))) {
      return {};
    }
    std::wstring_view view(text.data(), read / sizeof(wchar_t));
    if (const size_t end = view.find(L'\0'); end != std::wstring_view::npos) view = view.substr(0, end);
    return xmlio::Narrow(view);
  }
  std::vector<char> text(units);
  SIZE_T read = 0;
  if (!win32::CheckLastError(ReadProcessMemory(process, info.lpDebugStringData, text.data(), units, &read))) return {};
  std::string_view view(text.data(), read);
  if (const size_t end = view.find('\0'); end != std::string_view::npos) view = view.substr(0, end);
  return std::string(view);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Binary mode: the texts carry "\r\n" of their own, which text mode would turn into "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 2) {
    std::fputs("usage: debugcapture PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  std::wstring commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? L" " : L"") + QuoteArgument(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (const win32::Status started = win32::CheckLastError(CreateProcessW(
          argv[1], commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &process));
      !started) {
    std::fprintf(stderr, "debugcapture: cannot start the program (error %lu)\n", started.error);
    return 2;
  }
  const win32::UniqueHandle processHandle(process.hProcess);
  const win32::UniqueHandle threadHandle(process.hThread);

  DWORD exitCode = 0;
  for (bool running = true; running;) {
    DEBUG_EVENT event{};
    if (const win32::Status waited = win32::CheckLastError(WaitForDebugEvent(&event, INFINITE)); !waited) {
      std::fprintf(stderr, "debugcapture: waiting for the program failed (error %lu)\n", waited.error);
      return 2;
    }
    DWORD continueStatus = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case OUTPUT_DEBUG_STRING_EVENT: {
        const std::string text = ReadDebugString(process.hProcess, event.u.DebugString);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        break;
      }
      case EXCEPTION_DEBUG_EVENT:
        // The loader's breakpoint is ours to continue; every real exception goes back to the program.
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) continueStatus = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case CREATE_PROCESS_DEBUG_EVENT: {
        // The debugger owns the file handles of the images (null when there is none) and closes them.
        const win32::UniqueHandle image(event.u.CreateProcessInfo.hFile);
        break;
      }
      case LOAD_DLL_DEBUG_EVENT: {
        const win32::UniqueHandle image(event.u.LoadDll.hFile);
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        exitCode = event.u.ExitProcess.dwExitCode;
        running = false;
        break;
      default:
        break;
    }
    if (const win32::Status continued = win32::CheckLastError(ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus));
        !continued) {
      std::fprintf(stderr, "debugcapture: the program cannot be continued (error %lu)\n", continued.error);
      return 2;
    }
  }
  return static_cast<int>(exitCode);
}
