// The product-information snapshot: the values every report carries, the installed
// product's folder and edition, and the URL table read from that product.
#pragma once

#include <string>

#include "report/url_table.h"

namespace report {

class ProductInfo {
 public:
  // Refills the snapshot from the installed product and this machine and reloads the URL
  // table. Start-up takes it, and the install worker again once the product's files and
  // its App Paths entry are in place.
  void Take();

  std::wstring product_folder;  // the App Paths "Path" of the main program; empty: none
  std::wstring mid;             // the machine identifier
  std::wstring ver;             // NvVer.dll's file version, "a.b.c.d"
  std::wstring edition;         // kept, not sent
  std::wstring lan;             // [UI] language of config.ini ("en" when unset)
  std::wstring ch;              // [UI] channel of config.ini
  std::wstring os;              // "major.minor-x64" under WOW64, else "-x86"
  UrlTable urls;
};

// The one snapshot of the process, never destroyed.
ProductInfo& Product();

// "%d.%d-%s" of a Windows version and the process's WOW64 state.
std::wstring OsValue(DWORD major, DWORD minor, bool wow64);

}  // namespace report
