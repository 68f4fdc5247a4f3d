// Calls the sample product's modules the way the installer does, inside a Wine prefix, and
// prints what came back (one "name=value" line per item) for the end-to-end tests:
//   product_probe call DLL EXPORT [ARG]      a set-up export, int __stdcall (void or DWORD)
//   product_probe table DLL                  InitLibs: result, table size, filled entries
//   product_probe base DLL FILE              the base library's trust, version and signature
//   product_probe shell-open DLL FILE ARGS   the utility library's ShellOpen (entry 3)
//   product_probe i18n DLL FOLDER            the language object's language and folder
//   product_probe strings FILE ID...         string resources of a data-file module
//   product_probe version FILE               fixed file and product versions, ProductName,
//                                            and every text of the version resource as
//                                            "text:<name>=<value>"
//   product_probe mutex NAME                 whether a named mutex exists
//   product_probe close-window CLASS         posts WM_CLOSE to the window of that class
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "common/tovren_interfaces.h"

namespace {

// InitTable passes only the address of size, so the library reaches table through it: size must
// stay the first member with table right behind it. The zeroed table lets a slot the library left
// alone be told from a filled one.
struct FunctionBlock {
  DWORD size = 256;
  void* table[256] = {};
};

// A missing export comes back as null, which the callers test before they call through it.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Exit code 3 means that the library did not load, 4 that it has no such export; 0 only says that
// the call was made, and its outcome is in the result line.
int Call(const wchar_t* dll, const wchar_t* export_name, const wchar_t* argument) {
  base::UniqueModule module(::LoadLibraryW(dll));
  if (!module) return std::printf("load=failed\n"), 3;
  char name[128];
  ::WideCharToMultiByte(CP_ACP, 0, export_name, -1, name, sizeof(name), nullptr, nullptr);
  FARPROC entry = ::GetProcAddress(module.get(), name);
  if (!entry) return std::printf("export=missing\n"), 4;
  // The argument's presence picks the signature, because under __stdcall the callee removes its
  // own arguments from the stack on 32-bit x86. _wtoi turns text without a leading number into 0.
  int result = argument
                   ? reinterpret_cast<int(WINAPI*)(DWORD)>(reinterpret_cast<void*>(entry))(
                         static_cast<DWORD>(_wtoi(argument)))
                   : reinterpret_cast<int(WINAPI*)()>(reinterpret_cast<void*>(entry))();
  std::printf("result=%d\n", result);
  return 0;
}

// Without the export the result stays -1 and size stays 256; both lines are printed even then, and
// only a result of 0 lets the callers use the table.
bool InitTable(HMODULE module, FunctionBlock* block) {
  auto init = Export<int(WINAPI*)(DWORD*)>(module, "InitLibs");
  int result = init ? init(&block->size) : -1;
  std::printf("init=%d\nsize=%lu\n", result, block->size);
  return result == 0;
}

int Table(const wchar_t* dll) {
  // The module is declared first and so is freed last, after the last use of the pointers in
  // block, which lead into it.
  base::UniqueModule module(::LoadLibraryW(dll));
  FunctionBlock block;
  if (!module || !InitTable(module.get(), &block)) return 3;
  // The bound is the size as InitLibs left it, not the 256 it started from.
  for (DWORD i = 0; i < block.size; ++i)
    if (block.table[i]) std::printf("entry=%lu\n", i);
  return 0;
}

int Base(const wchar_t* dll, const wchar_t* file) {
  base::UniqueModule module(::LoadLibraryW(dll));
  FunctionBlock block;
  if (!module || !InitTable(module.get(), &block)) return 3;
  using TrustFn = BOOL(WINAPI*)(const wchar_t*, int*);
  using VersionFn = BOOL(WINAPI*)(OSVERSIONINFOEXW*, void*);
  int kind = 0;
  BOOL trusted = reinterpret_cast<TrustFn>(block.table[10])(file, &kind);
  std::printf("trusted=%d\nkind=%d\n", trusted, kind);
  // The structure goes in zeroed, its size member too, so version_size shows what the library
  // itself wrote there.
  OSVERSIONINFOEXW info{};
  if (reinterpret_cast<VersionFn>(block.table[11])(&info, nullptr))
    std::printf("windows=%lu.%lu\nversion_size=%lu\n", info.dwMajorVersion, info.dwMinorVersion,
                info.dwOSVersionInfoSize);
  auto create = Export<CreateObjectFn>(module.get(), "CreateObject");
  ITovrenSignature* object = nullptr;
  // A missing CreateObject gives -1, printed as 0xffffffff, which also counts as a failed HRESULT
  // below.
  HRESULT created = create ? create(&kIidTovrenSignature, reinterpret_cast<void**>(&object)) : -1;
  std::printf("create=0x%08lx\n", static_cast<unsigned long>(created));
  // A failed creation still ends with 0, since the create line already carries the outcome.
  if (FAILED(created) || !object) return 0;
  HRESULT opened = object->Open(file, 1);
  std::printf("open=0x%08lx\n", static_cast<unsigned long>(opened));
  DWORD value = 0;
  if (SUCCEEDED(opened)) {
    object->IsSigned(&value);
    std::printf("signed=%lu\n", value);
    for (DWORD id : {1, 3, 4, 5}) {
      object->GetStatus(id, &value);
      std::printf("status%lu=0x%08lx\n", id, value);
    }
    ITovrenSigner* signer = nullptr;
    // The zeroed buffer makes a file without a signer print an empty "signer=" line.
    wchar_t name[260] = {};
    if (SUCCEEDED(object->GetSigner(&signer)) && signer) {
      signer->GetText(3, name, 260);
      signer->Release();
    }
    std::printf("signer=%ls\n", name);
  }
  // Close runs even after a failed Open. Release must come before the return, where the module
  // that holds the object's code is unloaded.
  object->Close();
  object->Release();
  return 0;
}

int ShellOpen(const wchar_t* dll, const wchar_t* file, const wchar_t* parameters) {
  base::UniqueModule module(::LoadLibraryW(dll));
  FunctionBlock block;
  // Slot 3 is tested as well, because InitLibs can succeed and leave a slot empty.
  if (!module || !InitTable(module.get(), &block) || !block.table[3]) return 3;
  using ShellOpenFn = BOOL(WINAPI*)(HWND, const wchar_t*, const wchar_t*, const wchar_t*,
                                    const wchar_t*, int);
  BOOL ok = reinterpret_cast<ShellOpenFn>(block.table[3])(nullptr, L"open", file, parameters,
                                                            nullptr, SW_HIDE);
  std::printf("opened=%d\n", ok);
  return 0;
}

int I18n(const wchar_t* dll, const wchar_t* folder) {
  base::UniqueModule module(::LoadLibraryW(dll));
  // A failed load and a missing export both end as a null create, so one test below covers them.
  auto create = module ? Export<CreateI18NFn>(module.get(), "CreateI18N") : nullptr;
  ITovrenI18N* language = nullptr;
  if (!create || FAILED(create(&language)) || !language) return 3;
  wchar_t text[1024] = {};
  // When the folder is refused, neither line is printed and the exit code is still 0.
  if (SUCCEEDED(language->SetProductFolder(folder))) {
    if (SUCCEEDED(language->GetCurrentLanguage(text, 1024))) std::printf("language=%ls\n", text);
    if (SUCCEEDED(language->GetResourceFolder(text, 1024))) std::printf("folder=%ls\n", text);
  }
  language->Release();
  return 0;
}

int Strings(const wchar_t* file, int count, wchar_t** ids) {
  // Loading as a data file maps the resources without running the module's DllMain.
  base::UniqueModule module(::LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module) return 3;
  for (int i = 0; i < count; ++i) {
    // Cleared for each ID, so a string that isn't there prints as "ID=" and not as the previous
    // text.
    wchar_t text[260] = {};
    ::LoadStringW(module.get(), static_cast<UINT>(_wtoi(ids[i])), text, 260);
    std::printf("%ls=%ls\n", ids[i], text);
  }
  return 0;
}

int Version(const wchar_t* file) {
  DWORD ignored = 0, size = ::GetFileVersionInfoSizeW(file, &ignored);
  std::vector<unsigned char> block(size ? size : 1);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!size || !::GetFileVersionInfoW(file, 0, size, block.data()) ||
      !::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length))
    return std::printf("version=none\n"), 3;
  std::printf("version=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
              fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
              fixed->dwFileVersionLS & 0xFFFF);
  std::printf("product_version=%lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16,
              fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
              fixed->dwProductVersionLS & 0xFFFF);
  WORD* translation = nullptr;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length))
    return 0;
  std::printf("translation=%04x%04x\n", translation[0], translation[1]);
  wchar_t query[96];
  wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\ProductName", translation[0], translation[1]);
  wchar_t* name = nullptr;
  if (::VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&name), &length))
    std::printf("product=%ls\n", name);
  // The texts that a file's properties and inventory tools show.
  for (const wchar_t* text : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                              L"LegalCopyright", L"OriginalFilename", L"ProductName",
                              L"ProductVersion"}) {
    wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], text);
    wchar_t* value = nullptr;
    if (::VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &length))
      std::printf("text:%ls=%ls\n", text, value);
  }
  return 0;
}

