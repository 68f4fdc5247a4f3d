// The machine identifier: its hash against answers computed by the test's own MD5, the
// registry cache with its check half, the parsing of the hardware answers, and the
// fingerprint's form.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/registry.h"
#include "machine_id_cases.h"
#include "system/identity_string.h"
#include "system/machine_id.h"

namespace {

using namespace system_info;

// Widens byte by byte, which is right for ASCII text such as the hexadecimal identifiers here but
// would garble other encodings.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(MachineIdHash, MatchesTheIndependentlyComputedAnswers) {
  for (const auto& known : machine_id_cases::kHashCases) {
    EXPECT_EQ(MachineIdHash(known.identity), known.mid) << "identity \"" << known.identity << "\"";
  }
}

class MachineIdCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(key_.Create(HKEY_LOCAL_MACHINE, kMachineIdKey, KEY_ALL_ACCESS, base::RegView::kDefault), ERROR_SUCCESS);
    key_.DeleteValue(kMachineIdValue);
    computed_ = Query();  // this machine's own value, written to the cache
  }
  void TearDown() override {
    // Leave this machine's valid value behind for whoever reads it next.
    key_.WriteString(kMachineIdValue, computed_ + Wide(MachineIdHash(std::string(
                                                      computed_.begin(), computed_.end()))));
  }

  static std::wstring Query() {
    wchar_t buffer[100];
    // The filler contains no zero, so the returned string ends where GetMachineId put its
    // terminator.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(GetMachineId(buffer, 100), 1);
    return buffer;
  }
  // The fallback has parentheses, which no hexadecimal value contains, so an absent value shows up
  // plainly in a failed comparison.
  std::wstring Cached() const { return key_.ReadString(kMachineIdValue).value_or(L"(absent)"); }

  base::RegKey key_;
  std::wstring computed_;
};

TEST_F(MachineIdCache, ComputedValueIsCachedWithItsCheckHalfAndStable) {
  ASSERT_EQ(computed_.size(), 32u);
  EXPECT_EQ(computed_.find_first_not_of(L"0123456789abcdef"), std::wstring::npos) << computed_;
  const std::string mid(computed_.begin(), computed_.end());
  EXPECT_EQ(mid, MachineIdHash(BuildIdentityString()));
  // The cached text is 64 characters: the 32 of the identifier, then the 32 of the hash taken over
  // the identifier's own text.
  EXPECT_EQ(Cached(), computed_ + Wide(MachineIdHash(mid)));
  EXPECT_EQ(Query(), computed_);
  EXPECT_EQ(MachineId(), computed_);
  // The hardware is asked again only when the cache is gone, and gives the same answer.
  key_.DeleteValue(kMachineIdValue);
  EXPECT_EQ(Query(), computed_);
}

TEST_F(MachineIdCache, WholeCachedValueIsTakenAsItIs) {
  const std::string planted = "0123456789abcdef0123456789abcdef";
  std::string check = MachineIdHash(planted);
  // toupper is defined only for values of unsigned char and EOF, hence the inner cast.
  for (char& c : check) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  key_.WriteString(kMachineIdValue, Wide(planted + check));  // the check half ignores case
  // The planted identifier is not derived from this machine, so getting it back shows that the
  // cache was used and the hardware was not asked.
  EXPECT_EQ(Query(), Wide(planted));
  EXPECT_EQ(Cached(), Wide(planted + check));
}

TEST_F(MachineIdCache, DamagedValueIsRecomputedAndRewritten) {
  const std::string planted = "0123456789abcdef0123456789abcdef";
  const std::string check = MachineIdHash(planted);
  const std::string wrong_check = "00000000000000000000000000000000";
  const std::string damaged[] = {
      (planted + check).substr(0, 63),  // one character short
      planted + check + "0",            // one too many
      planted + wrong_check,            // halves that do not match
      check + planted,                  // halves swapped
      "",
  };
  const std::wstring whole = computed_ + Wide(MachineIdHash(std::string(computed_.begin(),
                                                                        computed_.end())));
  for (const std::string& value : damaged) {
    key_.WriteString(kMachineIdValue, Wide(value));
    // Both halves of the recovery are checked: the caller gets the computed identifier, and the
    // damaged text is replaced by the whole 64 characters.
    EXPECT_EQ(Query(), computed_) << "cache \"" << value << "\"";
    EXPECT_EQ(Cached(), whole) << "cache \"" << value << "\"";
  }
}

