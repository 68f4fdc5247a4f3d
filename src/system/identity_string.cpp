#include "system/identity_string.h"

#include <cpuid.h>
#include <nb30.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/registry.h"
#include "base/scoped_handle.h"
#include "base/system_library.h"

namespace system_info {
namespace {

// Device control codes of the disk and network queries.
constexpr DWORD kSmartGetVersion = 0x74080;
constexpr DWORD kSmartReceiveDriveData = 0x7C088;
constexpr DWORD kScsiMiniport = 0x4D008;
constexpr DWORD kScsiMiniportIdentify = 0x1B0501;
constexpr DWORD kStorageQueryProperty = 0x2D1400;
constexpr DWORD kNdisQueryGlobalStats = 0x170002;
constexpr DWORD kOid8023PermanentAddress = 0x01010101;

constexpr BYTE kIdentifyDevice = 0xEC;
constexpr BYTE kIdentifyPacketDevice = 0xA1;
constexpr size_t kIdentifyBytes = 512;
// Devices 0 to 15 are tried, both by FirstAnswer and by FingerprintDiskSerial.
constexpr int kDeviceNumbers = 16;

// The answers' fixed layouts (the same as the driver kit's SENDCMDINPARAMS and
// SENDCMDOUTPARAMS, SRB_IO_CONTROL and GETVERSIONINPARAMS).
#pragma pack(push, 1)
struct DriveRegisters {
  BYTE features, sector_count, sector_number, cylinder_low, cylinder_high, drive_head, command,
      reserved;
};
// The last byte only marks where data would start. Callers that send sizeof less 1 pass the 32
// bytes before it.
struct DriveCommand {
  DWORD buffer_size;
  DriveRegisters registers;
  BYTE drive_number;
  BYTE reserved[3];
  DWORD reserved2[4];
  BYTE buffer[1];
};
// Precedes the identify data in an answer, which therefore starts at byte 16.
struct DriveAnswerHeader {
  DWORD buffer_size;
  BYTE driver_error, ide_error, reserved[2];
  DWORD reserved2[2];
};
struct SmartVersion {
  BYTE version, revision, reserved, ide_device_map;
  DWORD capabilities;
  DWORD reserved2[4];
};
struct MiniportHeader {
  DWORD header_length;
  char signature[8];
  DWORD timeout, control_code, return_code, length;
};
#pragma pack(pop)
// These sizes feed the buffer lengths and offsets below; without the packing the 33 would be
// rounded up.
static_assert(sizeof(DriveCommand) == 33 && sizeof(DriveAnswerHeader) == 16);
static_assert(sizeof(SmartVersion) == 24 && sizeof(MiniportHeader) == 28);

base::UniqueFileHandle OpenDevice(const std::wstring& name, DWORD access, DWORD share) {
  return base::UniqueFileHandle(::CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING, 0,
                                          nullptr));
}

std::wstring PhysicalDrive(int number) {
  return L"\\\\.\\PhysicalDrive" + std::to_wstring(number);
}

// DeviceIoControl needs a place for the byte count when no OVERLAPPED is given, so a local one is
// used even if the caller does not ask for it.
bool Control(HANDLE device, DWORD code, const void* in, DWORD in_size, void* out,
             DWORD out_size, DWORD* returned = nullptr) {
  DWORD bytes = 0;
  const BOOL ok = ::DeviceIoControl(device, code, const_cast<void*>(in), in_size, out, out_size,
                                    &bytes, nullptr);
  if (returned) *returned = bytes;
  return ok != FALSE;
}

bool ReadSmartVersion(HANDLE device, SmartVersion* version) {
  *version = {};
  return Control(device, kSmartGetVersion, nullptr, 0, version, sizeof(*version));
}

// Query 1: SMART identify, choosing the command from the device map.
std::optional<std::string> SmartIdentifySerial(int drive) {
  // Opening a physical drive for writing normally takes administrator rights; without them this
  // query gives nothing and a later one has to answer.
  base::UniqueFileHandle device = OpenDevice(PhysicalDrive(drive), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!device) return std::nullopt;
  SmartVersion version;
  if (!ReadSmartVersion(device.get(), &version) || version.ide_device_map == 0)
    return std::nullopt;
  DriveCommand command{};
  command.buffer_size = kIdentifyBytes;
  command.registers.sector_count = 1;
  command.registers.sector_number = 1;
  // Bit 0x10 selects the second device of a pair, so odd drive numbers get 0xB0.
  command.registers.drive_head = (drive & 1) ? 0xB0 : 0xA0;
  // The map's upper four bits mark packet devices. With map 0x21, drive 1 tests 0x10 and gets
  // 0xA1, while drive 0 gets 0xEC. From drive 4 on the shift leaves nothing to test, so the
  // command is 0xEC.
  command.registers.command =
      ((version.ide_device_map >> drive) & 0x10) ? kIdentifyPacketDevice : kIdentifyDevice;
  command.drive_number = static_cast<BYTE>(drive);
  unsigned char answer[sizeof(DriveAnswerHeader) + kIdentifyBytes] = {};
  if (!Control(device.get(), kSmartReceiveDriveData, &command, sizeof(command) - 1, answer,
               sizeof(answer)))
    return std::nullopt;
  return SerialFromIdentifyData(answer + sizeof(DriveAnswerHeader));
}

// Query 2: the SCSI miniport's identify pass-through, drives 0 and 1 of each port.
std::optional<std::string> ScsiMiniportSerial(int port) {
  base::UniqueFileHandle device = OpenDevice(L"\\\\.\\Scsi" + std::to_wstring(port) + L":",
                                         GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!device) return std::nullopt;
  for (BYTE drive = 0; drive < 2; ++drive) {
    constexpr DWORD kAnswerLength = sizeof(DriveAnswerHeader) + kIdentifyBytes + 1;  // 529
    // Declared inside the loop because the answer overwrites the request: the second drive must
    // start from zeroed bytes again.
    unsigned char buffer[sizeof(MiniportHeader) + kAnswerLength] = {};
    auto* header = reinterpret_cast<MiniportHeader*>(buffer);
    header->header_length = sizeof(MiniportHeader);
    std::memcpy(header->signature, "SCSIDISK", 8);
    header->timeout = 10000;
    header->control_code = kScsiMiniportIdentify;
    header->length = kAnswerLength;
    auto* command = reinterpret_cast<DriveCommand*>(buffer + sizeof(MiniportHeader));
    command->registers.command = kIdentifyDevice;
    command->drive_number = drive;
    // The request is 28 + 32 = 60 bytes and the answer may fill all 557. The identify data then
    // starts at byte 28 + 16 = 44.
    if (Control(device.get(), kScsiMiniport, buffer, sizeof(MiniportHeader) + sizeof(DriveCommand) - 1,
                buffer, sizeof(buffer)))
      return SerialFromIdentifyData(buffer + sizeof(MiniportHeader) + sizeof(DriveAnswerHeader));
  }
  return std::nullopt;
}

// The serial text of a storage device descriptor, as the device gives it.
std::optional<std::string> StorageSerialText(int drive, DWORD answer_size) {
  // Access 0 is enough for a property query, so this works without the rights that the SMART
  // queries need.
  base::UniqueFileHandle device =
      OpenDevice(PhysicalDrive(drive), 0, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!device) return std::nullopt;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  std::vector<char> answer(answer_size, 0);
  DWORD returned = 0;
  // The answer must cover the whole fixed descriptor before its offset field can be relied on.
  if (!Control(device.get(), kStorageQueryProperty, &query, sizeof(query), answer.data(),
               answer_size, &returned) ||
      returned < sizeof(STORAGE_DEVICE_DESCRIPTOR))
    return std::nullopt;
  const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(answer.data());
  const DWORD offset = descriptor->SerialNumberOffset;
  // A device without a serial has still answered: the empty string, unlike nullopt, ends the
  // search over drives.
  if (offset == 0 || offset >= returned) return std::string();
  const char* text = answer.data() + offset;
  // The search for the terminator stops at the end of what the device returned.
  return std::string(text, strnlen(text, returned - offset));
}

// Query 3: the storage property's serial, decoded and pair-swapped.
std::optional<std::string> StoragePropertySerial(int drive) {
  auto text = StorageSerialText(drive, 10000);
  if (!text) return std::nullopt;
  // Swapping comes after decoding and so works on characters, not hex digits: "3241" decodes to
  // "2A" and becomes "A2".
  return SwapCharacterPairs(DecodeStorageSerial(*text));
}

// Query 4: SMART identify without consulting the device map.
std::optional<std::string> PlainSmartSerial(int drive) {
  base::UniqueFileHandle device = OpenDevice(PhysicalDrive(drive), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!device) return std::nullopt;
  SmartVersion version;
  if (!ReadSmartVersion(device.get(), &version)) return std::nullopt;
  DriveCommand command{};
  command.registers.command = kIdentifyDevice;
  unsigned char answer[545] = {};
  if (!Control(device.get(), kSmartReceiveDriveData, &command, sizeof(command), answer,
               sizeof(answer)))
    return std::nullopt;
  return SerialFromIdentifyData(answer + sizeof(DriveAnswerHeader));
}

// The serial of the first device numbered 0 to 15 that answers `query`.
template <typename Query>
std::string FirstAnswer(Query query) {
  for (int number = 0; number < kDeviceNumbers; ++number) {
    // The first device that answers ends the loop even if its serial is empty; IdentityDiskSerial
    // then goes on to the next kind of query.
    if (auto serial = query(number)) return TrimTrailingBlanks(*serial);
  }
  return std::string();
}

bool IsPrintable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Gives -1 for anything but a hex digit, which DecodeStorageSerial checks for.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The permanent address of the adapter served by `service`, through its NDIS device.
bool QueryPermanentAddress(const std::string& service, DWORD access, DWORD share,
                           unsigned char* address) {
  const std::string name = "\\\\.\\" + service;
  base::UniqueFileHandle device(
      ::CreateFileA(name.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device) return false;
  const DWORD oid = kOid8023PermanentAddress;
  unsigned char answer[256] = {};
  DWORD returned = 0;
  if (!Control(device.get(), kNdisQueryGlobalStats, &oid, sizeof(oid), answer, sizeof(answer),
               &returned) ||
      returned < 6)
    return false;
  // address is written only on success, and exactly 6 bytes of it.
  std::memcpy(address, answer, 6);
  return true;
}

// The length is passed explicitly, so no terminator is counted or stored. Empty text and a failed
// conversion both give an empty string.
std::string ToAnsi(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
  return out;
}

// The "ServiceName" of every registered network card, in enumeration order.
std::vector<std::string> NetworkCardServices(base::RegView view, size_t max_characters) {
  std::vector<std::string> services;
  base::RegKey cards;
  if (cards.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
                  KEY_READ, view) != ERROR_SUCCESS)
    return services;
  for (const std::wstring& card : cards.SubKeyNames()) {
    base::RegKey key;
    if (key.Open(cards.get(), card, KEY_QUERY_VALUE, view) != ERROR_SUCCESS) continue;
    auto service = key.ReadString(L"ServiceName");
    if (!service || service->empty()) continue;
    std::string narrow = ToAnsi(*service);
    if (narrow.size() > max_characters) narrow.resize(max_characters);
    services.push_back(narrow);
  }
  return services;
}

UCHAR CallNetbios(PNCB ncb) {
  static const auto entry = base::SystemFunction<UCHAR(WINAPI*)(PNCB)>(L"netapi32.dll", "Netbios");
  // A missing function looks like a failed call, so callers need only compare with NRC_GOODRET.
  return entry ? entry(ncb) : NRC_SYSTEM;
}

// Three calls in a fixed order: list the adapters, reset the first one, then ask for its status.
// The reset must come first because Windows requires it before other commands on an adapter. The
// block is cleared before each command so that no field carries over.
std::string NetbiosAdapterAddress() {
  LANA_ENUM adapters{};
  NCB ncb{};
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&adapters);
  ncb.ncb_length = sizeof(adapters);
  if (CallNetbios(&ncb) != NRC_GOODRET || adapters.length == 0) return std::string();
  ncb = NCB{};
  ncb.ncb_command = NCBRESET;
  ncb.ncb_lana_num = adapters.lana[0];
  if (CallNetbios(&ncb) != NRC_GOODRET) return std::string();
  unsigned char status[600] = {};
  ncb = NCB{};
  ncb.ncb_command = NCBASTAT;
  ncb.ncb_lana_num = adapters.lana[0];
  // A star padded with blanks to 16 bytes asks for the local adapter's own status.
  std::memcpy(ncb.ncb_callname, "*               ", NCBNAMSZ);
  ncb.ncb_buffer = status;
  ncb.ncb_length = sizeof(status);
  if (CallNetbios(&ncb) != NRC_GOODRET) return std::string();
  return FormatAdapterAddress(status);  // ADAPTER_STATUS begins with the address
}

}  // namespace

