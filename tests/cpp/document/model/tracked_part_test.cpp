#include "document/model/tracked_part.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::document {
namespace tracked_part_test {

using Body = oxml::DocumentBody;

// Reading a part that is not const still hands out const access only: edit() is the
// one way to a mutable value.
static_assert(std::is_same_v<decltype(*std::declval<TrackedPart<Body>&>()), const Body&>);
static_assert(std::is_same_v<decltype(std::declval<TrackedPart<Body>&>().operator->()), const Body*>);
static_assert(std::is_same_v<decltype(std::declval<TrackedPart<Body>&>().get()), const Body&>);
static_assert(std::is_same_v<decltype(std::declval<TrackedPart<Body>&>().edit()), Body&>);

Body body_with(size_t paragraphs) {
  Body body;
  for (size_t i = 0; i < paragraphs; ++i) body.body.items.emplace_back(oxml::CT_P{});
  return body;
}

// Copies share one value; reading never clones; the first edit of a shared value
// clones it so that the other copy keeps what it had, and an edit of a value held
// alone changes it in place.
TEST(TrackedPart, CopiesShareUntilOneEdits) {
  const TrackedPart<Body> original = TrackedPart<Body>::as_read(body_with(1), "<w:document/>");
  TrackedPart<Body> copy = original;
  EXPECT_TRUE(copy.shares_value_with(original));
  EXPECT_EQ(copy->body.items.size(), 1u);
  EXPECT_EQ(&copy.get(), &*original);
  EXPECT_FALSE(copy.touched());

  copy.edit().body.items.emplace_back(oxml::CT_P{});
  EXPECT_FALSE(copy.shares_value_with(original));
  EXPECT_EQ(copy->body.items.size(), 2u);
  EXPECT_EQ(original->body.items.size(), 1u);
  EXPECT_TRUE(copy.touched());
  EXPECT_FALSE(original.touched());

  const Body* held = &copy.get();
  copy.edit().body.items.pop_back();
  EXPECT_EQ(&copy.get(), held);  // not shared any more: no second clone
}

// Equality is the values': shared storage, equal values in separate storage, and the
// touched mark and digests do not count.
TEST(TrackedPart, EqualityComparesValues) {
  const TrackedPart<Body> read = TrackedPart<Body>::as_read(body_with(2), "<w:document/>");
  const TrackedPart<Body> built = body_with(2);
  EXPECT_EQ(read, read);
  EXPECT_EQ(read, built);
  EXPECT_EQ(read, body_with(2));
  EXPECT_NE(read, body_with(3));
  TrackedPart<Body> edited = read;
  edited.edit();
  EXPECT_EQ(edited, read);
}

// What a save can learn from the part: built in memory it is touched with no digests;
// read it is untouched with the stored digest; the first edit or replacement records
// the digest of what the value as read writes, before the change.
TEST(TrackedPart, FirstEditRecordsTheWrittenDigestOfTheValueAsRead) {
  const TrackedPart<Body> built;
  EXPECT_TRUE(built.touched());
  EXPECT_FALSE(built.stored_digest().has_value());
  EXPECT_FALSE(edit_fingerprint(built).has_value());

  const std::string stored = "<w:document>as stored</w:document>";
  const Body value = body_with(1);
  const ContentDigest as_read_written = digest_bytes(*oxml::write_document_part(value));
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "edited");
    TrackedPart<Body> part = TrackedPart<Body>::as_read(value, stored);
    EXPECT_EQ(part.stored_digest(), digest_bytes(stored));
    EXPECT_FALSE(part.written_digest().has_value());
    // The very storage the part holds, equal bytes elsewhere, and bytes of the same
    // length that differ.
    EXPECT_TRUE(keeps_stored_bytes(part, part.stored_bytes()->view()));
    EXPECT_TRUE(keeps_stored_bytes(part, std::string_view(stored)));
    EXPECT_FALSE(keeps_stored_bytes(part, std::string_view("<w:document>as stoRed</w:document>")));
    EXPECT_FALSE(keeps_stored_bytes(part, std::string_view("<other/>")));
    EXPECT_FALSE(keeps_stored_bytes(part, std::nullopt));
    if (replace) {
      part = body_with(4);
    } else {
      part.edit().body.items.clear();
    }
    EXPECT_TRUE(part.touched());
    EXPECT_EQ(part.written_digest(), as_read_written);
    EXPECT_FALSE(keeps_stored_bytes(part, std::string_view(stored)));
    ASSERT_TRUE(edit_fingerprint(part).has_value());
    EXPECT_EQ(*edit_fingerprint(part), (PartFingerprint{digest_bytes(stored), as_read_written}));
  }
}

// Threads that each hold a copy of one value and edit their own never see another's
// change (under the thread sanitizer this also checks the clone is race-free).
TEST(TrackedPart, CopiesEditedOnTwoThreads) {
  const TrackedPart<Body> shared = body_with(3);
  std::vector<TrackedPart<Body>> copies(4, shared);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < copies.size(); ++t) {
    threads.emplace_back([&copies, t] {
      for (size_t i = 0; i < 50; ++i) {
        TrackedPart<Body> mine = copies[t];
        mine.edit().body.items.resize(3 + t);
        copies[t] = mine;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared->body.items.size(), 3u);
  for (size_t t = 0; t < copies.size(); ++t) EXPECT_EQ(copies[t]->body.items.size(), 3 + t) << t;
}

}  // namespace tracked_part_test
}  // namespace tavro::document
