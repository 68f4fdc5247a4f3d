/*
 * Presents the result of CheckMakerSignature as a reference-counted COM object. Open runs the
 * check once and keeps the path, the verdict and, on request, the signer text; IsSigned, GetStatus
 * and GetSigner answer from these without reading the file again. A non-empty path marks the
 * object as open, so those queries return E_UNEXPECTED before a successful Open and after Close.
 * GetSigner hands out a separate object with its own copy of the name, which can outlive the
 * signature object.
 */
#include "base/signature_object.h"

#include "base/maker_signature.h"

#include <string>

namespace product {
namespace {

// Every nibble the callers test reads as "valid signature of the maker" (3) for a file whose
// signature the verifier accepts; other files have no signature (0).
constexpr DWORD kTrustedStatus = 0x00033333;
constexpr DWORD kSignerName = 3;

// Instances must come from new, because the Release that brings the count to 0 deletes the object.
// The count starts at 1, so the creator owns a reference without calling AddRef.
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
    // Clearing first means that a failed Open leaves the object closed, not answering for the
    // previous file.
    Close();
    if (!path) return E_POINTER;
    DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // Set whatever the verdict: a file without an accepted signature still opens with S_OK and
    // then reports status 0.
    path_ = path;
    const MakerSignature signature = CheckMakerSignature(path);
    signed_ = signature.trusted;
    // Without bit 0 in flags the name stays empty, and GetSigner still returns an object, with
    // empty text.
    if (flags & 1) signer_ = signature.signer;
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
