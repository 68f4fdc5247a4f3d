// The "process" and "service" lines of the install script.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "script/fields.h"

namespace script {

// Every running process with that executable file name (the name is lower-cased, not
// trimmed), in snapshot order. True when there is at least one.
bool FindAllProcesses(const std::wstring& exe_name, std::vector<DWORD>* process_ids);

// terminate|name or terminate_and_wait|name|ms: ends every process of that name.
bool RunProcessLine(const Fields& fields);

// How long an ended service program may take to disappear before the service is handled.
constexpr int kServiceExitPolls = 30;  // 1000 ms each

// Ends the service's program and removes the service (or marks it for deletion when
// its program survives, or on Windows 8 and 8.1). `stop_tray_service` is asked to stop
// the product's tray service before the active-defense service is handled.
void RunServiceEntry(const std::wstring& service_name, const std::wstring& exe_name,
                     const std::function<void()>& stop_tray_service);

// Sets "Start" = 4 and "DeleteFlag" = 1 of an existing service key with a "Start" value.
bool MarkServiceForDeletion(const std::wstring& service_name);

}  // namespace script
