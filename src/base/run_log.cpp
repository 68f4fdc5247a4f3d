#include "base/run_log.h"

#include <windows.h>

#include <utility>

#include "base/scoped_handle.h"
#include "base/strings.h"

namespace base {
namespace {

// The log's file and the lock that keeps lines of different threads whole. A critical
// section rather than a standard mutex: it exists before any constructor runs.
struct RunLogSink {
  RunLogSink() { ::InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  UniqueFileHandle file;
};

RunLogSink& Sink() {
  static RunLogSink* sink = new RunLogSink();  // lives until the process ends
  return *sink;
}

class SinkLock {
 public:
  SinkLock() { ::EnterCriticalSection(&Sink().lock); }
  ~SinkLock() { ::LeaveCriticalSection(&Sink().lock); }
  SinkLock(const SinkLock&) = delete;
  SinkLock& operator=(const SinkLock&) = delete;
};

// The file at `path`, opened without following a link at its last component and checked
// through the handle before anything is written; emptied only then.
UniqueFileHandle OpenPlainFile(const std::wstring& path, bool append) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return {};
  const DWORD refused = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
  if ((info.dwFileAttributes & refused) != 0 || info.nNumberOfLinks != 1) return {};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return {};
  if (append) {
    if (!::SetFilePointerEx(file.get(), LARGE_INTEGER{}, nullptr, FILE_END)) return {};
  } else if (!::SetEndOfFile(file.get())) {
    return {};
  }
  return file;
}

std::string TimeStamp() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return WideToUtf8(Format(L"%04d-%02d-%02d %02d:%02d:%02d.%03d ", int{now.wYear},
                           int{now.wMonth}, int{now.wDay}, int{now.wHour}, int{now.wMinute},
                           int{now.wSecond}, int{now.wMilliseconds}));
}

}  // namespace

bool OpenRunLog(const std::wstring& path, bool append) {
  UniqueFileHandle file = OpenPlainFile(path, append);
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return false;
  if (size.QuadPart == 0) {
    // A byte-order mark lets editors that guess the code page read it right.
    static const char kBom[] = "\xEF\xBB\xBF";
    DWORD written = 0;
    if (!::WriteFile(file.get(), kBom, 3, &written, nullptr) || written != 3) return false;
  }
  SinkLock lock;
  Sink().file = std::move(file);
  return true;
}

void Log(const std::wstring& line) {
  if (!RunLogOpen()) return;
  std::string text = TimeStamp() + WideToUtf8(line);
  // One line per call: line breaks inside the text would let a value fake a line.
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  text += "\r\n";
  SinkLock lock;
  if (!Sink().file) return;
  DWORD written = 0;
  ::WriteFile(Sink().file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

void LogBoundReached(const std::wstring& what, const std::wstring& bound) {
  Log(L"wait ran to its bound (" + bound + L"): " + what);
}

bool RunLogOpen() {
  SinkLock lock;
  return Sink().file.valid();
}

void CloseRunLog() {
  SinkLock lock;
  Sink().file.reset();
}

}  // namespace base