std::optional<CpuIdentity> ReadCpuIdentity() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Zero when the processor cannot execute CPUID.
  if (__get_cpuid_max(0, nullptr) == 0) return std::nullopt;
  __cpuid(0, eax, ebx, ecx, edx);
  CpuIdentity cpu;
  char vendor[12];
  // CPUID returns the vendor text in the order EBX, EDX, ECX: "Genu", "ineI", "ntel".
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  // Twelve characters leave no room for a terminator, so the length is bounded by the array.
  cpu.vendor.assign(vendor, strnlen(vendor, sizeof(vendor)));
  __cpuid(1, eax, ebx, ecx, edx);
  cpu.leaf1_eax = eax;
  cpu.leaf1_edx = edx;
  return cpu;
}

// Lower case and padded to 8 digits: EDX 0xBFEBFBFF gives "GenuineIntel:bfebfbff".
std::string IdentityProcessorPart(const CpuIdentity& cpu) {
  char text[32];
  std::snprintf(text, sizeof(text), ":%08lx", static_cast<unsigned long>(cpu.leaf1_edx));
  return cpu.vendor + text;
}

// EDX forms the upper 32 bits and EAX the lower, in upper case without leading zeros: EDX 1 and
// EAX 2 give ":100000002".
std::string FingerprintProcessorPart(const CpuIdentity& cpu) {
  const unsigned long long value =
      (static_cast<unsigned long long>(cpu.leaf1_edx) << 32) | cpu.leaf1_eax;
  char text[32];
  std::snprintf(text, sizeof(text), ":%llX", value);
  return cpu.vendor + text;
}

