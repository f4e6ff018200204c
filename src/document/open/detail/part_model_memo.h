// PartModelMemo: the models of the last few parts of one kind that the open read
// without error, by their bytes, so that a part equal byte for byte to one of them (the
// styles of documents made from one template, opened one after another) shares its
// model instead of reading it again.
// Tested by tests/cpp/document/open/part_model_memo_test.cpp.
//
// A part reader is a function of the part's bytes alone, so the model kept is the model
// the read would make; a failed read is not kept, and is met again by reading. Only parts
// up to kMaxBytes are kept, at most kEntries of a kind, for the whole process: its memory
// stays bounded (the bytes and models of a few small parts), whatever the documents.
// One RecentMemo per kind (core/recent_memo.h), which says how threads and forks share
// it. A model is handed out in a copy-on-write box (core/boxed_optional.h) that the
// memo and every document given it share: a hit costs a count, not a copy of the model
// (each of its lists and strings, freed again when the document goes), and the first
// change a document makes gives it a copy of its own, so that no change ever shows in
// the memo or in another document. The count is atomic.
//
//   static detail::PartModelMemo<oxml::CT_Styles> memo;
//   auto styles = memo.read(bytes, oxml::read_styles_part);  // a box, never empty
#ifndef TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_
#define TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/boxed_optional.h"
#include "core/recent_memo.h"
#include "core/result.h"
#include "core/shared_bytes.h"
#include "xml/oxml_error.h"

namespace tavro::document::detail {

template <class Model>
class PartModelMemo {
 public:
  static constexpr size_t kEntries = 4;
  static constexpr size_t kMaxBytes = size_t{256} << 10;

  // The model of `bytes`, boxed: a share of the one kept for equal bytes, else the
  // model `read(bytes)` makes. A part met for the first time keeps only its bytes; the
  // model is kept when equal bytes come again, so a part that never repeats costs a copy
  // of its bytes and nothing of its model, and not even that when `held` shares them (it
  // is then what is kept). Parts met and parts kept share the kEntries places, the least
  // recently met replaced.
  template <class Read>
  Result<BoxedOptional<Model>, xml::OxmlError> read(std::string_view bytes, Read read_part,
                                                    const SharedBytes* held = nullptr) {
    if (bytes.empty() || bytes.size() > kMaxBytes) return boxed(read_part(bytes));
    const auto same = [bytes](const Entry& e) { return e.bytes == bytes; };
    const auto kept_bytes = [&] { return held != nullptr ? *held : SharedBytes(bytes); };
    const std::shared_ptr<const Entry> seen = memo_.find(same);
    if (seen != nullptr && seen->model.has_value()) return seen->model;
    if (seen == nullptr) memo_.insert(std::make_shared<const Entry>(Entry{kept_bytes(), {}}), 0, same);
    Result<BoxedOptional<Model>, xml::OxmlError> model = boxed(read_part(bytes));
    if (model && seen != nullptr) memo_.replace(same, std::make_shared<const Entry>(Entry{kept_bytes(), *model}), 0);
    return model;
  }

  // Forgets every entry (for the tests).
  void clear() { memo_.clear(); }

 private:
  struct Entry {
    SharedBytes bytes;  // a share of a package's part, or a copy
    BoxedOptional<Model> model;  // empty until the bytes came twice; never changed here
  };

  // The read's model moved into a box of its own (the box's one allocation), or its error.
  static Result<BoxedOptional<Model>, xml::OxmlError> boxed(Result<Model, xml::OxmlError> read) {
    if (!read) return Err(std::move(read).error());
    return BoxedOptional<Model>(std::move(*read));
  }

  // Only the number of entries bounds the memo: each is a part of at most kMaxBytes.
  RecentMemo<Entry> memo_{kEntries, SIZE_MAX};
};

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_
