#include "trayipc/pipe_security.h"

namespace trayipc {
namespace {

// Protected DACL: deny NETWORK first, then full access for SYSTEM and the administrators,
// and for the interactive user only what a client needs: reading and writing the pipe
// (0x12019B is FILE_GENERIC_READ | FILE_GENERIC_WRITE without FILE_CREATE_PIPE_INSTANCE),
// so that a user's program can neither add its own instances to our pipe nor change who
// may use it. Everyone else, anonymous logons included, gets nothing.
constexpr wchar_t kPipeSddl[] =
    L"D:P(D;;GA;;;NU)(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12019b;;;IU)";

}  // namespace

PipeSecurity::PipeSecurity() : SddlSecurity(kPipeSddl) {}

}  // namespace trayipc
