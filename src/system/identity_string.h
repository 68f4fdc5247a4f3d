// The hardware identities behind the machine identifier and the machine fingerprint:
// the processor's CPUID answers, the first disk's serial number and a network adapter's
// permanent address. Every source that does not answer just gives nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace system_info {

struct CpuIdentity {
  std::string vendor;  // 12 characters from leaf 0 (EBX, EDX, ECX)
  DWORD leaf1_eax = 0;
  DWORD leaf1_edx = 0;
};

// Nothing when the processor has no CPUID instruction.
std::optional<CpuIdentity> ReadCpuIdentity();

// The identifier's processor part: vendor ":" leaf 1's EDX as 8 lowercase hex digits.
std::string IdentityProcessorPart(const CpuIdentity& cpu);
// The fingerprint's: vendor ":" (EDX << 32 | EAX) in uppercase hex, no leading zeros.
std::string FingerprintProcessorPart(const CpuIdentity& cpu);

// The serial number in ATA IDENTIFY data (512 bytes): words 10 to 19, each word's high
// byte first, up to the first zero byte, trailing blanks removed.
std::string SerialFromIdentifyData(const unsigned char* identify);

// A storage descriptor's serial text: decoded pair by pair when it is hexadecimal pairs
// (blanks counting as "0") of printable characters, else its printable characters.
std::string DecodeStorageSerial(const std::string& text);
// The characters of each pair swapped ("abcde" gives "badce").
std::string SwapCharacterPairs(std::string text);
std::string TrimTrailingBlanks(std::string text);

// The first disk serial that the four device queries yield, in their order; empty when
// none does.
std::string IdentityDiskSerial();
// The serial text of the first disk that answers the storage-property query, decoded but
// not swapped nor trimmed; empty when none answers.
std::string FingerprintDiskSerial();

// Six address bytes as 12 uppercase hex digits.
std::string FormatAdapterAddress(const unsigned char* address);
// Of the adapters' address texts, the one that sorts first (lstrcmpA); empty when none.
std::string FirstAddressText(const std::vector<std::string>& addresses);
// The address as a number, first byte most significant.
uint64_t AddressNumber(const unsigned char* address);

// The identifier's adapter part: the registered network cards' permanent addresses, the
// one that sorts first; else the first NetBIOS adapter's address; empty when neither.
std::string IdentityAdapterAddress();
// The largest permanent address of the registered network cards (64-bit view); 0 when
// none answers.
uint64_t FingerprintAdapterAddress();

// The identity string S: processor part, disk serial, adapter address, no separators.
std::string BuildIdentityString();
// The fingerprint from its three parts, each tag's first character overwritten by "|".
std::string ComposeFingerprint(const std::string& processor_part, const std::string& disk_serial,
                               uint64_t adapter_address);

}  // namespace system_info
