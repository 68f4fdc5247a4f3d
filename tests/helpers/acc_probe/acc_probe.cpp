// acc_probe.exe: what a screen reader sees of another program's windows, and its hands.
//
//   acc_probe tree PROGRAM                 every visible top-level window of the program
//                                          (its file name, e.g. BrightwallSetup.exe) that
//                                          has children in its accessibility tree, one
//                                          line per window and per child:
//                                            window CLASS "TITLE" children=N
//                                              child ID ROLE "NAME" value="..." state=a,b
//                                                action="..."
//   acc_probe do PROGRAM ROLE NAME         the default action of the first child of that
//                                          role and name in those windows; "done" when the
//                                          window took it
//   acc_probe dpi PROGRAM CLASS DPI        tells the program's visible window of that class
//                                          that its monitor's DPI is now DPI, as Windows does
//                                          when a window moves to another monitor
//                                          (WM_DPICHANGED, no suggested rectangle)
//
// ROLE is the role's number (ROLE_SYSTEM_*). Output is UTF-8; exit 0 on success, 1 when
// nothing matched, 2 on a failure of the tree.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

std::wstring Take(BSTR text) {
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return out;
}

VARIANT Child(long id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring ProgramOf(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  std::wstring name;
  if (::QueryFullProcessImageNameW(process, 0, path, &size)) {
    name = path;
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
  }
  ::CloseHandle(process);
  return name;
}

struct Windows {
  std::wstring program;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM param) {
  auto* windows = reinterpret_cast<Windows*>(param);
  if (::IsWindowVisible(window) && _wcsicmp(ProgramOf(window).c_str(), windows->program.c_str()) == 0)
    windows->found.push_back(window);
  return TRUE;
}

std::string States(long state) {
  static const struct {
    long bit;
    const char* name;
  } kNames[] = {{STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
                {STATE_SYSTEM_CHECKED, "checked"},         {STATE_SYSTEM_MIXED, "mixed"},
                {STATE_SYSTEM_READONLY, "readonly"},       {STATE_SYSTEM_FOCUSABLE, "focusable"},
                {STATE_SYSTEM_LINKED, "linked"},           {STATE_SYSTEM_INVISIBLE, "invisible"}};
  std::string out;
  for (const auto& entry : kNames) {
    if (!(state & entry.bit)) continue;
    if (!out.empty()) out += ",";
    out += entry.name;
  }
  return out.empty() ? "-" : out;
}

struct Item {
  long id = 0;
  long role = 0;
  std::wstring name, value, action;
  long state = 0;
};

bool Children(HWND window, IAccessible** root, std::vector<Item>* items) {
  *root = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                          reinterpret_cast<void**>(root))) ||
      !*root)
    return false;
  long count = 0;
  if (FAILED((*root)->get_accChildCount(&count))) return false;
  for (long id = 1; id <= count; ++id) {
    VARIANT child = Child(id);
    Item item;
    item.id = id;
    BSTR text = nullptr;
    if ((*root)->get_accName(child, &text) == S_OK) item.name = Take(text);
    text = nullptr;
    if ((*root)->get_accValue(child, &text) == S_OK) item.value = Take(text);
    text = nullptr;
    if ((*root)->get_accDefaultAction(child, &text) == S_OK) item.action = Take(text);
    VARIANT v;
    ::VariantInit(&v);
    if (SUCCEEDED((*root)->get_accRole(child, &v)) && v.vt == VT_I4) item.role = v.lVal;
    ::VariantClear(&v);
    if (SUCCEEDED((*root)->get_accState(child, &v)) && v.vt == VT_I4) item.state = v.lVal;
    ::VariantClear(&v);
    items->push_back(item);
  }
  return true;
}

int Tree(const std::wstring& program) {
  Windows windows{program, {}};
  ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows.found) {
    IAccessible* root = nullptr;
    std::vector<Item> items;
    const bool ok = Children(window, &root, &items);
    if (root) root->Release();
    if (!ok) return 2;
    if (items.empty()) continue;
    wchar_t class_name[128] = {}, title[256] = {};
    ::GetClassNameW(window, class_name, 128);
    ::GetWindowTextW(window, title, 256);
    std::printf("window %s \"%s\" children=%zu\n", Utf8(class_name).c_str(), Utf8(title).c_str(),
                items.size());
    for (const Item& item : items) {
      wchar_t role[64] = {};
      ::GetRoleTextW(static_cast<DWORD>(item.role), role, 64);
      std::printf("  child %ld %ld \"%s\" \"%s\" value=\"%s\" state=%s action=\"%s\"\n", item.id,
                  item.role, Utf8(role).c_str(), Utf8(item.name).c_str(), Utf8(item.value).c_str(),
                  States(item.state).c_str(), Utf8(item.action).c_str());
    }
  }
  return 0;
}

int Do(const std::wstring& program, long role, const std::wstring& name) {
  Windows windows{program, {}};
  ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows.found) {
    IAccessible* root = nullptr;
    std::vector<Item> items;
    Children(window, &root, &items);
    for (const Item& item : items) {
      if (item.role != role || item.name != name) continue;
      const HRESULT hr = root->accDoDefaultAction(Child(item.id));
      root->Release();
      if (FAILED(hr)) {
        std::printf("failed 0x%08lx\n", static_cast<unsigned long>(hr));
        return 2;
      }
      std::printf("done\n");
      return 0;
    }
    if (root) root->Release();
  }
  std::printf("no such child\n");
  return 1;
}

int Dpi(const std::wstring& program, const std::wstring& class_name, int dpi) {
  Windows windows{program, {}};
  ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows.found) {
    wchar_t found[128] = {};
    ::GetClassNameW(window, found, 128);
    if (class_name != found) continue;
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    std::printf("done\n");
    return 0;
  }
  std::printf("no such window\n");
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (FAILED(::CoInitialize(nullptr))) return 2;
  int code = 64;
  const std::wstring verb = argc > 1 ? argv[1] : L"";
  if (verb == L"tree" && argc == 3) code = Tree(argv[2]);
  if (verb == L"do" && argc == 5) code = Do(argv[2], _wtol(argv[3]), argv[4]);
  if (verb == L"dpi" && argc == 5) code = Dpi(argv[2], argv[3], _wtoi(argv[4]));
  std::fflush(stdout);
  ::CoUninitialize();
  return code;
}
