/*
 * Holds the caller back until processor load is low or the process count has stopped changing.
 * WaitForQuietSystem works only through the probe's three functions, and SystemQuietWaitProbe
 * supplies the ones that ask Windows. In each pass it measures load, counts processes, pauses and
 * counts again; a quiet first measurement is then checked by a second one. When load cannot be
 * read, a fixed pause of three seconds ends the wait.
 */
#include "app/quiet_wait.h"

#include <windows.h>
#include <psapi.h>

#include <cmath>
#include <cstdint>

namespace app {
namespace {

using NtQuerySystemInformationFn = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

constexpr int kSystemBasicInformation = 0;
constexpr int kSystemPerformanceInformation = 2;
constexpr int kSystemTimeOfDayInformation = 3;

NtQuerySystemInformationFn QueryFunction() {
  return reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
}

// Idle time of all processors and the current time, both in 100 ns units.
bool ReadIdleAndNow(NtQuerySystemInformationFn query, int64_t* idle, int64_t* now) {
  alignas(8) unsigned char performance[1024] = {};
  alignas(8) unsigned char time_of_day[48] = {};
  if (query(kSystemPerformanceInformation, performance, sizeof(performance), nullptr) < 0 ||
      query(kSystemTimeOfDayInformation, time_of_day, sizeof(time_of_day), nullptr) < 0)
    return false;
  *idle = *reinterpret_cast<int64_t*>(performance);      // IdleProcessTime
  *now = *reinterpret_cast<int64_t*>(time_of_day + 8);   // CurrentTime
  return true;
}

std::optional<QuietWaitProbe::Load> MeasureLoad() {
  NtQuerySystemInformationFn query = QueryFunction();
  if (!query) return std::nullopt;
  alignas(8) unsigned char basic[64] = {};
  // With 4-byte pointers the length is 28 + 12 + 4 = 44 bytes, and the processor count is the byte
  // at offset 40.
  if (query(kSystemBasicInformation, basic, 4 * 7 + 3 * sizeof(void*) + 4, nullptr) < 0)
    return std::nullopt;
  int processors = static_cast<signed char>(basic[4 * 7 + 3 * sizeof(void*)]);
  int64_t idle1, now1, idle2, now2;
  if (!ReadIdleAndNow(query, &idle1, &now1)) return std::nullopt;
  ::Sleep(1000);
  // A clock that stood still or was set back during the second would give a zero or negative
  // divisor below.
  if (!ReadIdleAndNow(query, &idle2, &now2) || processors <= 0 || now2 <= now1)
    return std::nullopt;
  // Idle time is summed over the processors, hence the last division: 15,000,000 idle units in
  // 10,000,000 elapsed on two processors are 150 / 2 = 75 percent idle, so the load is 25.
  double idle_share = double(idle2 - idle1) * 100.0 / double(now2 - now1) / processors;
  return QuietWaitProbe::Load{static_cast<int>(std::lround(100.0 - idle_share)), processors};
}

int CountProcesses() {
  DWORD ids[1024];
  DWORD bytes = 0;
  // The array caps the result at 1024; a failed call counts as 0.
  if (!::EnumProcesses(ids, sizeof(ids), &bytes)) return 0;
  return static_cast<int>(bytes / sizeof(DWORD));
}

}  // namespace

QuietWaitProbe SystemQuietWaitProbe() {
  return {MeasureLoad, CountProcesses, [](unsigned ms) { ::Sleep(ms); }};
}

void WaitForQuietSystem(const QuietWaitProbe& probe) {
  // These values hold for a first pass on three processors, which none of the branches below
  // covers.
  int threshold = 20;
  unsigned pause = 6000;
  int stable_passes = 0;
  for (;;) {
    std::optional<QuietWaitProbe::Load> load = probe.measure_load();
    if (!load) {
      probe.pause(3000);
      return;
    }
    // Three processors keep the values of the previous pass.
    if (load->processors == 1) {
      threshold = 20, pause = 6000;
    } else if (load->processors == 2) {
      threshold = 30, pause = 4000;
    } else if (load->processors >= 4) {
      threshold = 40, pause = 4000;
    }
    const bool quiet = load->percent < threshold;
    int before = probe.count_processes();
    probe.pause(pause);
    const bool counts_equal = before == probe.count_processes();
    // An unequal pass does not reset the counter, so the two equal passes that end the wait need
    // not follow each other.
    if (counts_equal) ++stable_passes;
    if (!quiet) {
      // High load alone does not keep the wait going once the process count has held in two
      // passes.
      if (stable_passes >= 2) return;
      continue;
    }
    std::optional<QuietWaitProbe::Load> again = probe.measure_load();
    if (!again) {
      probe.pause(3000);
      return;
    }
    // With four or more processors one equal count is enough: 35 percent, then 60, with equal
    // counts returns in the first pass. On two processors, 25 and then 60 percent needs another
    // pass unless this was the second equal count.
    if (again->percent < threshold || stable_passes >= 2 ||
        (load->processors >= 4 && counts_equal))
      return;
  }
}

}  // namespace app
