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
// One lock per kind, held to look up or replace an entry; models are copied outside it
// from a shared one. A read that finds the lock taken does without the memo rather
// than wait: the reads of other threads never hold it up, and the child of a fork()
// made while another thread held it reads every part itself instead of hanging. The
// model kept shares its boxed property sets with the documents copied from it; their
// counts are atomic and a change unshares (core/boxed_optional.h).
//
//   static detail::PartModelMemo<oxml::CT_Styles> memo;
//   auto styles = memo.read(bytes, oxml::read_styles_part);
#ifndef TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_
#define TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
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
  // of its model.
  template <class Read>
  Result<Model, xml::OxmlError> read(std::string_view bytes, Read read_part) {
    if (bytes.empty() || bytes.size() > kMaxBytes) return read_part(bytes);
    const Sighting seen = sight(bytes);
    if (seen.model != nullptr) return Model(*seen.model);
    Result<Model, xml::OxmlError> model = read_part(bytes);
    if (model && seen.again) keep(bytes, std::make_shared<const Model>(*model));
    return model;
  }

  // Forgets every entry (for the tests).
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_ = {};
  }

 private:
  struct Entry {
    std::string bytes;
    std::shared_ptr<const Model> model;  // null until the bytes came twice
  };
  struct Sighting {
    std::shared_ptr<const Model> model;  // the kept model, if any
    bool again = false;                  // the bytes were met before
  };

  // Finds the entry of `bytes` and makes it the most recent (so that the least recently
  // met is the one replaced), or makes one for them.
  Sighting sight(std::string_view bytes) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return {};
    size_t at = kEntries - 1;
    bool found = false;
    for (size_t i = 0; i < kEntries; ++i) {
      if (entries_[i].bytes.size() == bytes.size() && !entries_[i].bytes.empty() && entries_[i].bytes == bytes) {
        at = i;
        found = true;
        break;
      }
    }
    Entry entry = std::move(entries_[at]);
    for (size_t j = at; j > 0; --j) entries_[j] = std::move(entries_[j - 1]);
    if (!found) entry = Entry{std::string(bytes), nullptr};
    Sighting seen{entry.model, found};
    entries_[0] = std::move(entry);
    return seen;
  }

  void keep(std::string_view bytes, std::shared_ptr<const Model> model) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (Entry& e : entries_)
      if (e.bytes == bytes) {
        e.model = std::move(model);
        return;
      }
  }

  std::mutex mutex_;
  std::array<Entry, kEntries> entries_;
};

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_OPEN_DETAIL_PART_MODEL_MEMO_H_
