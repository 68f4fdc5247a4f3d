// Interfaces that the suite's libraries hand out to the programs that load them.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "integrity/signature_object.h"
#include "report/i18n_object.h"

// The signature object of Tovrenbase.dll, created by its CreateObject export, as the
// installer declares it.
using ITovrenSignature = integrity::ISignatureObject;
using ITovrenSigner = integrity::ISignerInfo;
inline constexpr GUID kIidTovrenSignature = integrity::kIidSignatureObject;
using integrity::CreateObjectFn;

// The language object of i18n.dll, created by its CreateI18N export, as the installer
// declares it.
using ITovrenI18N = report::II18NObject;
inline constexpr GUID kIidTovrenI18N = report::kIidI18NObject;
using CreateI18NFn = report::CreateI18NFn;
