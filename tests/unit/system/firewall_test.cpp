// The exception rule on an in-memory authorised-applications list, since Wine's firewall
// objects accept every call and keep nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "system/firewall.h"

namespace {

// Reference counting and IDispatch for the two small test objects.
template <typename Interface>
class FakeDispatch : public Interface {
 public:
  virtual ~FakeDispatch() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface)) {
      *out = static_cast<Interface*>(this);
      // Each interface pointer handed out carries a reference of its own, which the receiver has
      // to give back with Release.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    // The object deletes itself, so it must come from new; an instance on the stack would be
    // destroyed twice.
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

 private:
  // Starts at 1 for whoever called new, so a single Release without further AddRef calls frees the
  // object.
  ULONG refs_ = 1;
};

// What one list entry holds. The defaults describe an entry that is disabled, IPv4 only and
// limited to the local subnet, so a fresh FakeApp satisfies the checks in the table test only if
// the code under test sets each of these properties itself.
struct AppState {
  std::wstring name, image;
  NET_FW_IP_VERSION version = NET_FW_IP_VERSION_V4;
  NET_FW_SCOPE scope = NET_FW_SCOPE_LOCAL_SUBNET;
  bool enabled = false;
};

class FakeApp : public FakeDispatch<INetFwAuthorizedApplication> {
 public:
  AppState state;
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { *v = ::SysAllocString(state.name.c_str()); return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Name(BSTR v) override { state.name = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE get_ProcessImageFileName(BSTR* v) override {
    *v = ::SysAllocString(state.image.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR v) override { state.image = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE get_IpVersion(NET_FW_IP_VERSION* v) override { *v = state.version; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_IpVersion(NET_FW_IP_VERSION v) override { state.version = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Scope(NET_FW_SCOPE* v) override { *v = state.scope; return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Scope(NET_FW_SCOPE v) override { state.scope = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE get_RemoteAddresses(BSTR* v) override { *v = ::SysAllocString(L"*"); return S_OK; }
  HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override {
    *v = state.enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override { state.enabled = v != VARIANT_FALSE; return S_OK; }
};

// The list, keyed by image path. Paths are compared exactly, case included, and entries are held
// as plain values rather than as COM objects, so no reference to an added application is kept.
class FakeApps : public FakeDispatch<INetFwAuthorizedApplications> {
 public:
  std::map<std::wstring, AppState> entries;
  int adds = 0;
  HRESULT add_result = S_OK;
  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    *count = static_cast<LONG>(entries.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* app) override {
    // Counted before the result is decided, so a refused addition counts too: the "addition
    // refused" row expects one add and a false result.
    ++adds;
    if (FAILED(add_result)) return add_result;
    // The cast holds only for objects made by CreateFake or Item. The state is copied, so later
    // changes to the application object do not reach the list.
    AppState state = static_cast<FakeApp*>(app)->state;
    // An entry with the same image is overwritten, so a replacement ends up right whether or not
    // the old entry was removed first.
    entries[state.image] = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Remove(BSTR image) override {
    // erase gives the number of entries removed, 0 or 1, so an unknown image becomes a
    // file-not-found error.
    return entries.erase(image) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  HRESULT STDMETHODCALLTYPE Item(BSTR image, INetFwAuthorizedApplication** out) override {
    auto found = entries.find(image);
    if (found == entries.end()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // The caller gets a new object with a copy of the entry and owns its one reference. Setting
    // properties on it does not change the list; an entry changes only through Add.
    auto* app = new FakeApp;
    app->state = found->second;
    *out = app;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

// Passed to AddToAuthorizedApplications as the factory for new entries; the initial reference goes
// to the caller.
HRESULT CreateFake(INetFwAuthorizedApplication** out) {
  *out = new FakeApp;
  return S_OK;
}

const std::wstring kPath = L"C:\\Program Files\\Tovren\\safemon\\NvSafeTray.exe";

struct Case {
  const char* name;
  bool present;
  AppState existing;
  HRESULT add_result;
  bool expected;
  int expected_adds;
};

TEST(AddToAuthorizedApplications, Table) {
  const AppState good{L"Old title", kPath, NET_FW_IP_VERSION_ANY, NET_FW_SCOPE_ALL, true};
  // Each variant differs from the good entry in exactly one property, so a row that fails points
  // at the one check that was missed.
  AppState disabled = good;
  disabled.enabled = false;
  AppState narrow = good;
  narrow.scope = NET_FW_SCOPE_LOCAL_SUBNET;
  AppState v4 = good;
  v4.version = NET_FW_IP_VERSION_V4;
  const Case cases[] = {
      {"absent: added", false, {}, S_OK, true, 1},
      {"enabled for everyone: kept", true, good, S_OK, true, 0},
      {"disabled: replaced", true, disabled, S_OK, true, 1},
      {"local subnet only: replaced", true, narrow, S_OK, true, 1},
      {"IPv4 only: replaced", true, v4, S_OK, true, 1},
      {"addition refused", false, {}, E_ACCESSDENIED, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* apps = new FakeApps;
    if (c.present) apps->entries[kPath] = c.existing;
    apps->add_result = c.add_result;
    EXPECT_EQ(system_info::AddToAuthorizedApplications(apps, kPath, L"Tovren Brightwall", CreateFake), c.expected);
    EXPECT_EQ(apps->adds, c.expected_adds);
    // Only rows that wrote an entry are inspected: the kept one still has "Old title", and after a
    // refusal there is no entry, so at() would throw.
    if (c.expected && c.expected_adds == 1) {
      const AppState& now = apps->entries.at(kPath);
      EXPECT_EQ(now.name, L"Tovren Brightwall");
      EXPECT_TRUE(now.enabled);
      EXPECT_EQ(now.scope, NET_FW_SCOPE_ALL);
      EXPECT_EQ(now.version, NET_FW_IP_VERSION_ANY);
    }
    apps->Release();
  }
}

TEST(AddToAuthorizedApplications, FailedCreationAddsNothing) {
  auto* apps = new FakeApps;
  // The factory fails without setting its out pointer, so the code under test must look at the
  // result before using the object.
  EXPECT_FALSE(system_info::AddToAuthorizedApplications(
      apps, kPath, L"T", [](INetFwAuthorizedApplication**) { return E_FAIL; }));
  EXPECT_EQ(apps->adds, 0);
  apps->Release();
}

TEST(FirewallHelpers, SystemObjectsAnswer) {
  // This runs on the system's own firewall objects, so the entry is taken out again afterwards.
  // Only the result of the addition is checked.
  EXPECT_TRUE(system_info::AddFirewallApplication(kPath, L"Tovren Brightwall"));
  system_info::RemoveFirewallApplication(kPath);
}

}  // namespace
