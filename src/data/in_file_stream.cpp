/*
 * Serves a file to the archive handler as a seekable stream. Open must succeed first; until then
 * the other calls fail with E_FAIL. Read and Seek share the handle's file position.
 */
#include "data/in_file_stream.h"

#include "base/last_error.h"
#include "data/file_stream_limits.h"

namespace data {

bool CInFileStream::Open(const std::wstring& path) {
  file_.reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  return file_.valid();
}

// May deliver less than asked: a request for 10 MiB gets at most 4 MiB, and `processed` tells how
// much. The end of the file is S_OK with 0 bytes.
HRESULT CInFileStream::Read(void* data, UINT32 size, UINT32* processed) noexcept {
  if (processed) *processed = 0;
  if (!file_) return E_FAIL;
  DWORD read = 0;
  const DWORD ask = size < kMaxTransferPerCall ? size : kMaxTransferPerCall;
  const BOOL ok = ::ReadFile(file_.get(), data, ask, &read, nullptr);
  if (processed) *processed = read;
  return ok ? S_OK : base::HResultFromLastError();
}

HRESULT CInFileStream::Seek(INT64 offset, UINT32 origin, UINT64* new_position) noexcept {
  return SeekFile(file_.get(), offset, origin, new_position);
}

HRESULT CInFileStream::GetSize(UINT64* size) noexcept {
  if (!size) return E_POINTER;
  if (!file_) return E_FAIL;
  LARGE_INTEGER value{};
  if (!::GetFileSizeEx(file_.get(), &value)) return base::HResultFromLastError();
  *size = static_cast<UINT64>(value.QuadPart);
  return S_OK;
}

}  // namespace data
