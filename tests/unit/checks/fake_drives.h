// Drives as the checks would see them on machines with removable, network, external
// and nearly full disks.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "engine/drive_probe.h"

namespace checks_test {

struct FakeDrive {
  UINT type = DRIVE_FIXED;
  std::optional<ULONGLONG> free_bytes = 10000000000ull;
  std::optional<DWORD> bus = 11;  // SATA
};

constexpr DWORD kBusUsb = 7;
constexpr DWORD kBus1394 = 4;

// Letters not in `drives` have no root folder. The probe is asked with upper-case letters
// only; anything else is recorded as a fault.
class FakeDrives {
 public:
  explicit FakeDrives(std::map<wchar_t, FakeDrive> drives) : drives_(std::move(drives)) {}

  engine::DriveProbe probe() {
    return {[this](wchar_t letter) { return Find(letter).type; },
            [this](wchar_t letter) { return Find(letter).free_bytes; },
            [this](wchar_t letter) {
              ++bus_queries_;
              return Find(letter).bus;
            }};
  }
  bool saw_lower_case() const { return saw_lower_case_; }
  int bus_queries() const { return bus_queries_; }

 private:
  FakeDrive Find(wchar_t letter) {
    if (letter >= L'a' && letter <= L'z') saw_lower_case_ = true;
    auto found = drives_.find(letter);
    if (found != drives_.end()) return found->second;
    return {DRIVE_NO_ROOT_DIR, std::nullopt, std::nullopt};
  }

  std::map<wchar_t, FakeDrive> drives_;
  bool saw_lower_case_ = false;
  int bus_queries_ = 0;
};

// The environment variable's value, or empty.
std::wstring EnvText(const wchar_t* name);

}  // namespace checks_test
