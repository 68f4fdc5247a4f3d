/*
 * Runs one parser over its seed inputs and then over mutants of them, stopping at the first input
 * that fails. Main gathers the seeds and, for each input, empties the box, publishes the input in
 * g_current, calls the target and then asks Arena whether something new appeared elsewhere.
 * g_current is shared with the watchdog thread and the crash filter, so it must be filled in
 * before busy is raised. The random choices all come from the one generator Main creates, so
 * adding or reordering a draw changes the mutants that follow for a given seed.
 */
#include "fuzz_driver.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"

namespace fuzz {

// The state must never be zero, since zero maps to itself; the constructor replaces a zero seed
// for that reason. Shift order matters too: from state 1 the steps give 0x2001, 0x2001 and
// 0x42021, so the first draw is 270369.
uint32_t Random::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

namespace {

void StoreField(Bytes* input, size_t at, uint32_t value) {
  // Little-endian, lowest byte first: 0x01020304 is stored as 04 03 02 01. Bytes that would fall
  // past the end are dropped.
  for (int i = 0; i < 4 && at + i < input->size(); ++i) (*input)[at + i] = char(value >> (8 * i));
}

void MutateOnce(Random& random, Bytes* input) {
  const size_t size = input->size();
  switch (random.Below(8)) {
    case 0:  // a single bit
      if (size) (*input)[random.Below(size)] ^= char(1u << random.Below(8));
      break;
    case 1: {  // a byte set to an edge value
      static const unsigned char kEdges[] = {0x00, 0xFF, 0x7F, 0x80, '[', ']', '=', '\n'};
      if (size) (*input)[random.Below(size)] = char(kEdges[random.Below(sizeof kEdges)]);
      break;
    }
    case 2:  // cut short
      // The new length runs from 0 to size, so the input may become empty or stay whole.
      input->resize(random.Below(size + 1));
      break;
    case 3: {  // a slice removed
      if (!size) break;
      // The length is capped by what is left after `at`: with 100 bytes and at 90 it is 1 to 10,
      // so the slice ends inside the input.
      size_t at = random.Below(size), length = 1 + random.Below(std::min<size_t>(size - at, 64));
      input->erase(at, length);
      break;
    }
    case 4: {  // a slice repeated (repeated sections, records, lines)
      if (!size) break;
      size_t at = random.Below(size), length = 1 + random.Below(std::min<size_t>(size - at, 256));
      Bytes slice = input->substr(at, length);
      // One time in eight up to 200 copies are inserted, otherwise up to 4; with slices of at most
      // 256 bytes one round adds no more than 51200 bytes.
      size_t times = 1 + random.Below(random.OneIn(8) ? 200 : 4);
      Bytes repeated;
      for (size_t i = 0; i < times; ++i) repeated += slice;
      input->insert(at, repeated);
      break;
    }
    case 5: {  // a 32-bit length or offset set to 0, the maximum, or just past the end
      if (size < 4) break;
      static const uint32_t kSpecial[] = {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u};
      // For a 100-byte input the second choice gives 100 to 115.
      uint32_t value = random.OneIn(2) ? kSpecial[random.Below(4)] : uint32_t(size + random.Below(16));
      // Half of the time the position is rounded down to a multiple of 4, where aligned fields
      // lie. With 10 bytes the draw is 0 to 6, so the four bytes always fit.
      StoreField(input, random.Below(size - 3) & ~size_t(random.OneIn(2) ? 3 : 0), value);
      break;
    }
    case 6: {  // a 16-bit field at an edge
      if (size < 2) break;
      size_t at = random.Below(size - 1);
      uint16_t value = random.OneIn(2) ? 0xFFFF : uint16_t(random.Next());
      (*input)[at] = char(value);
      (*input)[at + 1] = char(value >> 8);
      break;
    }
    default: {  // random bytes in place
      size_t count = 1 + random.Below(8);
      for (size_t i = 0; i < count && size; ++i) (*input)[random.Below(size)] = char(random.Next());
      break;
    }
  }
}

// --- what the watchdog and the crash filter need to name the failing input --------------

struct Current {
  const char* target = "";
  const Bytes* input = nullptr;
  size_t index = 0;
  std::wstring failures;
  // Raised only while the parser runs; the watchdog ignores `started` when this is 0.
  volatile LONG busy = 0;
  volatile DWORD started = 0;
  DWORD limit_ms = 10000;
};
Current g_current;

// Target "pe", kind "hang" and index 17 give "pe-hang-17.bin" in the failures folder.
std::wstring FailurePath(const char* kind) {
  return g_current.failures + L"\\" + base::Utf8ToWide(g_current.target) + L"-" +
         base::Utf8ToWide(kind) + L"-" + std::to_wstring(g_current.index) + L".bin";
}

void SaveCurrent(const char* kind) {
  // Without --failures, or before the first input is set, there is nothing to save.
  if (g_current.failures.empty() || !g_current.input) return;
  ::CreateDirectoryW(g_current.failures.c_str(), nullptr);
  base::WriteFileBytes(FailurePath(kind), g_current.input->data(), g_current.input->size());
}

// Ends the process with code 3, so Main's summary line is not printed after a crash.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  std::printf("fuzz %s: crash 0x%08lx at input %u (saved as %ls)\n", g_current.target,
              info->ExceptionRecord->ExceptionCode, unsigned(g_current.index),
              FailurePath("crash").c_str());
  SaveCurrent("crash");
  // TerminateProcess does not flush stdio buffers, so the message would be lost without this.
  std::fflush(stdout);
  ::TerminateProcess(::GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI Watchdog(void*) {
  for (;;) {
    ::Sleep(g_current.limit_ms / 4 + 1);
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. As the thread wakes every quarter of the limit, the default 10000 ms is noticed after
    // roughly 10 to 12.5 seconds.
    if (g_current.busy && ::GetTickCount() - g_current.started > g_current.limit_ms) {
      std::printf("fuzz %s: hang at input %u, over %lu ms (saved as %ls)\n", g_current.target,
                  unsigned(g_current.index), g_current.limit_ms, FailurePath("hang").c_str());
      SaveCurrent("hang");
      std::fflush(stdout);
      ::TerminateProcess(::GetCurrentProcess(), 4);
    }
  }
}

// --- the box and the places an escaping write would land in ------------------------------

void ListTree(const std::wstring& folder, const std::wstring& skip, std::set<std::wstring>* out) {
  WIN32_FIND_DATAW entry;
  base::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (!find) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring full = folder + L"\\" + name;
    // The skipped folder is neither listed nor entered, so what the parser writes in its box does
    // not count.
    if (base::EqualsNoCase(full, skip)) continue;
    // Lower case, because the paths are compared as plain strings while Windows file names ignore
    // case.
    out->insert(base::ToLower(full));
    // A link is listed but not followed, which avoids loops and keeps the walk inside the tree.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      ListTree(full, skip, out);
    }
  } while (::FindNextFileW(find.get(), &entry));
}

