/*
 * Builds the table of web links from the string resources of a link file. Load asks the product's
 * language module for the resource folder, falls back to i18n\default, notes the folder and file
 * in their own slots, and loads the file only after its trust check. Fill then walks kSlots,
 * taking a string as it is or joining a base and a page. The language module stays in
 * language_module_ between calls, so a later Load uses it again without loading or checking it
 * anew.
 */
#include "report/url_table.h"

#include "base/com_ptr.h"
#include "base/files.h"
#include "integrity/file_trust.h"
#include "report/i18n_object.h"
#include "report/report_hosts.h"

namespace report {
namespace {

// LoadStringW's buffer for each string of the link file.
constexpr int kStringChars = 260;
// Both capacities count characters, not bytes, and are passed along with the buffers to the
// language object.
constexpr DWORD kFolderChars = 1024;
constexpr DWORD kLanguageChars = 128;

// String ids of the two bases in the link file; Fill reads them before any slot, since the page
// rows are built on them.
constexpr UINT kBaseString = 1001;
constexpr UINT kBase114String = 114;

// How a slot is made: a string of the link file, or a page under one of its two bases.
struct SlotSource {
  size_t slot;
  enum { kString, kOnBase, kOnBase114 } kind;
  // Read for kString rows only; the rows on a base carry 0.
  UINT id;
  // Null in kString rows, where Fill does not touch it; in the others it follows the base
  // directly.
  const wchar_t* page;
};

// Covers slots 5 to 72 once each; Load sets 3 and 4 itself. Fill indexes slots_ without a bounds
// check, so a new row must stay below kSlotCount. The placeholders are copied as they stand: slot
// 9 becomes the base followed by "up.htm?mid=%s&ver=%s" and so on, still to be filled in. Slot 17
// has an empty page and so holds the base alone, the same text as slot 62, which reads string 1001
// directly.
constexpr SlotSource kSlots[] = {
    {5, SlotSource::kOnBase, 0, L"main.htm?"},
    {6, SlotSource::kOnBase, 0, L"tray.htm?m=%s&cs=%s&a=%s&?"},
    {7, SlotSource::kOnBase, 0, L"ins.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
    {8, SlotSource::kOnBase, 0,
     L"uni.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s&cpu=%s&ram=%s&protect=%s&ttl=%s&avp=%s"
     L"&scan=%s&moni=%s"},
    {9, SlotSource::kOnBase, 0, L"up.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
    {10, SlotSource::kOnBase, 0, L"off_vdb.htm?dt=%s&dv=%s&prod=%s&mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
    {11, SlotSource::kOnBase, 0, L"feature.htm?id=%d&"},
    {12, SlotSource::kOnBase, 0, L"pmode.htm?m=%s&cs=%s&"},
    {13, SlotSource::kOnBase, 0, L"vs.htm?m=%s&sch=%d&type=%s&"},
    {14, SlotSource::kOnBase, 0, L"wifi.htm?f=%s&r=%s&c=%s&"},
    {15, SlotSource::kOnBase, 0, L"fb.htm?a=%s&s=%s&"},
    {16, SlotSource::kOnBase, 0, L"checkup.htm?a=%s&"},
    {17, SlotSource::kOnBase, 0, L""},
    {18, SlotSource::kString, 161, nullptr},
    {19, SlotSource::kString, 162, nullptr},
    {20, SlotSource::kOnBase, 0, L"wd.htm"},
    {21, SlotSource::kOnBase, 0, L"wdpaypro.htm"},
    {22, SlotSource::kString, 163, nullptr},
    {23, SlotSource::kString, 164, nullptr},
    {24, SlotSource::kString, 165, nullptr},
    {25, SlotSource::kOnBase, 0, L"instcomp.htm?soft=20130127&status=%d&mid=%s"},
    {26, SlotSource::kOnBase114, 0, L"safe/instcomp.htm?soft=6701&status=%d&mid=%s"},
    {27, SlotSource::kOnBase114, 0, L"safe/instcomp.htm?soft=6701&status=%d&sda=%d&mid=%s"},
    {28, SlotSource::kOnBase114, 0,
     L"safe/instcomp.htm?soft=6701&status=%d&sda=%d&sdb=%d&mid=%s"},
    {29, SlotSource::kOnBase, 0, L"ws_ff.htm?s=%s&"},
    {30, SlotSource::kOnBase, 0, L"err.htm?mod=sp&code=10&mid=%s&ver=%s&lan=%s&os=%s&ch=%s&rn=%s"},
    {31, SlotSource::kOnBase, 0, L"engine.htm?t=%s&s=%d&"},
    {32, SlotSource::kOnBase, 0, L"filemon.htm"},
    {33, SlotSource::kOnBase, 0, L"hips.htm"},
    {34, SlotSource::kString, 3201, nullptr},
    {35, SlotSource::kString, 202, nullptr},
    {36, SlotSource::kString, 203, nullptr},
    {37, SlotSource::kString, 301, nullptr},
    {38, SlotSource::kString, 401, nullptr},
    {39, SlotSource::kString, 402, nullptr},
    {40, SlotSource::kString, 403, nullptr},
    {41, SlotSource::kString, 404, nullptr},
    {42, SlotSource::kString, 405, nullptr},
    {43, SlotSource::kString, 406, nullptr},
    {44, SlotSource::kString, 501, nullptr},
    {45, SlotSource::kString, 502, nullptr},
    {46, SlotSource::kString, 503, nullptr},
    {47, SlotSource::kString, 504, nullptr},
    {48, SlotSource::kString, 505, nullptr},
    {49, SlotSource::kString, 506, nullptr},
    {50, SlotSource::kString, 507, nullptr},
    {51, SlotSource::kString, 508, nullptr},
    {52, SlotSource::kString, 601, nullptr},
    {53, SlotSource::kString, 701, nullptr},
    {54, SlotSource::kString, 901, nullptr},
    {55, SlotSource::kString, 902, nullptr},
    {56, SlotSource::kString, 801, nullptr},
    {57, SlotSource::kString, 802, nullptr},
    {58, SlotSource::kString, 803, nullptr},
    {59, SlotSource::kString, 804, nullptr},
    {60, SlotSource::kString, 805, nullptr},
    {61, SlotSource::kOnBase, 0, L"toolbox.htm?id=%d&"},
    {62, SlotSource::kString, 1001, nullptr},
    {63, SlotSource::kOnBase, 0, L"toolbox.htm?id=%d&status=%d&"},
    {64, SlotSource::kString, 3000, nullptr},
    {65, SlotSource::kString, 3001, nullptr},
    {66, SlotSource::kOnBase, 0,
     L"dumpuper.htm?stack=%s&ver=%s&queryResponse=%s&sendResponse=%s"},
    {67, SlotSource::kOnBase, 0, L"src.htm"},
    {68, SlotSource::kOnBase, 0, L"bp.htm?status=%s&%s"},
    {69, SlotSource::kString, 1100, nullptr},
    {70, SlotSource::kString, 1101, nullptr},
    {71, SlotSource::kString, 1102, nullptr},
    {72, SlotSource::kString, 1200, nullptr},
};

// Holds `path` open against change from its trust check until it is loaded, so that what
// is loaded is what was checked. Null when it is missing or not the maker's.
HMODULE LoadTrusted(const std::wstring& path, DWORD flags) {
  // Sharing for reading only keeps others from writing, renaming or deleting the file until the
  // handle closes on return, after LoadLibraryExW is done. If somebody already has it open for
  // writing, this open fails and nothing is loaded.
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !base::PathFreeOfReparsePoints(path) || !integrity::IsTrustedFile(path))
    return nullptr;
  return ::LoadLibraryExW(path.c_str(), nullptr, flags);
}

std::wstring LoadResourceString(HMODULE module, UINT id) {
  wchar_t text[kStringChars] = {};
  // LoadStringW cuts a longer string to 259 characters plus the terminator, and returns 0 for an
  // id the module lacks, which becomes an empty string here.
  const int length = ::LoadStringW(module, id, text, kStringChars);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace

// Ends in a slash because Fill joins base and page without adding a separator.
std::wstring UrlTable::DefaultBase() { return std::wstring(kStatisticsHost) + L"/safei18n/"; }

std::wstring UrlTable::DefaultDownloadPage() {
  // Still a template: the two "%s" are left for the caller to fill.
  return std::wstring(kDownloadHost) + L"/d/ts/%s/%s/";
}

// Both bases are read once, up front. If one is missing, its slots hold the bare page text, and
// for the main base slot 17 is then empty, which Load turns into false.
void UrlTable::Fill(const std::function<std::wstring(UINT id)>& string_of) {
  const std::wstring base = string_of(kBaseString);
  const std::wstring base114 = string_of(kBase114String);
  for (const SlotSource& source : kSlots) {
    switch (source.kind) {
      case SlotSource::kString:
        slots_[source.slot] = string_of(source.id);
        break;
      case SlotSource::kOnBase:
        slots_[source.slot] = base + source.page;
        break;
      case SlotSource::kOnBase114:
        slots_[source.slot] = base114 + source.page;
        break;
    }
  }
}

// Any failure gives an empty string, which sends Load to the default folder. The language object
// lives only for this call, while the module it came from stays loaded.
std::wstring UrlTable::LanguageResourceFolder(const std::wstring& product_folder) {
  if (!language_module_) {
    // Loaded with flags 0, as real code, because an export of it is called below; the link file is
    // only mapped as data.
    language_module_.reset(
        LoadTrusted(base::JoinPath(product_folder, kI18NModuleName), 0));
    if (!language_module_) return {};
  }
  auto create = reinterpret_cast<CreateI18NFn>(
      reinterpret_cast<void*>(::GetProcAddress(language_module_.get(), kCreateI18NExport)));
  base::ComPtr<II18NObject> language;
  wchar_t current[kLanguageChars] = {};
  wchar_t folder[kFolderChars] = {};
  // The order matters: each step runs only if the one before succeeded, and the object is told the
  // product folder before it is asked for the language and the resource folder.
  if (!create || FAILED(create(language.put())) || !language ||
      FAILED(language->SetProductFolder(product_folder.c_str())) ||
      FAILED(language->GetCurrentLanguage(current, kLanguageChars)) ||
      FAILED(language->GetResourceFolder(folder, kFolderChars))) {
    // The object goes before its module, since releasing it runs code inside that module. With the
    // module dropped too, the next call tries to load it afresh.
    language.reset();
    language_module_.reset();
    return {};
  }
  // The module wrote this buffer; should it fill all 1024 characters without a terminator, the
  // conversion to a string would otherwise read past the end.
  folder[kFolderChars - 1] = L'\0';
  return folder;
}

bool UrlTable::Load(const std::wstring& product_folder) {
  // Set before anything can fail, so a Load that stops before Fill leaves the built-in base in
  // slot 17, even if an earlier Load had put another one there.
  slots_[kBase] = DefaultBase();
  // Without a product there is nothing to read, and a bare file name would be searched
  // for along the system's path.
  if (product_folder.empty()) return false;

  const std::wstring resource_folder = LanguageResourceFolder(product_folder);
  std::wstring folder_slot, file_slot;
  if (!resource_folder.empty()) {
    folder_slot = resource_folder + L"\\";
    file_slot = folder_slot + kUrlResourceFileName;
  }
  // The default folder stands in only when the language module named no folder. If it named one
  // whose link file then fails to load, there is no second try.
  if (file_slot.empty()) {
    folder_slot = base::JoinPath(product_folder, L"i18n\\default") + L"\\";
    file_slot = folder_slot + kUrlResourceFileName;
  }
  // Stored before the file is opened, so after a failed load these two slots still tell where it
  // was looked for.
  slots_[kResourceFolder] = folder_slot;
  slots_[kResourceFile] = file_slot;

  // Mapped as data: its resources can be read, but none of its code runs.
  base::UniqueModule links(LoadTrusted(file_slot, LOAD_LIBRARY_AS_DATAFILE));
  if (!links) return false;
  HMODULE module = links.get();
  // The lambda borrows the module handle, which is fine because Fill calls it only while `links`
  // is alive and keeps copies of the strings.
  Fill([module](UINT id) { return LoadResourceString(module, id); });
  return !slots_[kBase].empty();
}

}  // namespace report