TEST_F(MachineIdCache, BufferRules) {
  wchar_t buffer[8] = L"unset";
  EXPECT_EQ(GetMachineId(nullptr, 100), 0);
  EXPECT_EQ(GetMachineId(buffer, 0), 0);
  // Neither refused call wrote anything, so the text from the initialiser is still there.
  EXPECT_STREQ(buffer, L"unset");
  EXPECT_EQ(GetMachineId(buffer, 8), 1);  // cut to fit, terminated
  // Eight elements hold seven characters and the terminator.
  EXPECT_EQ(std::wstring(buffer), computed_.substr(0, 7));
}

TEST(MachineIdCacheCheck, Validity) {
  const std::string mid = "4866bcb2b6e499cdf543abf556eea2d1";
  EXPECT_TRUE(IsValidMachineIdCache(Wide(mid + MachineIdHash(mid))));
  // The added blank makes 65 characters; the next case has the right length of 64 but a check half
  // that belongs to another text.
  EXPECT_FALSE(IsValidMachineIdCache(Wide(mid + MachineIdHash(mid) + " ")));
  EXPECT_FALSE(IsValidMachineIdCache(Wide(mid + MachineIdHash(mid + "x"))));
  EXPECT_FALSE(IsValidMachineIdCache(L""));
}

// IDENTIFY data with the serial's words stored low byte first, as drives send them.
std::vector<unsigned char> IdentifyWithSerial(const std::string& serial20) {
  // The filler is neither a blank nor zero, so a parser that read outside the serial's field would
  // return visibly wrong text.
  std::vector<unsigned char> data(512, 0xCC);
  for (size_t i = 0; i < 20; ++i) {
    const char c = i < serial20.size() ? serial20[i] : ' ';
    // The serial fills bytes 20 to 39, and i ^ 1 swaps the two bytes of each word: for "WD" the W
    // (i = 0) goes to byte 21 and the D (i = 1) to byte 20. Short serials are padded with blanks.
    data[20 + (i ^ 1)] = static_cast<unsigned char>(c);
  }
  return data;
}

TEST(DiskSerial, IdentifyDataWordsAreSwappedAndTrailingBlanksGo) {
  EXPECT_EQ(SerialFromIdentifyData(IdentifyWithSerial("WD-WCC4N1234567").data()),
            "WD-WCC4N1234567");
  // Only trailing blanks are dropped; leading ones belong to the serial and would change the hash
  // if they were lost.
  EXPECT_EQ(SerialFromIdentifyData(IdentifyWithSerial("  S3Z2NB0K123456X   ").data()),
            "  S3Z2NB0K123456X");
  // A serial with trailing blanks gives the identifier of the trimmed one.
  const std::string trimmed = SerialFromIdentifyData(IdentifyWithSerial("ABC123").data());
  EXPECT_EQ(MachineIdHash("GenuineIntel:bfebfbff" + trimmed),
            MachineIdHash("GenuineIntel:bfebfbffABC123"));
}

// Text is decoded only when it has an even length and each pair gives a printable character;
// otherwise the text itself is used. "4 4142" splits into "4 ", "41", "42", read as 0x40, 0x41,
// 0x42, which is "@AB". "57 44 2d" is also even, but its second pair " 4" reads as 0x04, so it
// stays as it is.
TEST(DiskSerial, StorageDescriptorText) {
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"3539573057544e4b", "59W0WTNK"},  // hexadecimal pairs of printable characters
      {"2020414243", "  ABC"},            // encoded blanks
      {"4 4142", "@AB"},                  // a blank counts as "0"
      {"  414243", "  414243"},           // "00" is not printable: taken as it is
      {"57 44 2d", "57 44 2d"},
      {"4142431", "4142431"},            // odd length
      {"S3Z2NB0K\x01\x7f", "S3Z2NB0K"},  // only the printable characters
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeStorageSerial(c.text), c.decoded) << c.text;
  EXPECT_EQ(SwapCharacterPairs("59W0WTNK"), "950WTWKN");
  // With an odd length the last character has no partner and stays in place.
  EXPECT_EQ(SwapCharacterPairs("abcde"), "badce");
  EXPECT_EQ(TrimTrailingBlanks("AB C  "), "AB C");
}