// One level only, and bare names instead of the full paths ListTree gives.
void Names(const std::wstring& folder, std::set<std::wstring>* out) {
  WIN32_FIND_DATAW entry;
  base::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (!find) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") out->insert(base::ToLower(name));
  } while (::FindNextFileW(find.get(), &entry));
}

// Empties `folder` (read-only entries and links included) and keeps the folder itself.
void Empty(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  // Entries are collected first and deleted after the search handle is closed, since an open
  // search handle can keep a folder from being removed.
  std::vector<std::pair<std::wstring, DWORD>> entries;
  {
    base::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) return;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") entries.emplace_back(folder + L"\\" + name, entry.dwFileAttributes);
    } while (::FindNextFileW(find.get(), &entry));
  }
  for (const auto& [path, attributes] : entries) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A linked folder goes to the next branch, which removes the link and leaves its target's
    // contents alone.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      Empty(path);
      ::RemoveDirectoryW(path.c_str());
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      ::RemoveDirectoryW(path.c_str());
    } else {
      ::DeleteFileW(path.c_str());
    }
  }
}

// The box sits four folders deep in a folder of this run's own, so that a path that
// climbs out of it lands where the check below sees it: in the run's folder, in the
// shared fuzz folder or at the drive's root.
struct Arena {
  std::wstring shared = L"C:\\bw_fuzz";
  std::wstring own;
  Box box;
  std::set<std::wstring> own_layout;
  std::set<std::wstring> root_names;

