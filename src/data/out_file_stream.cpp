/*
 * Writes one file through a Win32 handle that the stream owns. CreateNew has to succeed before
 * Write or SetSize can work, and SetTimes has to come before Close because it needs the open
 * handle. The byte count restarts with CreateNew and adds up what Write put down; Seek and SetSize
 * do not change it.
 */
#include "data/out_file_stream.h"

#include "base/last_error.h"
#include "data/file_stream_limits.h"

namespace data {

bool COutFileStream::CreateNew(const std::wstring& path) {
  file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  bytes_written_ = 0;
  return file_.valid();
}

bool COutFileStream::SetTimes(const FILETIME& time) {
  return file_ && ::SetFileTime(file_.get(), &time, nullptr, &time);
}

HRESULT COutFileStream::Close() {
  if (!file_) return S_OK;
  // The handle is given up before closing, so a second Close finds nothing open and returns S_OK.
  HANDLE handle = file_.release();
  return ::CloseHandle(handle) ? S_OK : base::HResultFromLastError();
}

HRESULT COutFileStream::Write(const void* data, UINT32 size, UINT32* processed) noexcept {
  if (processed) *processed = 0;
  if (!file_) return E_FAIL;
  DWORD written = 0;
  // A larger request is written only in part and still returns S_OK, so the caller must read
  // `processed` and offer the rest again.
  const DWORD ask = size < kMaxTransferPerCall ? size : kMaxTransferPerCall;
  const BOOL ok = ::WriteFile(file_.get(), data, ask, &written, nullptr);
  bytes_written_ += written;
  if (processed) *processed = written;
  return ok ? S_OK : base::HResultFromLastError();
}

HRESULT COutFileStream::Seek(INT64 offset, UINT32 origin, UINT64* new_position) noexcept {
  return SeekFile(file_.get(), offset, origin, new_position);
}

HRESULT COutFileStream::SetSize(UINT64 new_size) noexcept {
  if (!file_) return E_FAIL;
  // SetEndOfFile cuts or extends at the file pointer, so the position is read with a zero move,
  // and restored afterwards. With position 100 and new size 40 the pointer returns to 100, past
  // the end.
  LARGE_INTEGER zero{};
  LARGE_INTEGER current{};
  if (!::SetFilePointerEx(file_.get(), zero, &current, FILE_CURRENT)) return E_FAIL;
  LARGE_INTEGER size;
  size.QuadPart = static_cast<LONGLONG>(new_size);
  if (!::SetFilePointerEx(file_.get(), size, nullptr, FILE_BEGIN)) return E_FAIL;
  if (!::SetEndOfFile(file_.get())) return E_FAIL;
  if (!::SetFilePointerEx(file_.get(), current, nullptr, FILE_BEGIN)) return E_FAIL;
  return S_OK;
}

}  // namespace data
