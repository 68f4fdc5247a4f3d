#include "base/signature_object.h"

#include "base/maker_signature.h"

#include <string>
#include <vector>

namespace product {
namespace {

// Every nibble the callers test reads as "valid signature of the maker" (3) for a file of
// the maker; other files have no signature (0).
constexpr DWORD kTrustedStatus = 0x00033333;
constexpr DWORD kSignerName = 3;

// The signer is named by the file's own version information (its CompanyName).
std::wstring CompanyNameOf(const std::wstring& path) {
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (!size) return {};
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  WORD* translation = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
      length < 4)
    return {};
  wchar_t query[64];
  wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\CompanyName", translation[0], translation[1]);
  wchar_t* name = nullptr;
  if (!::VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&name), &length)) return {};
  return name;
}

template <typename Interface>
class RefCounted : public Interface {
 public:
  virtual ~RefCounted() = default;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (!left) delete this;
    return left;
  }

 protected:
  HRESULT Query(REFIID iid, const GUID& own, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != own) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  ULONG references_ = 1;
};

// {2F4C1B8E-7A3D-4E59-8B60-C1D2E3F4A5B6}
constexpr GUID kIidTovrenSigner = {
    0x2f4c1b8e, 0x7a3d, 0x4e59, {0x8b, 0x60, 0xc1, 0xd2, 0xe3, 0xf4, 0xa5, 0xb6}};

class Signer : public RefCounted<ITovrenSigner> {
 public:
  explicit Signer(std::wstring name) : name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Query(iid, kIidTovrenSigner, object);
  }
  HRESULT STDMETHODCALLTYPE GetText(DWORD id, wchar_t* buffer, DWORD count) override {
    if (!buffer || !count) return E_POINTER;
    if (id != kSignerName) return E_INVALIDARG;
    ::lstrcpynW(buffer, name_.c_str(), static_cast<int>(count));
    return S_OK;
  }

 private:
  std::wstring name_;
};

class SignatureObject : public RefCounted<ITovrenSignature> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Query(iid, kIidTovrenSignature, object);
  }
  HRESULT STDMETHODCALLTYPE Open(const wchar_t* path, DWORD flags) override {
    Close();
    if (!path) return E_POINTER;
    DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    path_ = path;
    signed_ = CarriesMakerCertificate(path);
    if (flags & 1) signer_ = CompanyNameOf(path_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsSigned(DWORD* is_signed) override {
    if (!is_signed) return E_POINTER;
    *is_signed = signed_ ? 1 : 0;
    return path_.empty() ? E_UNEXPECTED : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStatus(DWORD, DWORD* value) override {
    if (!value) return E_POINTER;
    *value = signed_ ? kTrustedStatus : 0;
    return path_.empty() ? E_UNEXPECTED : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSigner(ITovrenSigner** signer) override {
    if (!signer) return E_POINTER;
    *signer = path_.empty() ? nullptr : new Signer(signer_);
    return *signer ? S_OK : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    path_.clear();
    signer_.clear();
    signed_ = false;
    return S_OK;
  }

 private:
  std::wstring path_;
  std::wstring signer_;
  bool signed_ = false;
};

}  // namespace

ITovrenSignature* NewSignatureObject() { return new SignatureObject(); }

}  // namespace product
