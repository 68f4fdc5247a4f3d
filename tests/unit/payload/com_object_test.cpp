#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/com_object.h"
#include "base/com_ptr.h"
#include "data/archive_extract_callback.h"
#include "data/archive_open_callback.h"
#include "data/in_file_stream.h"
#include "data/out_file_stream.h"

namespace {

namespace sz = data::sevenzip;

// Records its own destruction, so a test sees exactly when the last reference went.
class DestructionProbe final
    : public base::ComObject<base::ComInterface<sz::IProgress, sz::kIidProgress>> {
 public:
  // The flag belongs to the test and must outlive the object, since the destructor writes through
  // this pointer.
  explicit DestructionProbe(bool* destroyed) : destroyed_(destroyed) {}
  HRESULT STDMETHODCALLTYPE SetTotal(UINT64) noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64*) noexcept override { return S_OK; }

 private:
  // Being private, the destructor keeps tests from deleting the probe directly or placing it on
  // the stack; its life ends through Release.
  ~DestructionProbe() override { *destroyed_ = true; }
  bool* destroyed_;
};

// The count runs as follows: attach takes over the first reference (1), copy_from adds one that
// the inner scope gives back (2, then 1), and copy_to and QueryInterface add one each (3).
// Resetting owner and queried leaves 1, and the last Release returns 0 and destroys the probe.
TEST(ComObject, LivesUntilTheLastReferenceAttachedCopiedOrQueriedIsReleased) {
  bool destroyed = false;
  base::ComPtr<DestructionProbe> owner;
  owner.attach(new DestructionProbe(&destroyed));
  {
    base::ComPtr<DestructionProbe> shared;
    shared.copy_from(owner.get());
  }
  EXPECT_FALSE(destroyed) << "a copy gives back only the reference it added";

  // A raw pointer receives its own reference from copy_to and has no destructor to return it,
  // hence the explicit Release at the end.
  sz::IProgress* handed_out = nullptr;
  owner.copy_to(&handed_out);
  base::ComPtr<IUnknown> queried;
  ASSERT_EQ(owner->QueryInterface(IID_IUnknown, queried.put_void()), S_OK);
  owner.reset();
  EXPECT_FALSE(destroyed);
  queried.reset();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(handed_out->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(ComPtr, TheConstructorSharesAndAttachAdopts) {
  bool destroyed = false;
  auto* object = new DestructionProbe(&destroyed);  // its first reference is ours
  {
    base::ComPtr<DestructionProbe> shared(object);
    base::ComPtr<DestructionProbe> copied = shared;
    base::ComPtr<DestructionProbe> moved = std::move(copied);
    EXPECT_FALSE(copied);
  }
  EXPECT_FALSE(destroyed) << "the constructor took a reference of its own, and gave it back";
  base::ComPtr<DestructionProbe> owner;
  owner.attach(object);
  EXPECT_EQ(owner.detach(), object) << "detach hands the reference back";
  owner.attach(object);
  owner.reset();
  EXPECT_TRUE(destroyed) << "attach took over our first reference";
}

// What one object answers for one interface id: the interface's own address within the
// object, or nothing.
struct Answer {
  const GUID* iid;
  void* expected;
};

template <typename Object>
void ExpectAnswers(Object* object, const std::vector<Answer>& answers) {
  for (const Answer& answer : answers) {
    // Starts from a non-null value, so a refused query passes only if QueryInterface itself writes
    // null to the output.
    void* got = reinterpret_cast<void*>(1);
    const HRESULT hr = object->QueryInterface(*answer.iid, &got);
    EXPECT_EQ(hr, answer.expected ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(got, answer.expected);
    // Gives back the reference that a successful query added. The cast from void* works because
    // the returned address is that of a COM interface, which begins with the IUnknown methods.
    if (got) static_cast<IUnknown*>(got)->Release();
  }
}

TEST(ComObject, EachArchiveClientClassAnswersItsIdsWithTheRightInterface) {
  auto in = base::MakeComObject<data::CInFileStream>();
  auto out = base::MakeComObject<data::COutFileStream>();
  auto open = base::MakeComObject<data::CArchiveOpenCallback>();
  auto extract = base::MakeComObject<data::CArchiveExtractCallback>();
  ASSERT_TRUE(in && out && open && extract);

  // An object with several interface bases holds them at different addresses. Casting to the base
  // before converting to void* gives the address the query must return; converting the object
  // pointer directly could give another one.
  void* in_stream = static_cast<sz::IInStream*>(in.get());
  void* get_size = static_cast<sz::IStreamGetSize*>(in.get());
  ExpectAnswers(in.get(), {{&IID_IUnknown, in_stream},
                           {&sz::kIidInStream, in_stream},
                           {&sz::kIidSequentialInStream, in_stream},
                           {&sz::kIidStreamGetSize, get_size},
                           {&sz::kIidOutStream, nullptr}});

  void* out_stream = static_cast<sz::IOutStream*>(out.get());
  ExpectAnswers(out.get(), {{&IID_IUnknown, out_stream},
                            {&sz::kIidOutStream, out_stream},
                            {&sz::kIidSequentialOutStream, out_stream},
                            {&sz::kIidInStream, nullptr}});

  void* open_callback = static_cast<sz::IArchiveOpenCallback*>(open.get());
  void* open_password = static_cast<sz::ICryptoGetTextPassword*>(open.get());
  ExpectAnswers(open.get(), {{&IID_IUnknown, open_callback},
                             {&sz::kIidArchiveOpenCallback, open_callback},
                             {&sz::kIidCryptoGetTextPassword, open_password},
                             {&sz::kIidArchiveExtractCallback, nullptr}});

  void* extract_callback = static_cast<sz::IArchiveExtractCallback*>(extract.get());
  void* extract_password = static_cast<sz::ICryptoGetTextPassword*>(extract.get());
  // The progress id is answered with the extract callback's address, since that interface extends
  // IProgress. The password interface is a separate base with its own address, and IUnknown
  // resolves to the first interface.
  ExpectAnswers(extract.get(), {{&IID_IUnknown, extract_callback},
                                {&sz::kIidArchiveExtractCallback, extract_callback},
                                {&sz::kIidProgress, extract_callback},
                                {&sz::kIidCryptoGetTextPassword, extract_password},
                                {&sz::kIidArchiveOpenCallback, nullptr}});
}

}  // namespace
