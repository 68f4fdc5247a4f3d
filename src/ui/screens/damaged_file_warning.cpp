#include "ui/screens/damaged_file_warning.h"

#include <cwctype>

#include "base/files.h"
#include "data/product_folder.h"
#include "report/install_report.h"

namespace ui {
namespace {

constexpr DWORD kLanguageChars = 128;
// Limit for a candidate path in FindProductConfig: one of 1024 characters or more is passed over
// as if the file did not exist.
constexpr size_t kConfigPathChars = 1024;
constexpr wchar_t kCaption[] = L"Tovren Brightwall";
constexpr wchar_t kTraditionalChineseCaption[] = L"TovrenZhelan";

// One built-in message under up to two language codes. The second code may be null, so a search
// has to test it before comparing. Each text ends where the path is appended.
struct LanguageMessage {
  const wchar_t* codes[2];
  const wchar_t* text;
};

constexpr wchar_t kEnglishText[] =
    L"Tovren Brightwall files have been damaged. \nPlease reinstall Tovren Brightwall and "
    L"scan for viruses. \nDamaged documents: ";

// The texts are built in: the warning can come before the language table, or without it.
const LanguageMessage kMessages[] = {
    {{L"zh-cn", L"chs"},
     L"\x53d1\x73b0Tovren Brightwall\x7684\x6587\x4ef6\x5df2\x88ab\x7834\x574f\x3002\n"
     L"\x8bf7\x91cd\x65b0\x5b89\x88c5Tovren Brightwall\xff0c\x5e76\x8fdb\x884c\x75c5\x6bd2"
     L"\x626b\x63cf\x3002\n\x906d\x7834\x574f\x6587\x4ef6: "},
    {{L"zh-tw", L"cht"},
     L"\x767c\x73feTovrenZhelan\x7684\x6a94\x6848\x5df2\x88ab\x7834\x58de\x3002\n\x8acb"
     L"\x91cd\x65b0\x5b89\x88ddTovrenZhelan\xff0c\x4e26\x9032\x884c\x75c5\x6bd2\x6383\x63cf"
     L"\x3002\n\x906d\x7834\x58de\x6a94\x6848: "},
    {{L"eng", L"en"}, kEnglishText},
    {{L"ru", L"rus"},
     L"\x0444\x0430\x0439\x043b\x044b Tovren Brightwall \x0431\x044b\x043b\x0438 \x043f"
     L"\x043e\x0432\x0440\x0435\x0436\x0434\x0435\x043d\x044b, \x0438 \x043e\x043d\x0438 "
     L"\x043d\x0435 \x044f\x0432\x043b\x044f\x044e\x0442\x0441\x044f \x043e\x0440\x0438"
     L"\x0433\x0438\x043d\x0430\x043b\x044c\x043d\x044b\x043c\x0438 \x0444\x0430\x0439"
     L"\x043b\x0430\x043c\x0438.\n\x041f\x043e\x0436\x0430\x043b\x0443\x0439\x0441\x0442"
     L"\x0430 \x043f\x0435\x0440\x0435\x0443\x0441\x0442\x0430\x043d\x043e\x0432\x0438"
     L"\x0442\x0435 Tovren Brightwall \x0438 \x0432\x044b\x043f\x043e\x043b\x043d\x0438"
     L"\x0442\x0435 \x0441\x043a\x0430\x043d\x0438\x0440\x043e\x0432\x0430\x043d\x0438"
     L"\x0435.\n\x041f\x043e\x0432\x0440\x0435\x0436\x0434\x0435\x043d\x043d\x044b\x0435 "
     L"\x0444\x0430\x0439\x043b\x044b: "},
    {{L"tr", L"trk"},
     L"Tovren Brightwall dosyalar\x0131 zarar g\x00f6rm\x00fc\x015f ve bu dosyalar orijinal"
     L" de\x011fil.\nL\x00fctfen Tovren Brightwall'yi yeniden y\x00fckleyin ve vir\x00fcs t"
     L"aramas\x0131 yap\x0131n.\nHasarl\x0131 dosyalar: "},
    {{L"es-419", L"es"},
     L"Los archivos de Tovren Brightwall han sido da\x00f1" L"ados. \nPor favor, instale de"
     L" nuevo Tovren Brightwall y haga una verificaci\x00f3n completa. \nArchivo da\x00f1" L"a"
     L"do: "},
    {{L"pt-br", L"pt"},
     L"Os arquivos do Tovren Brightwall foram danificados. \nReinstale o Tovren Brightwall "
     L"e fa\x00e7" L"a uma verifica\x00e7\x00e3o completa. \nArquivos danificados: "},
    {{L"vi", nullptr},
     L"C\x00e1" L"c t\x1ec7p Tovren Brightwall \x0111\x00e3 b\x1ecb h\x1ecfng. \nVui l"
     L"\x00f2ng c\x00e0i \x0111\x1eb7t l\x1ea1i Tovren Brightwall v\x00e0 qu\x00e9t vi-r"
     L"\x00fat. \nT\x00e0i li\x1ec7u b\x1ecb h\x1ecfng:"},
    {{L"hi", nullptr},
     L"Tovren Brightwall \x092b\x093c\x093e\x0907\x0932\x0947\x0902 \x0915\x094d\x0937"
     L"\x0924\x093f\x0917\x094d\x0930\x0938\x094d\x0924 \x0939\x094b \x0917\x0908 \x0939"
     L"\x0948\x0902. \nTovren Brightwall \x0915\x0940 \x092b\x093f\x0930 \x0938\x0947 "
     L"\x0938\x094d\x0925\x093e\x092a\x0928\x093e \x0915\x0930\x0947\x0902 \x0914\x0930 "
     L"\x0935\x093e\x092f\x0930\x0938 \x0915\x0947 \x0932\x093f\x090f \x0938\x094d\x0915"
     L"\x0948\x0928 \x0915\x0930\x0947\x0902. \n\x0915\x094d\x0937\x0924\x093f\x0917\x094d"
     L"\x0930\x0938\x094d\x0924 \x0926\x0938\x094d\x0924\x093e\x0935\x0947\x091c\x093c:"},
    {{L"ja", nullptr},
     L"Tovren Brightwall\x30d5\x30a1\x30a4\x30eb\x304c\x58ca\x308c\x3066\x3044\x307e\x3059"
     L"\x3002\nTovren Brightwall\x3092\x518d\x30a4\x30f3\x30b9\x30c8\x30fc\x30eb\x3057"
     L"\x3001\x30a6\x30a4\x30eb\x30b9\x30b9\x30ad\x30e3\x30f3\x3092\x884c\x3063\x3066\x304f"
     L"\x3060\x3055\x3044\x3002\n\x7834\x640d\x30c9\x30ad\x30e5\x30e1\x30f3\x30c8:"},
};

// Drops blanks and tabs at both ends. For " tr " the first kept index is 1 and the last is 2, so
// two characters remain; a text of blanks only gives an empty string.
std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// A folder that happens to be called config.ini does not count, because only a file can be read
// for the language.
bool Exists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int AskWithSystemBox(HWND owner, const std::wstring& text, const std::wstring& caption) {
  constexpr UINT kStyle = MB_YESNO | MB_ICONHAND;
  int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(), kStyle);
  // An owner that cannot take the box (gone, or on another desktop) does not hide it.
  if (answer == 0) answer = ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), kStyle);
  return answer;
}

}  // namespace

