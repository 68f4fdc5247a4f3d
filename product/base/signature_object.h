// The base library's signature object: checks an open file and names its signer.
#pragma once

#include "common/tovren_interfaces.h"

namespace product {

// A new object with one reference.
ITovrenSignature* NewSignatureObject();

}  // namespace product