TEST(AdapterAddress, TwoAdaptersPickDifferentlyForIdentifierAndFingerprint) {
  const unsigned char first[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  const unsigned char second[6] = {0xA0, 0x00, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(FormatAdapterAddress(first), "001A2B3C4D5E");
  // The larger address is passed first, so the result depends on how the texts sort and not on the
  // order of the adapters.
  EXPECT_EQ(FirstAddressText({FormatAdapterAddress(second), FormatAdapterAddress(first)}),
            "001A2B3C4D5E");
  EXPECT_EQ(FirstAddressText({}), "");
  // The first byte is the most significant, so comparing the numbers orders addresses as their
  // hexadecimal texts would.
  EXPECT_EQ(AddressNumber(second), 0xA00000000001ull);
  EXPECT_GT(AddressNumber(second), AddressNumber(first));
}

TEST(Fingerprint, TagsLoseTheirFirstCharacter) {
  EXPECT_EQ(ComposeFingerprint("GenuineIntel:BFEBFBFF000306C3", "59W0WTNK", 0x001A2B3C4D5Eull),
            "GenuineIntel:BFEBFBFF000306C3|ISKID:59W0WTNK|AC:001A2B3C4D5E");
  // An empty serial and a zero address each leave out their whole part, separator included. The
  // next case shows the address padded to twelve digits: 1 becomes 000000000001.
  EXPECT_EQ(ComposeFingerprint("GenuineIntel:BFEBFBFF000306C3", "", 0),
            "GenuineIntel:BFEBFBFF000306C3");
  EXPECT_EQ(ComposeFingerprint("", "X", 1), "|ISKID:X|AC:000000000001");
}

TEST(Fingerprint, ProcessorPartsOfThisMachine) {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  char vendor[13] = {};
  // CPUID leaf 0 gives the vendor text in the order EBX, EDX, ECX: "Genu", "ineI", "ntel". The
  // thirteenth byte stays zero and ends the string. The copy must come before the second __cpuid,
  // which overwrites the registers.
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  __cpuid(1, eax, ebx, ecx, edx);
  char identity[64], fingerprint[64];
  // The identity takes EDX alone, in eight lower-case digits. The fingerprint puts EDX above EAX
  // in one 64-bit number in upper case: BFEBFBFF and 000306C3 give BFEBFBFF000306C3.
  std::snprintf(identity, sizeof(identity), "%s:%08x", vendor, edx);
  std::snprintf(fingerprint, sizeof(fingerprint), "%s:%llX", vendor,
                (static_cast<unsigned long long>(edx) << 32) | eax);

  auto cpu = ReadCpuIdentity();
  ASSERT_TRUE(cpu.has_value());
  EXPECT_EQ(IdentityProcessorPart(*cpu), identity);
  EXPECT_EQ(FingerprintProcessorPart(*cpu), fingerprint);
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with the processor part.
  EXPECT_EQ(BuildIdentityString().rfind(identity, 0), 0u) << BuildIdentityString();

  unsigned char buffer[kFingerprintBufferBytes];
  const int length = GetMachineFingerprint(buffer);
  ASSERT_GT(length, 0);
  // The string is built from the returned length, so it does not depend on a terminator in the
  // buffer.
  const std::string whole(reinterpret_cast<char*>(buffer), length);
  EXPECT_EQ(whole.rfind(fingerprint, 0), 0u) << whole;
  EXPECT_EQ(MachineFingerprint(), whole);
  EXPECT_EQ(GetMachineFingerprint(nullptr), -1);
}

}  // namespace