DamagedFileMessage DamagedFileMessageFor(const std::wstring& language) {
  // The whole code has to match, without regard to case: "PT" finds the Portuguese text, while
  // "es-mx" matches neither "es-419" nor "es" and ends in the English fallback, as an empty code
  // does.
  const std::wstring code = Trimmed(language);
  for (const LanguageMessage& message : kMessages) {
    for (const wchar_t* candidate : message.codes) {
      if (candidate && !code.empty() && ::lstrcmpiW(candidate, code.c_str()) == 0) {
        // Tested on the entry's first code, not on the code asked for, so "cht" gets the
        // Traditional Chinese caption as well.
        const bool traditional = message.codes[0] == std::wstring(L"zh-tw");
        return {message.text, traditional ? kTraditionalChineseCaption : kCaption};
      }
    }
  }
  return {kEnglishText, kCaption};
}

std::wstring FindProductConfig(const std::wstring& product_folder,
                               const std::wstring& installer_folder) {
  // The order is the priority: the first existing file wins. Without a product folder the first
  // entry stays empty and is skipped, so no path is built from an empty folder.
  const std::wstring candidates[] = {
      product_folder.empty() ? std::wstring() : base::JoinPath(product_folder, L"config.ini"),
      installer_folder + L"\\config.ini",
      installer_folder + L"\\..\\config.ini",
  };
  for (const std::wstring& candidate : candidates) {
    if (!candidate.empty() && candidate.size() < kConfigPathChars && Exists(candidate))
      return candidate;
  }
  return {};
}

DamagedFileActions SystemDamagedFileActions(BrowserOpener open_in_browser) {
  DamagedFileActions actions;
  actions.ask = &AskWithSystemBox;
  actions.open_download_page = [open_in_browser] {
    const std::wstring url = report::DownloadPageUrl();
    return !url.empty() && open_in_browser && open_in_browser(url);
  };
  actions.send_report = &report::SendDamagedFileReport;
  return actions;
}

void ReportUntrustedFile(const std::wstring& path, BrowserOpener open_in_browser) {
  ReportUntrustedFile(path,
                      FindProductConfig(data::InstalledProductFolder(),
                                        base::FolderOf(base::ModulePath())),
                      SystemDamagedFileActions(open_in_browser));
}

void ReportUntrustedFile(const std::wstring& path, const std::wstring& config_file,
                         const DamagedFileActions& actions) {
  std::wstring language = L"en";
  if (!config_file.empty()) {
    // A file without the language entry leaves this empty, which DamagedFileMessageFor turns into
    // English. A value longer than 127 characters is cut to fit the buffer.
    wchar_t value[kLanguageChars] = {};
    ::GetPrivateProfileStringW(L"UI", L"language", L"", value, kLanguageChars,
                               config_file.c_str());
    language = value;
  }
  const DamagedFileMessage message = DamagedFileMessageFor(language);
  // The calling thread's active window owns the box; when there is none the handle is null and the
  // box stands alone.
  const int answer = actions.ask(::GetActiveWindow(), message.text + path, message.caption);
  // The page is tried only after Yes, and the flag is true only if it really opened. The report
  // follows in every case, also after No or when the box could not be shown (answer 0).
  const bool opened = answer == IDYES && actions.open_download_page();
  actions.send_report(path, opened);
}

}  // namespace ui
