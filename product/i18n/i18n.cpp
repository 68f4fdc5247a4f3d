// The product's language module: knows the product's current language and where that
// language's resource files are.
#include <string>

#include "common/tovren_interfaces.h"

namespace {

bool FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Refuses text that does not fit instead of cutting it. The terminator needs a place too: a count
// of 3 takes "en", a count of 2 gives ERROR_INSUFFICIENT_BUFFER.
HRESULT CopyOut(const std::wstring& text, wchar_t* buffer, DWORD count) {
  if (!buffer || !count) return E_POINTER;
  if (text.size() >= count) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  ::lstrcpyW(buffer, text.c_str());
  return S_OK;
}

// SetProductFolder must succeed first; until then both getters return E_UNEXPECTED. The language
// is looked up in config.ini on each call and not kept in the object.
class Language : public ITovrenI18N {
 public:
  virtual ~Language() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != kIidTovrenI18N) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (!left) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE SetProductFolder(const wchar_t* folder) override {
    if (!folder || !*folder) return E_INVALIDARG;
    folder_ = folder;
    if (folder_.back() == L'\\') folder_.pop_back();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentLanguage(wchar_t* buffer, DWORD count) override {
    return folder_.empty() ? E_UNEXPECTED : CopyOut(CurrentLanguage(), buffer, count);
  }
  HRESULT STDMETHODCALLTYPE GetResourceFolder(wchar_t* buffer, DWORD count) override {
    if (folder_.empty()) return E_UNEXPECTED;
    std::wstring own = folder_ + L"\\i18n\\" + CurrentLanguage();
    // This file is the probe for a usable language folder; without it the answer is i18n\default,
    // whose existence is not checked.
    if (FileExists(own + L"\\UrlSettings.dll.locale")) return CopyOut(own, buffer, count);
    return CopyOut(folder_ + L"\\i18n\\default", buffer, count);
  }

 private:
  std::wstring CurrentLanguage() const {
    wchar_t language[128] = {};
    std::wstring config = folder_ + L"\\config.ini";
    ::GetPrivateProfileStringW(L"UI", L"language", L"en", language, 128, config.c_str());
    // The default passed above covers a missing file or key; this covers a key that is present but
    // empty.
    return language[0] ? language : L"en";
  }

  ULONG references_ = 1;
  std::wstring folder_;
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall CreateI18N(ITovrenI18N** object) {
  if (!object) return E_POINTER;
  *object = new Language();
  return S_OK;
}
