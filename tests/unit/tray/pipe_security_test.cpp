// The access rule built for the product's pipes, read back entry by entry.
#include <gtest/gtest.h>

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
// clang-format on

#include <vector>

#include "trayipc/pipe_security.h"

namespace {

// Reads back the access list of PipeSecurity and checks who may do what. Entries flattens the list
// into type, mask and well-known SID, in the order of the list, and Find picks out one combination
// of type and SID. One test examines the rights of interactive users bit by bit; the other checks
// the order of the entries and that no unexpected trustee is allowed.
struct Entry {
  BYTE type;
  ACCESS_MASK mask;
  WELL_KNOWN_SID_TYPE who;
};

bool IsSid(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE buffer[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(buffer);
  if (!::CreateWellKnownSid(type, nullptr, buffer, &size)) return false;
  return ::EqualSid(sid, buffer) != FALSE;
}

// An absent or null list gives an empty result. A null list would grant everyone full access, so
// both tests treat finding nothing as a failure.
std::vector<Entry> Entries(PSECURITY_DESCRIPTOR descriptor) {
  std::vector<Entry> entries;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
    return entries;
  const WELL_KNOWN_SID_TYPE known[] = {WinNetworkSid, WinLocalSystemSid, WinBuiltinAdministratorsSid,
                                       WinInteractiveSid, WinWorldSid, WinAnonymousSid};
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
    // Allow and deny entries share their layout up to the SID.
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    // WinNullSid stays in place when no known SID matches, so an allow entry for a stranger fails
    // the check on trustees.
    Entry entry{header->AceType, ace->Mask, WinNullSid};
    for (WELL_KNOWN_SID_TYPE type : known)
      if (IsSid(&ace->SidStart, type)) entry.who = type;
    entries.push_back(entry);
  }
  return entries;
}

// The pointer leads into the caller's vector and is valid only while that vector lives unchanged;
// null means no such entry.
const Entry* Find(const std::vector<Entry>& entries, BYTE type, WELL_KNOWN_SID_TYPE who) {
  for (const Entry& entry : entries)
    if (entry.type == type && entry.who == who) return &entry;
  return nullptr;
}

TEST(PipeSecurity, InteractiveUsersMayOnlyReadAndWriteAsClients) {
  trayipc::PipeSecurity security;
  ASSERT_NE(security.attributes(), nullptr);
  const std::vector<Entry> entries = Entries(security.descriptor());
  const Entry* user = Find(entries, ACCESS_ALLOWED_ACE_TYPE, WinInteractiveSid);
  ASSERT_NE(user, nullptr);
  // Compared with both bits, since a test for nonzero would pass with only one of them granted.
  EXPECT_EQ(user->mask & (FILE_READ_DATA | FILE_WRITE_DATA), FILE_READ_DATA | FILE_WRITE_DATA);
  EXPECT_EQ(user->mask & SYNCHRONIZE, static_cast<ACCESS_MASK>(SYNCHRONIZE));
  struct Forbidden {
    const char* name;
    ACCESS_MASK bit;
  };
  // FILE_CREATE_PIPE_INSTANCE has the same value as FILE_APPEND_DATA, which generic write access
  // to a file includes, so granting generic write would fail here.
  for (const Forbidden& right : {Forbidden{"FILE_CREATE_PIPE_INSTANCE", FILE_CREATE_PIPE_INSTANCE},
                                 Forbidden{"WRITE_DAC", WRITE_DAC},
                                 Forbidden{"WRITE_OWNER", WRITE_OWNER}, Forbidden{"DELETE", DELETE},
                                 Forbidden{"GENERIC_ALL", GENERIC_ALL}}) {
    SCOPED_TRACE(right.name);
    EXPECT_EQ(user->mask & right.bit, 0u);
  }
}

TEST(PipeSecurity, NetworkLogonsAreDeniedFirstAndNoOneElseIsAdmitted) {
  trayipc::PipeSecurity security;
  ASSERT_NE(security.attributes(), nullptr);
  const std::vector<Entry> entries = Entries(security.descriptor());
  ASSERT_FALSE(entries.empty());
  // Windows goes through the entries in order and stops once the access is decided, so an allow
  // entry placed ahead of this one could admit a network logon.
  EXPECT_EQ(entries.front().type, ACCESS_DENIED_ACE_TYPE);
  EXPECT_EQ(entries.front().who, WinNetworkSid);
  for (const Entry& entry : entries) {
    if (entry.type != ACCESS_ALLOWED_ACE_TYPE) continue;
    EXPECT_TRUE(entry.who == WinLocalSystemSid || entry.who == WinBuiltinAdministratorsSid ||
                entry.who == WinInteractiveSid)
        << "an allow entry for someone else (known SID type " << entry.who << ")";
  }
  EXPECT_NE(Find(entries, ACCESS_ALLOWED_ACE_TYPE, WinLocalSystemSid), nullptr);
  EXPECT_NE(Find(entries, ACCESS_ALLOWED_ACE_TYPE, WinBuiltinAdministratorsSid), nullptr);
}

}  // namespace
