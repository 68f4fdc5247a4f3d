#include "ui/toolkit/link_opener.h"

#include <windows.h>
#include <shellapi.h>

namespace toolkit {
namespace {

void OpenWithShell(const std::wstring& target) {
  ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LinkOpener g_opener = &OpenWithShell;  // written once at start-up, before any window

}  // namespace

void SetLinkOpener(LinkOpener opener) { g_opener = opener ? opener : &OpenWithShell; }

void OpenLink(const std::wstring& target) { g_opener(target); }

}  // namespace toolkit