// Words 10 to 19 hold 20 characters, each word with its first character in the high byte, so the
// bytes "BA" read as "AB". The data must have at least 40 bytes.
std::string SerialFromIdentifyData(const unsigned char* identify) {
  std::string serial;
  for (int word = 10; word < 20; ++word) {
    serial += static_cast<char>(identify[2 * word + 1]);
    serial += static_cast<char>(identify[2 * word]);
  }
  // Cutting at the first zero comes before trimming, so that blanks in front of that zero are
  // removed too.
  serial.resize(strnlen(serial.c_str(), serial.size()));
  return TrimTrailingBlanks(serial);
}

// Reads the text as pairs of hex digits, a blank counting as 0: "4142" gives "AB" and "4 " gives
// "@". If the length is odd, or one pair is not hex or not printable, the whole decoding is
// dropped and the text's own printable characters are returned: "1234" stays "1234" because 0x12
// is not printable.
std::string DecodeStorageSerial(const std::string& text) {
  bool pairs = !text.empty() && text.size() % 2 == 0;
  std::string decoded;
  for (size_t i = 0; pairs && i < text.size(); i += 2) {
    const int high = text[i] == ' ' ? 0 : HexValue(text[i]);
    const int low = text[i + 1] == ' ' ? 0 : HexValue(text[i + 1]);
    // Meaningless when either digit is -1, but the next test rejects that case before the value is
    // used.
    const unsigned char c = static_cast<unsigned char>(high * 16 + low);
    if (high < 0 || low < 0 || !IsPrintable(c)) {
      pairs = false;
    } else {
      decoded += static_cast<char>(c);
    }
  }
  if (pairs) return decoded;
  std::string printable;
  for (char c : text) {
    if (IsPrintable(static_cast<unsigned char>(c))) printable += c;
  }
  return printable;
}