int Mutex(const wchar_t* name) {
  // Opening never creates the mutex, so the probe can't bring about what it reports.
  base::UniqueKernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, name));
  std::printf("mutex=%s\n", mutex ? "present" : "absent");
  return 0;
}

int CloseWindow(const wchar_t* window_class) {
  HWND window = ::FindWindowW(window_class, nullptr);
  std::printf("window=%s\n", window ? "found" : "none");
  // Posting does not wait, so the window may still be there when the probe exits.
  if (window) ::PostMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring verb = argc > 1 ? argv[1] : L"";
  // Stays 64 when the verb is unknown or its argument count is wrong.
  int code = 64;
  if (verb == L"call" && (argc == 4 || argc == 5)) code = Call(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  if (verb == L"table" && argc == 3) code = Table(argv[2]);
  if (verb == L"base" && argc == 4) code = Base(argv[2], argv[3]);
  if (verb == L"shell-open" && argc == 5) code = ShellOpen(argv[2], argv[3], argv[4]);
  if (verb == L"i18n" && argc == 4) code = I18n(argv[2], argv[3]);
  // The IDs start at argv[3], so five arguments in all mean two IDs.
  if (verb == L"strings" && argc >= 4) code = Strings(argv[2], argc - 3, argv + 3);
  if (verb == L"version" && argc == 3) code = Version(argv[2]);
  if (verb == L"mutex" && argc == 3) code = Mutex(argv[2]);
  if (verb == L"close-window" && argc == 3) code = CloseWindow(argv[2]);
  std::fflush(stdout);
  return code;
}
