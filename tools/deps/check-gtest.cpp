// Proves the cross-built GoogleTest/GoogleMock libraries link and run: one plain test,
// one mock expectation and one test using std::thread. Linked with gmock_main.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class Counter {
public:
  virtual ~Counter() = default;
  virtual int next(int step) = 0;
};

class MockCounter : public Counter {
public:
  MOCK_METHOD(int, next, (int step), (override));
};

TEST(DepsCheck, Arithmetic) { EXPECT_EQ(4, 2 + 2); }

TEST(DepsCheck, MockIsCalled) {
  MockCounter counter;
  EXPECT_CALL(counter, next(3)).WillOnce(::testing::Return(7));
  EXPECT_EQ(7, counter.next(3));
}

TEST(DepsCheck, ThreadsRun) {
  std::atomic<int> hits{0};
  std::thread worker([&hits] { ++hits; });
  worker.join();
  EXPECT_EQ(1, hits.load());
}

}  // namespace