// An odd last character keeps its place: "ABC" becomes "BAC".
std::string SwapCharacterPairs(std::string text) {
  for (size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
  return text;
}

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each kind of query goes through all its device numbers before the next kind is tried, and an
// empty serial counts as no result. The order decides which serial is reported when several would
// answer.
std::string IdentityDiskSerial() {
  std::string serial = FirstAnswer(SmartIdentifySerial);
  if (serial.empty()) serial = FirstAnswer(ScsiMiniportSerial);
  if (serial.empty()) serial = FirstAnswer(StoragePropertySerial);
  if (serial.empty()) serial = FirstAnswer(PlainSmartSerial);
  return serial;
}

// The first drive that answers decides, even with an empty serial. Unlike StoragePropertySerial,
// the text is neither swapped nor trimmed.
std::string FingerprintDiskSerial() {
  for (int drive = 0; drive < kDeviceNumbers; ++drive) {
    if (auto text = StorageSerialText(drive, 10240)) return DecodeStorageSerial(*text);
  }
  return std::string();
}

std::string FormatAdapterAddress(const unsigned char* address) {
  // Twelve hex digits and the terminator.
  char text[13];
  std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X", address[0], address[1],
                address[2], address[3], address[4], address[5]);
  return text;
}

std::string FirstAddressText(const std::vector<std::string>& addresses) {
  std::string first;
  for (const std::string& address : addresses) {
    // An empty first means that nothing has been chosen yet. Taking the lowest text makes the
    // result independent of the order in which cards are listed.
    if (first.empty() || ::lstrcmpA(address.c_str(), first.c_str()) < 0) first = address;
  }
  return first;
}

