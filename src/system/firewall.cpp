/*
 * Adds and removes program exceptions through the firewall's COM objects. The two entry points
 * initialise COM, turn any C++ exception into false and leave the work to helpers, which reach a
 * profile's list by way of manager, policy and profile. The rule for adding works on a list and a
 * factory passed in, so it does not depend on where either comes from.
 */
#include "system/firewall.h"

#include "base/com_ptr.h"
#include "base/scoped_bstr.h"

namespace system_info {
namespace {

// COM must already be initialised on this thread. On success the caller owns the reference stored
// in out.
HRESULT CreateFromProgId(const wchar_t* prog_id, REFIID iid, void** out) {
  CLSID clsid;
  HRESULT hr = ::CLSIDFromProgID(prog_id, &clsid);
  if (FAILED(hr)) return hr;
  return ::CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, out);
}

// type is used only when by_type is true; otherwise the profile now in force is taken. A null
// object is reported as E_POINTER even if the call succeeded, so success means that apps can be
// used.
HRESULT ProfileApplications(NET_FW_PROFILE_TYPE type, bool by_type,
                            base::ComPtr<INetFwAuthorizedApplications>* apps) {
  base::ComPtr<INetFwMgr> manager;
  HRESULT hr = CreateFromProgId(L"HNetCfg.FwMgr", __uuidof(INetFwMgr), manager.put_void());
  if (FAILED(hr)) return hr;
  base::ComPtr<INetFwPolicy> policy;
  hr = manager->get_LocalPolicy(policy.put());
  if (FAILED(hr) || !policy) return FAILED(hr) ? hr : E_POINTER;
  base::ComPtr<INetFwProfile> profile;
  hr = by_type ? policy->GetProfileByType(type, profile.put())
               : policy->get_CurrentProfile(profile.put());
  if (FAILED(hr) || !profile) return FAILED(hr) ? hr : E_POINTER;
  hr = profile->get_AuthorizedApplications(apps->put());
  if (SUCCEEDED(hr) && !*apps) return E_POINTER;
  return hr;
}

// Any getter that fails counts as not enabled, which makes the caller write a new entry.
bool IsEnabledForEveryone(INetFwAuthorizedApplication* app) {
  VARIANT_BOOL enabled = VARIANT_FALSE;
  NET_FW_SCOPE scope = NET_FW_SCOPE_MAX;
  NET_FW_IP_VERSION version = NET_FW_IP_VERSION_MAX;
  return SUCCEEDED(app->get_Enabled(&enabled)) && enabled != VARIANT_FALSE &&
         SUCCEEDED(app->get_Scope(&scope)) && scope == NET_FW_SCOPE_ALL &&
         SUCCEEDED(app->get_IpVersion(&version)) && version == NET_FW_IP_VERSION_ANY;
}

bool AddApplication(const std::wstring& path, const std::wstring& title) {
  base::ComPtr<INetFwAuthorizedApplications> apps;
  if (FAILED(ProfileApplications(NET_FW_PROFILE_CURRENT, false, &apps))) return false;
  // The new entry's object is created through the callback, so none is made when the existing
  // entry will do.
  return AddToAuthorizedApplications(apps.get(), path, title, [](INetFwAuthorizedApplication** app) {
    return CreateFromProgId(L"HNetCfg.FwAuthorizedApplication", __uuidof(INetFwAuthorizedApplication),
                            reinterpret_cast<void**>(app));
  });
}

bool RemoveApplication(const std::wstring& path) {
  base::ScopedBstr image(path);
  if (!image.ok()) return false;
  bool all_removed = true;
  for (NET_FW_PROFILE_TYPE type : {NET_FW_PROFILE_DOMAIN, NET_FW_PROFILE_STANDARD,
                                   NET_FW_PROFILE_CURRENT}) {
    base::ComPtr<INetFwAuthorizedApplications> apps;
    // A failure in one profile does not stop the loop: the others are still cleaned, and only the
    // result shows it.
    if (FAILED(ProfileApplications(type, true, &apps)) || FAILED(apps->Remove(image.get())))
      all_removed = false;
  }
  return all_removed;
}

}  // namespace

bool AddToAuthorizedApplications(INetFwAuthorizedApplications* apps, const std::wstring& path,
                                 const std::wstring& title,
                                 const std::function<HRESULT(INetFwAuthorizedApplication**)>& create) {
  if (!apps) return false;
  base::ScopedBstr image(path);
  base::ScopedBstr name(title);
  if (!image.ok() || !name.ok()) return false;
  base::ComPtr<INetFwAuthorizedApplication> existing;
  // Item fails for a program that is not listed, which leads to creating an entry just as a
  // narrower one does.
  if (SUCCEEDED(apps->Item(image.get(), existing.put())) && existing &&
      IsEnabledForEveryone(existing.get()))
    return true;
  base::ComPtr<INetFwAuthorizedApplication> app;
  if (FAILED(create(app.put())) || !app) return false;
  // All properties are set before Add, so a failure here leaves the list as it was.
  if (FAILED(app->put_Name(name.get())) || FAILED(app->put_Scope(NET_FW_SCOPE_ALL)) ||
      FAILED(app->put_IpVersion(NET_FW_IP_VERSION_ANY)) ||
      FAILED(app->put_Enabled(VARIANT_TRUE)) || FAILED(app->put_ProcessImageFileName(image.get())))
    return false;
  // Add overrides the settings of an entry with the same image path, so the old one need not be
  // removed first.
  return SUCCEEDED(apps->Add(app.get()));
}

bool AddFirewallApplication(const std::wstring& path, const std::wstring& title) {
  // Declared outside the try block so that COM outlives the interface pointers, which are released
  // inside it even when an exception is thrown.
  base::ScopedCoInitialize com;
  try {
    return AddApplication(path, title);
  } catch (...) {
    return false;
  }
}

bool RemoveFirewallApplication(const std::wstring& path) {
  base::ScopedCoInitialize com;
  try {
    return RemoveApplication(path);
  } catch (...) {
    return false;
  }
}

}  // namespace system_info