  explicit Arena(const char* target) {
    own = shared + L"\\" + base::Utf8ToWide(target) + L"-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(shared.c_str(), nullptr);
    // A run that ended through TerminateProcess leaves its folder behind, and a later process may
    // get the same id.
    Empty(own);
    std::wstring path = own;
    ::CreateDirectoryW(path.c_str(), nullptr);
    // From the box, one to five steps up land between "d" and the run's own folder, six in the
    // shared folder and seven at the drive's root.
    for (const wchar_t* step : {L"\\a", L"\\b", L"\\c", L"\\d", L"\\box"}) {
      path += step;
      ::CreateDirectoryW(path.c_str(), nullptr);
    }
    box.path = path;
    // Taken once the nested folders exist; otherwise Stray would report them as new.
    ListTree(own, box.path, &own_layout);
    Names(L"C:", &root_names);
  }
  ~Arena() {
    // RemoveDirectoryW removes only empty folders, so the contents must go first.
    Empty(own);
    ::RemoveDirectoryW(own.c_str());
    ::RemoveDirectoryW(shared.c_str());  // only when no other run still uses it
  }

  // Empty: nothing was written outside the box; else the first stray path.
  std::wstring Stray() const {
    std::set<std::wstring> now;
    ListTree(own, box.path, &now);
    for (const auto& path : now) {
      // Only a path absent from the snapshot counts.
      if (!own_layout.count(path)) return path;
    }
    std::set<std::wstring> shared_names;
    Names(shared, &shared_names);
    for (const auto& name : shared_names) {
      // Other drivers' folders are "<target>-<process id>".
      size_t dash = name.rfind(L'-');
      // "pe-1234" is accepted; "pe-", "pe-12a" and "x.dll" are reported.
      if (dash == std::wstring::npos || dash + 1 == name.size() ||
          name.find_first_not_of(L"0123456789", dash + 1) != std::wstring::npos) {
        return shared + L"\\" + name;
      }
    }
    std::set<std::wstring> root;
    Names(L"C:", &root);
    for (const auto& name : root) {
      if (!root_names.count(name) && name != L"bw_fuzz") return L"C:\\" + name;
    }
    return {};
  }
};

// Moves the caller's index onto the value, so the loop does not take it for a seed file. A missing
// value gives an empty string, which the numeric options read as 0.
std::wstring Argument(int argc, wchar_t** argv, int* i) {
  return *i + 1 < argc ? argv[++*i] : std::wstring();
}

}  // namespace

void MutateBytes(Random& random, Bytes* input) {
  size_t rounds = 1 + random.Below(4);
  for (size_t i = 0; i < rounds; ++i) MutateOnce(random, input);
}

std::string Preview(const Bytes& bytes, size_t limit) {
  std::string out;
  char hex[4];
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    // The cast to unsigned char prevents sign extension: byte 0xFF would otherwise be formatted as
    // ffffffff instead of ff.
    std::snprintf(hex, sizeof hex, "%02x", unsigned(static_cast<unsigned char>(bytes[i])));
    out += hex;
  }
  if (bytes.size() > limit) out += "...";
  return out + " (" + std::to_string(bytes.size()) + " bytes)";
}

