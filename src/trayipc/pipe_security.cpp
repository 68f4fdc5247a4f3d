#include "trayipc/pipe_security.h"

#include <sddl.h>

namespace trayipc {
namespace {

// Protected DACL: deny NETWORK first, then full access for SYSTEM, the administrators
// and the interactive user. Everyone else, anonymous logons included, gets nothing.
constexpr wchar_t kPipeSddl[] = L"D:P(D;;GA;;;NU)(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;IU)";

}  // namespace

PipeSecurity::PipeSecurity() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kPipeSddl, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return;
  descriptor_.reset(descriptor);
  attributes_.nLength = sizeof(attributes_);
  attributes_.lpSecurityDescriptor = descriptor;
  attributes_.bInheritHandle = FALSE;
}

}  // namespace trayipc
