// PartModelMemo: the models of the last few parts of one kind that the open read
// without error, by their bytes, so that a part equal byte for byte to one of them (the
// styles of documents made from one template, opened one after another) is copied from
// it instead of read again.
// Tested by tests/cpp/document/open/part_model_memo_test.cpp.
//
// A part reader is a function of the part's bytes alone, so the copy is the model the
// read would make; a failed read is not kept, and is met again by reading. Only parts up
// to kMaxBytes are kept, at most kEntries of a kind, for the whole process: its memory
// stays bounded (the bytes and models of a few small parts), whatever the documents.
// One RecentMemo per kind (core/recent_memo.h), which says how threads and forks share
// it; models are copied outside its lock from a shared one. The model kept shares its
// boxed property sets with the documents copied from it; their counts are atomic and a
// change unshares (core/boxed_optional.h).
//
//   static detail::PartModelMemo<oxml::CT_Styles> memo;
//   auto styles = memo.read(bytes, oxml::read_styles_part);
#ifndef TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_
#define TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

  // The model of `bytes`: a copy of the one kept for equal bytes, else `read(bytes)`.
  // A part met for the first time keeps only its bytes; the model is kept when equal
  // bytes come again, so a part that never repeats costs a copy of its bytes, not one
  // of its model, and not even that when `held` shares them (it is then what is kept).
  // Parts met and parts kept share the kEntries places, the least recently met
  // replaced.
  template <class Read>
  Result<Model, xml::OxmlError> read(std::string_view bytes, Read read_part, const SharedBytes* held = nullptr) {
    if (bytes.empty() || bytes.size() > kMaxBytes) return read_part(bytes);
    const auto same = [bytes](const Entry& e) { return e.bytes == bytes; };
    const auto kept_bytes = [&] { return held != nullptr ? *held : SharedBytes(bytes); };
    const std::shared_ptr<const Entry> seen = memo_.find(same);
    if (seen != nullptr && seen->model != nullptr) return Model(*seen->model);
    if (seen == nullptr) memo_.insert(std::make_shared<const Entry>(Entry{kept_bytes(), nullptr}), 0, same);
    Result<Model, xml::OxmlError> model = read_part(bytes);
    if (model && seen != nullptr)
      memo_.replace(same, std::make_shared<const Entry>(Entry{kept_bytes(), std::make_shared<const Model>(*model)}), 0);
    return model;
  }

  // Forgets every entry (for the tests).
  void clear() { memo_.clear(); }

 private:
  struct Entry {
    SharedBytes bytes;  // a share of a package's part, or a copy
    std::shared_ptr<const Model> model;  // null until the bytes came twice
  };

  // Only the number of entries bounds the memo: each is a part of at most kMaxBytes.
  RecentMemo<Entry> memo_{kEntries, SIZE_MAX};
};

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_