// The first byte is the most significant: 00 1A 2B 3C 4D 5E gives 0x1A2B3C4D5E.
uint64_t AddressNumber(const unsigned char* address) {
  uint64_t value = 0;
  for (int i = 0; i < 6; ++i) value = value << 8 | address[i];
  return value;
}

std::string IdentityAdapterAddress() {
  std::vector<std::string> addresses;
  for (const std::string& service : NetworkCardServices(base::RegView::kDefault, 259)) {
    unsigned char address[6];
    if (QueryPermanentAddress(service, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, address))
      addresses.push_back(FormatAdapterAddress(address));
  }
  // NetBIOS is asked only when no registered card gave its address.
  if (!addresses.empty()) return FirstAddressText(addresses);
  return NetbiosAdapterAddress();
}

// Looks in the 64-bit registry view and opens devices for reading only, unlike
// IdentityAdapterAddress. The result is 0 when no card answers, which ComposeFingerprint takes as
// no address.
uint64_t FingerprintAdapterAddress() {
  uint64_t largest = 0;
  for (const std::string& service : NetworkCardServices(base::RegView::k64, 507)) {
    unsigned char address[6];
    if (QueryPermanentAddress(service, GENERIC_READ, FILE_SHARE_READ, address) &&
        AddressNumber(address) > largest)
      largest = AddressNumber(address);
  }
  return largest;
}

// The parts follow each other without separators, and a missing one leaves no mark.
std::string BuildIdentityString() {
  std::string identity;
  if (auto cpu = ReadCpuIdentity()) identity += IdentityProcessorPart(*cpu);
  identity += IdentityDiskSerial();
  identity += IdentityAdapterAddress();
  return identity;
}

// Empty parts are left out together with their labels. Processor part "X:1", serial "S1" and
// address 0x1A2B3C4D5E give "X:1|ISKID:S1|AC:001A2B3C4D5E", the address being padded to 12 digits.
std::string ComposeFingerprint(const std::string& processor_part, const std::string& disk_serial,
                               uint64_t adapter_address) {
  std::string fingerprint = processor_part;
  if (!disk_serial.empty()) fingerprint += "|ISKID:" + disk_serial;
  if (adapter_address != 0) {
    char text[24];
    std::snprintf(text, sizeof(text), "%012llX", static_cast<unsigned long long>(adapter_address));
    fingerprint += std::string("|AC:") + text;
  }
  return fingerprint;
}

}  // namespace system_info
