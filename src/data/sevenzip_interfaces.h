// The archive handler library's COM-style client interfaces, as the library publishes
// them: method order, calling convention and identifiers must match it exactly.
#pragma once

#include <objidl.h>
#include <propidl.h>
#include <windows.h>

namespace data {
namespace sevenzip {

// Interface ids share one pattern: {23170F69-40C1-278A-0000-00gg00ss0000}, with a group
// and a sub-id per interface.
constexpr GUID MakeIid(unsigned char group, unsigned char sub) {
  return GUID{0x23170F69, 0x40C1, 0x278A, {0, 0, 0, group, 0, sub, 0, 0}};
}

inline constexpr GUID kIidProgress = MakeIid(0x00, 0x05);
inline constexpr GUID kIidSequentialInStream = MakeIid(0x03, 0x01);
inline constexpr GUID kIidSequentialOutStream = MakeIid(0x03, 0x02);
inline constexpr GUID kIidInStream = MakeIid(0x03, 0x03);
inline constexpr GUID kIidOutStream = MakeIid(0x03, 0x04);
inline constexpr GUID kIidStreamGetSize = MakeIid(0x03, 0x06);
inline constexpr GUID kIidCryptoGetTextPassword = MakeIid(0x05, 0x10);
inline constexpr GUID kIidArchiveOpenCallback = MakeIid(0x06, 0x10);
inline constexpr GUID kIidArchiveExtractCallback = MakeIid(0x06, 0x20);
inline constexpr GUID kIidInArchive = MakeIid(0x06, 0x60);

// The handler class of the 7z format.
inline constexpr GUID kClsid7zFormat = {
    0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};

// Item property ids.
enum : PROPID {
  kpidPath = 3,
  kpidIsDir = 6,
  kpidAttrib = 9,
  kpidMTime = 12,
  kpidCRC = 19,
};

// Ask modes of GetStream and PrepareOperation.
enum : INT32 {
  kAskExtract = 0,
  kAskTest = 1,
  kAskSkip = 2,
};

// Operation results of SetOperationResult.
enum : INT32 {
  kResultOk = 0,
  kResultUnsupportedMethod = 1,
  kResultDataError = 2,
  kResultCrcError = 3,
};

// Attribute bit the handler sets when the high 16 bits carry a POSIX mode.
constexpr UINT32 kAttribUnixExtension = 0x8000;

// The library's own signature of "CreateObject".
using CreateObjectFunc = HRESULT(WINAPI*)(const GUID* clsid, const GUID* iid, void** object);

struct ISequentialInStream : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Read(void* data, UINT32 size, UINT32* processed) noexcept = 0;
};

struct ISequentialOutStream : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Write(const void* data, UINT32 size,
                                          UINT32* processed) noexcept = 0;
};

struct IInStream : public ISequentialInStream {
  virtual HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 origin,
                                         UINT64* new_position) noexcept = 0;
};

struct IOutStream : public ISequentialOutStream {
  virtual HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 origin,
                                         UINT64* new_position) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(UINT64 new_size) noexcept = 0;
};

struct IStreamGetSize : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSize(UINT64* size) noexcept = 0;
};

struct IProgress : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetTotal(UINT64 total) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* complete) noexcept = 0;
};

// The caller frees the returned BSTR with SysFreeString.
struct ICryptoGetTextPassword : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) noexcept = 0;
};

struct IArchiveOpenCallback : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetTotal(const UINT64* files, const UINT64* bytes) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* files,
                                                 const UINT64* bytes) noexcept = 0;
};

// The handler may release the stream it got from GetStream before SetOperationResult.
struct IArchiveExtractCallback : public IProgress {
  virtual HRESULT STDMETHODCALLTYPE GetStream(UINT32 index, ISequentialOutStream** stream,
                                              INT32 ask_mode) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE PrepareOperation(INT32 ask_mode) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOperationResult(INT32 result) noexcept = 0;
};

// GetProperty fills a PROPVARIANT the caller clears; GetPropertyInfo hands out a BSTR
// the caller frees.
struct IInArchive : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UINT64* max_start_position,
                                         IArchiveOpenCallback* callback) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfItems(UINT32* count) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(UINT32 index, PROPID id,
                                                PROPVARIANT* value) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE Extract(const UINT32* indices, UINT32 count, INT32 test_mode,
                                            IArchiveExtractCallback* callback) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID id, PROPVARIANT* value) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UINT32* count) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyInfo(UINT32 index, BSTR* name, PROPID* id,
                                                    VARTYPE* type) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UINT32* count) noexcept = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UINT32 index, BSTR* name, PROPID* id,
                                                           VARTYPE* type) noexcept = 0;
};

}  // namespace sevenzip
}  // namespace data