// Returns 0 when no input failed, 1 when one did and 2 when a seed cannot be read or none exists.
// Codes 3 and 4 come from the crash filter and the watchdog, which end the process themselves.
int Main(int argc, wchar_t** argv, const Target& target) {
  size_t count = 200;
  uint32_t seed = 1;
  std::wstring replay;
  std::vector<std::wstring> seed_files;
  g_current.target = target.name;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--count") {
      count = std::wcstoul(Argument(argc, argv, &i).c_str(), nullptr, 10);
    } else if (arg == L"--seed") {
      seed = std::wcstoul(Argument(argc, argv, &i).c_str(), nullptr, 10);
    } else if (arg == L"--limit-ms") {
      g_current.limit_ms = std::wcstoul(Argument(argc, argv, &i).c_str(), nullptr, 10);
    } else if (arg == L"--failures") {
      g_current.failures = Argument(argc, argv, &i);
    } else if (arg == L"--replay") {
      replay = Argument(argc, argv, &i);
    } else {
      seed_files.push_back(arg);
    }
  }

  std::vector<Bytes> seeds;
  // With --replay the seed files on the command line are ignored.
  for (const auto& path : replay.empty() ? seed_files : std::vector<std::wstring>{replay}) {
    std::vector<unsigned char> bytes;
    if (!base::ReadFileBytes(path, &bytes)) {
      std::printf("fuzz %s: cannot read seed %ls\n", target.name, path.c_str());
      return 2;
    }
    seeds.emplace_back(bytes.begin(), bytes.end());
  }
  if (replay.empty() && target.make_seeds) {
    for (auto& made : target.make_seeds()) seeds.push_back(std::move(made));
  }
  if (seeds.empty()) {
    std::printf("fuzz %s: no seed inputs\n", target.name);
    return 2;
  }

  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter(OnCrash);
  // The thread can start this early because busy is still 0.
  base::UniqueKernelHandle watchdog(::CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
  Arena arena(target.name);
  Random random(seed);
  const DWORD begun = ::GetTickCount();
  size_t wrong = 0, escapes = 0, crashes = 0, total = 0;
  const size_t inputs = replay.empty() ? seeds.size() + count : 1;

  for (size_t index = 0; index < inputs; ++index) {
    // With 3 seeds and a count of 200 there are 203 inputs: 0 to 2 are the seeds themselves, the
    // rest start from a randomly picked seed.
    Bytes input = seeds[index < seeds.size() ? index : random.Below(seeds.size())];
    if (index >= seeds.size()) {
      if (target.shape && random.OneIn(2)) target.shape(random, &input);
      // Without a shape function this always runs; with one, each kind of mutation has its own
      // draw, so both may apply.
      if (!target.shape || random.OneIn(2)) MutateBytes(random, &input);
    }
    Empty(arena.box.path);
    g_current.input = &input;
    g_current.index = index;
    g_current.started = ::GetTickCount();
    // Raised last, so that the watchdog does not measure this input from the previous one's start.
    g_current.busy = 1;
    std::string verdict;
    try {
      verdict = target.run(input, arena.box);
    } catch (...) {
      // In the installer an exception that leaves a parser ends the process.
      std::printf("fuzz %s: exception escaped at input %u (saved as %ls)\n", target.name,
                  unsigned(index), FailurePath("crash").c_str());
      SaveCurrent("crash");
      ++crashes;
    }
    // Cleared before the checks below, so that their disk work is not taken for a hang.
    g_current.busy = 0;
    ++total;
    if (!verdict.empty()) {
      std::printf("fuzz %s: input %u: %s; input %s (saved as %ls)\n", target.name, unsigned(index),
                  verdict.c_str(), Preview(input).c_str(), FailurePath("wrong").c_str());
      SaveCurrent("wrong");
      ++wrong;
    }
    const std::wstring stray = arena.Stray();
    if (!stray.empty()) {
      std::printf("fuzz %s: input %u wrote outside its box: %ls (saved as %ls)\n", target.name,
                  unsigned(index), stray.c_str(), FailurePath("escape").c_str());
      SaveCurrent("escape");
      ++escapes;
    }
    // Tested after both checks, so one input can count as wrong and as an escape.
    if (wrong || escapes || crashes) break;
  }
  Empty(arena.box.path);
  // The zero for hangs is fixed because a hang ends the process before this line.
  std::printf("fuzz %s inputs=%u crashes=%u hangs=0 escapes=%u wrong=%u ms=%lu\n", target.name,
              unsigned(total), unsigned(crashes), unsigned(escapes), unsigned(wrong),
              ::GetTickCount() - begun);
  std::fflush(stdout);
  return wrong || escapes || crashes ? 1 : 0;
}

}  // namespace fuzz
