#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "support/scratch_folder.h"
#include "system/current_user.h"
#include "system/protected_folder.h"

namespace {

using system_info::ProtectedFolderSecurity;

// A user who is neither SYSTEM nor an administrator.
constexpr wchar_t kUserSid[] = L"S-1-5-21-1004336348-1177238915-682003330-1001";

// The bytes are copied out because the converted SID is a LocalAlloc block that owner frees on
// return. Text that is no SID gives an empty vector.
std::vector<unsigned char> SidBytes(const wchar_t* text) {
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(text, &sid)) return {};
  base::UniqueLocalMemory owner(sid);
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return std::vector<unsigned char>(bytes, bytes + ::GetLengthSid(sid));
}

struct AceSeen {
  BYTE type;
  BYTE flags;
  DWORD mask;
  std::vector<unsigned char> sid;
};

// A missing or null DACL gives an empty list. The size checks of the callers therefore also catch
// a null DACL, which would grant everyone full access.
std::vector<AceSeen> DaclOf(PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  std::vector<AceSeen> seen;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
    return seen;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) break;
    // Each entry is read with the layout of an access-allowed entry, which fits the plain allow
    // and deny types; the type is recorded so that the caller can verify it. The SID starts at
    // SidStart and runs past the end of the structure, hence GetLengthSid for its size.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = &allowed->SidStart;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    seen.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask,
                    std::vector<unsigned char>(bytes, bytes + ::GetLengthSid(sid))});
  }
  return seen;
}

TEST(ProtectedFolder, OnlySystemAndAdministratorsMayChangeIt) {
  ProtectedFolderSecurity security(kUserSid);
  ASSERT_NE(security.descriptor(), nullptr);
  ASSERT_TRUE(::IsValidSecurityDescriptor(security.descriptor()));

  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(security.descriptor(), &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PRESENT);
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the parent's entries must not reach the folder";

  constexpr BYTE kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  struct Expected {
    const wchar_t* sid;
    DWORD mask;
  };
  // Entries are compared by position, so the order is part of the expectation: SYSTEM,
  // Administrators, then the user.
  const Expected expected[] = {
      {L"S-1-5-18", FILE_ALL_ACCESS},      // SYSTEM
      {L"S-1-5-32-544", FILE_ALL_ACCESS},  // Administrators
      {kUserSid, system_info::kFolderReadExecute},
  };
  const std::vector<AceSeen> dacl = DaclOf(security.descriptor());
  ASSERT_EQ(dacl.size(), 3u);
  for (size_t i = 0; i < dacl.size(); ++i) {
    EXPECT_EQ(dacl[i].type, ACCESS_ALLOWED_ACE_TYPE) << i;
    EXPECT_EQ(dacl[i].flags, kInherited) << "entry " << i << " applies to files and folders inside";
    EXPECT_EQ(dacl[i].mask, expected[i].mask) << i;
    EXPECT_EQ(dacl[i].sid, SidBytes(expected[i].sid)) << i;
  }
  // The user may read and traverse but never add, change, delete or take over.
  const DWORD user_mask = dacl[2].mask;
  // The mask already equals kFolderReadExecute at this point. The loop tests that constant itself,
  // so widening it by a write right fails here although the comparison above would still pass.
  for (DWORD right : {DWORD(FILE_WRITE_DATA), DWORD(FILE_APPEND_DATA), DWORD(FILE_WRITE_EA),
                      DWORD(FILE_WRITE_ATTRIBUTES), DWORD(FILE_DELETE_CHILD), DWORD(DELETE),
                      DWORD(WRITE_DAC), DWORD(WRITE_OWNER)})
    EXPECT_EQ(user_mask & right, 0u) << std::hex << right;
  EXPECT_EQ(user_mask & FILE_LIST_DIRECTORY, DWORD(FILE_LIST_DIRECTORY));
  EXPECT_EQ(user_mask & FILE_TRAVERSE, DWORD(FILE_TRAVERSE));
}

TEST(ProtectedFolder, NoDescriptorWithoutAUser) {
  // Without a usable SID there are no attributes at all, rather than a descriptor that lacks the
  // user's entry.
  EXPECT_EQ(ProtectedFolderSecurity(L"").attributes(), nullptr);
  EXPECT_EQ(ProtectedFolderSecurity(L"not a SID").attributes(), nullptr);
}

TEST(ProtectedFolder, ForTheProcessUser) {
  ProtectedFolderSecurity security(system_info::GetCurrentUserSid());
  ASSERT_NE(security.attributes(), nullptr);
  const std::vector<AceSeen> dacl = DaclOf(security.descriptor());
  ASSERT_EQ(dacl.size(), 3u);
  // The user's entry is the third, after those of SYSTEM and Administrators.
  EXPECT_EQ(dacl[2].sid, SidBytes(system_info::GetCurrentUserSid().c_str()));
}

TEST(ProtectedFolder, AProtectedFolderMustBeNew) {
  testing_support::ScratchFolder scratch;
  const std::wstring folder = scratch.With(L"parent\\Tovren_install_x\\");
  // The first call leaves the folder in place, which is what the two calls further down find.
  EXPECT_TRUE(system_info::CreateRunFolder(folder, true)) << "missing parents are created";
  EXPECT_TRUE(base::IsDirectory(folder));
  // Someone made the folder first: it may hold their files and their rights.
  EXPECT_FALSE(system_info::CreateRunFolder(folder, true));
  EXPECT_TRUE(system_info::CreateRunFolder(folder, false)) << "unprotected, an existing folder serves";
}

TEST(RunFolderHold, AHeldFolderIsNotFreeAndItsFilesStillChange) {
  testing_support::ScratchFolder scratch;
  const std::wstring folder = scratch.With(L"run");
  ASSERT_TRUE(system_info::CreateRunFolder(folder, false));
  EXPECT_TRUE(system_info::RunFolderFree(folder));
  {
    base::UniqueFileHandle held = system_info::HoldRunFolder(folder + L"\\");
    ASSERT_TRUE(held.valid());
    EXPECT_FALSE(system_info::RunFolderFree(folder));
    EXPECT_FALSE(::RemoveDirectoryW(folder.c_str())) << "nobody removes a held folder";
    // The run works in its folder as before.
    const std::wstring file = scratch.WriteFile(L"run\\unpacked.bin", "bytes");
    EXPECT_TRUE(base::IsFile(file));
    EXPECT_TRUE(::MoveFileW(file.c_str(), scratch.With(L"moved.bin").c_str()));
  }
  EXPECT_TRUE(system_info::RunFolderFree(folder)) << "free once the holder is gone";
  EXPECT_FALSE(system_info::RunFolderFree(scratch.With(L"missing")));
}

}  // namespace
