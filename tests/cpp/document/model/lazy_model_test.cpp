#include "document/model/lazy_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavro::document {
namespace lazy_model_test {

std::atomic<int> reads{0};

// "n:<digits>" reads as the number; anything else does not read.
std::optional<int> read_number(std::string_view bytes) {
  ++reads;
  if (bytes.substr(0, 2) != "n:" || bytes.size() == 2) return std::nullopt;
  int v = 0;
  for (char c : bytes.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Nothing is read until asked; the first question reads once, for every copy; an
// unreadable part is absent; the bytes are the model's own copy.
TEST(LazyModel, ReadsOnceWhenFirstAskedForAndSharesTheReadWithCopies) {
  reads = 0;
  std::string bytes = "n:42";
  const LazyModel<int> model = LazyModel<int>::deferred(bytes, read_number);
  bytes = "n:7";  // the source may change after the open
  const LazyModel<int> copy = model;
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(model.is_deferred());
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, 42);
  EXPECT_EQ(*model, 42);
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(model.is_deferred());

  const LazyModel<int> broken = LazyModel<int>::deferred("n:4x", read_number);
  EXPECT_FALSE(broken.has_value());
  EXPECT_EQ(broken.get(), nullptr);
  EXPECT_EQ(broken, LazyModel<int>());
  EXPECT_NE(broken, model);
}

// Mutable access makes the value this object's own: a copy keeps what it had, and
// assigning drops what was deferred.
TEST(LazyModel, MutableAccessIsTheObjectsOwn) {
  LazyModel<int> model = LazyModel<int>::deferred("n:5", read_number);
  const LazyModel<int> copy = model;
  *model = 6;
  EXPECT_EQ(*model, 6);
  EXPECT_EQ(*copy, 5);
  EXPECT_NE(model, copy);

  LazyModel<int> alone = LazyModel<int>::deferred("n:8", read_number);
  *alone.operator->() += 1;
  EXPECT_EQ(*alone, 9);

  LazyModel<int> replaced = LazyModel<int>::deferred("n:1", read_number);
  replaced = 3;
  EXPECT_FALSE(replaced.is_deferred());
  EXPECT_EQ(*replaced, 3);
  replaced = std::nullopt;
  EXPECT_FALSE(replaced);
  EXPECT_EQ(LazyModel<int>(std::optional<int>(2)), LazyModel<int>(2));
}

// Copies on several threads may ask at once: the part is read once.
TEST(LazyModel, ThreadsAskingAtOnceReadOnce) {
  reads = 0;
  const LazyModel<int> model = LazyModel<int>::deferred("n:11", read_number);
  std::vector<std::thread> threads;
  std::atomic<int> sum{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([copy = model, &sum] { sum += *copy; });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(sum, 44);
  EXPECT_EQ(reads, 1);
}

}  // namespace lazy_model_test
}  // namespace tavro::document
