// The folder context-menu handler: "Scan with Tovren Brightwall" on folders, which hands the
// folder to the main program. Built as MenuEx.dll (32-bit) and MenuEx64.dll (64-bit); each
// writes and removes its own registration.
#include <windows.h>
#include <olectl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "base/scoped_handle.h"

namespace {

// {086F171D-5ED1-4ED2-B736-CFF3AD6A128E}
constexpr CLSID kClsidMenu = {
    0x086f171d, 0x5ed1, 0x4ed2, {0xb7, 0x36, 0xcf, 0xf3, 0xad, 0x6a, 0x12, 0x8e}};
// The text form must agree with kClsidMenu: COM finds the DLL through this key, and
// DllGetClassObject then compares the binary form.
constexpr wchar_t kClsidKey[] = L"CLSID\\{086F171D-5ED1-4ED2-B736-CFF3AD6A128E}";
constexpr wchar_t kHandlerKey[] = L"Directory\\shellex\\ContextMenuHandlers\\ScanTovren";
constexpr wchar_t kClsidText[] = L"{086F171D-5ED1-4ED2-B736-CFF3AD6A128E}";

// Set by DllMain. ModulePath needs it, since a null module would give the path of the process that
// loaded the DLL.
HMODULE g_module = nullptr;
// Live ScanMenu objects plus LockServer locks; DllCanUnloadNow agrees to unloading only at 0.
LONG g_objects = 0;

std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(g_module, path, MAX_PATH);
  return path;
}

// A null value_name writes the key's default value. The key is created when absent, and the byte
// count includes the terminator, as REG_SZ data requires.
bool SetDefault(const wchar_t* key_name, const wchar_t* value_name, const std::wstring& data) {
  base::UniqueRegKey key;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key_name, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = ::RegSetValueExW(key.get(), value_name, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  return result == ERROR_SUCCESS;
}

// The shell calls Initialize with the folder, QueryContextMenu to add the item, and InvokeCommand
// when the user picks it. folder_ carries the path from the first step to the last.
class ScanMenu : public IShellExtInit, public IContextMenu {
 public:
  ScanMenu() { ::InterlockedIncrement(&g_objects); }
  virtual ~ScanMenu() { ::InterlockedDecrement(&g_objects); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The class has two IUnknown bases, so one is named explicitly; COM identity requires the same
    // pointer for each IUnknown request.
    if (iid == IID_IUnknown || iid == IID_IShellExtInit)
      *object = static_cast<IShellExtInit*>(this);
    else if (iid == IID_IContextMenu)
      *object = static_cast<IContextMenu*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = ::InterlockedDecrement(&references_);
    if (!left) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Initialize(PCIDLIST_ABSOLUTE folder, IDataObject*, HKEY) override {
    wchar_t path[MAX_PATH] = {};
    if (!folder || !::SHGetPathFromIDListW(folder, path)) return E_INVALIDARG;
    folder_ = path;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT first, UINT,
                                             UINT flags) override {
    // The shell wants only a default command here, which this item is not, so nothing is added and
    // the count is 0.
    if (flags & CMF_DEFAULTONLY) return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
    ::InsertMenuW(menu, index, MF_BYPOSITION | MF_STRING, first, L"Scan with Tovren Brightwall");
    // The code part is the highest command offset used plus one: a single item at offset 0 gives
    // 1.
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
  }
  HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* info) override {
    // A nonzero high word means that lpVerb points to a verb string. Only the numeric offset 0,
    // the one item added above, is accepted.
    if (!info || HIWORD(info->lpVerb) || LOWORD(info->lpVerb) != 0) return E_INVALIDARG;
    std::wstring program = ModulePath();
    // The main program is looked for beside this DLL: C:\App\MenuEx.dll gives
    // C:\App\NvSafeMain.exe.
    program = program.substr(0, program.find_last_of(L'\\')) + L"\\NvSafeMain.exe";
    std::wstring parameters = L"/scan \"" + folder_ + L"\"";
    auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        info->hwnd, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32; lower values are error codes.
    return result > 32 ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR, UINT, UINT*, CHAR*, UINT) override {
    return E_NOTIMPL;
  }

 private:
  LONG references_ = 1;
  std::wstring folder_;
};

// One static instance serves each class request, so AddRef and Release return constants, nothing
// deletes it, and QueryInterface has no count to raise.
class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static: lives with the module
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* menu = new ScanMenu();
    // The new object already holds the creator's reference. QueryInterface adds the caller's and
    // Release drops the first, so a refused interface leaves none and the object is deleted.
    HRESULT result = menu->QueryInterface(iid, object);
    menu->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lock ? ::InterlockedIncrement(&g_objects) : ::InterlockedDecrement(&g_objects);
    return S_OK;
  }
} g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                     void** object) {
  if (clsid != kClsidMenu) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllCanUnloadNow() {
  return g_objects == 0 ? S_OK : S_FALSE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  std::wstring server = std::wstring(kClsidKey) + L"\\InprocServer32";
  // The handler key is written last, so the shell is pointed to the class only once its server
  // path and threading model are in place.
  bool ok = SetDefault(kClsidKey, nullptr, L"Tovren Brightwall Scan Menu") &&
            SetDefault(server.c_str(), nullptr, ModulePath()) &&
            SetDefault(server.c_str(), L"ThreadingModel", L"Apartment") &&
            SetDefault(kHandlerKey, nullptr, kClsidText);
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  LONG handler = ::SHDeleteKeyW(HKEY_CLASSES_ROOT, kHandlerKey);
  LONG clsid = ::SHDeleteKeyW(HKEY_CLASSES_ROOT, kClsidKey);
  // Both deletions have run by now, so a failure on one key does not spare the other. A key that
  // was already missing counts as gone, which lets a repeated unregistration succeed.
  bool gone = (handler == ERROR_SUCCESS || handler == ERROR_FILE_NOT_FOUND) &&
              (clsid == ERROR_SUCCESS || clsid == ERROR_FILE_NOT_FOUND);
  return gone ? S_OK : SELFREG_E_CLASS;
}
