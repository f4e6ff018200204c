#include "document/model/word_document.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavro::document {
namespace word_document_test {

// Documents are cloned whole for saving and edits; a layout belongs to the content it
// was computed from, so a clone starts without one and the original keeps its own.
TEST(WordDocument, CloneCarriesEverythingButTheLayouts) {
  WordDocument doc;
  doc.main_part_name = "/word/document.xml";
  doc.footnotes_modified = true;
  doc.identifier_inventory.bookmark_ids.insert(3);
  doc.layout_cache.set(std::make_shared<int>(1));
  doc.output_layout_cache.set(std::make_shared<int>(2));
  doc.output_engine.put(std::make_shared<int>(3));

  WordDocument clone = doc;
  EXPECT_EQ(clone, doc);
  EXPECT_TRUE(clone.footnotes_modified);
  EXPECT_EQ(clone.identifier_inventory.bookmark_ids.count(3), 1u);
  EXPECT_TRUE(clone.layout_cache.empty());
  EXPECT_TRUE(clone.output_layout_cache.empty());
  EXPECT_TRUE(clone.output_engine.empty());
  EXPECT_FALSE(doc.layout_cache.empty());
  EXPECT_FALSE(doc.output_engine.empty());

  clone.layout_cache.set(std::make_shared<int>(4));
  doc = clone;  // installing a copy drops the layout the target had
  EXPECT_TRUE(doc.layout_cache.empty());
}

TEST(WordDocument, FootnotesEditableUnlessUnreadable) {
  WordDocument doc;
  EXPECT_TRUE(check_footnotes_editable(doc));
  doc.footnotes_part_name = "/word/footnotes.xml";
  doc.footnotes_read_error = "XML error: x";
  auto edit = check_footnotes_editable(doc);
  ASSERT_FALSE(edit);
  EXPECT_EQ(error_text(edit.error()),
            "footnotes part /word/footnotes.xml could not be read, so its notes cannot be edited: XML error: x");
}

}  // namespace word_document_test
}  // namespace tavro::document
