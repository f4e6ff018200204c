// Applies a sequence of comment operations to a Word document and saves the result.
// The input is one byte n, n bytes of operations, then the package. Each operation
// either succeeds or fails with a text and leaves the document exactly as it was; every
// few operations, and at the end, the document is saved, and a saved document must
// reopen with as many comments as it had.
//
// An operation is an opcode byte and its operands: add (four range bytes and a text
// choice), reply, resolve (with a flag) and remove (each naming a comment by its place
// in the listing, one place past the end naming no comment), and save.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/comments/comment_operations.h"
#include "document/document_error.h"
#include "document/open/load_document.h"
#include "document/save/serialize_document.h"
#include "fuzz_checks.h"
#include "opc/package_reader.h"
#include "opc/zip_source.h"

namespace comment_operations_fuzzer {

using namespace tavro;
using fuzzing::check;

constexpr uint64_t kFuzzTotalLimit = uint64_t{64} << 20;
// Texts a comment may get: plain, with spaces and a line feed, empty, and one the part
// cannot hold (the edit must fail and change nothing).
constexpr std::string_view kTexts[] = {"note", "  two\nlines ", "", "bad \x01 text"};

class Operations {
 public:
  explicit Operations(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  uint8_t next() { return done() ? 0 : static_cast<uint8_t>(bytes_[at_++]); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// The id of the comment at `place` in the listing; one past the end names none.
int32_t comment_at(const document::WordDocument& doc, uint8_t place) {
  const std::vector<document::CommentView> comments = document::list_comments(doc);
  const size_t index = place % (comments.size() + 1);
  return index < comments.size() ? comments[index].id : INT32_MAX;
}

// A failed edit is an error with a text and no change.
template <class T>
void check_result(const document::WordDocument& doc, const document::WordDocument& before,
                  const Result<T, document::DocumentError>& result) {
  if (!result) {
    check(!document::error_text(result.error()).empty());
    check(doc == before);
  }
}

// Saves and reopens; the reopened document replaces the one edited, so later
// operations work on what a reader of the file would see.
void save_and_reopen(document::WordDocument& doc) {
  auto saved = document::serialize_document_to_bytes(doc);
  if (!saved) {
    check(!document::error_text(saved.error()).empty());
    return;
  }
  auto reread = opc::read_package_from_bytes(*saved);
  check(reread.ok());
  auto reopened = document::load_document_from_package(std::move(*reread));
  check(reopened.ok());
  check(document::list_comments(*reopened).size() == document::list_comments(doc).size());
  doc = std::move(*reopened);
}

void apply(document::WordDocument& doc, Operations& ops) {
  const document::WordDocument before = doc;
  switch (ops.next() % 5) {
    case 0: {
      const document::CommentRange range{{ops.next(), ops.next()}, {ops.next(), ops.next()}};
      const std::string_view text = kTexts[ops.next() % std::size(kTexts)];
      check_result(doc, before, document::add_comment(doc, range, "fuzz", std::string(text), std::nullopt));
      break;
    }
    case 1: {
      const int32_t id = comment_at(doc, ops.next());
      const std::string_view text = kTexts[ops.next() % std::size(kTexts)];
      check_result(doc, before, document::reply_to_comment(doc, id, "fuzz", std::string(text)));
      break;
    }
    case 2: {
      const int32_t id = comment_at(doc, ops.next());
      auto found = document::resolve_comment(doc, id, (ops.next() & 1) != 0);
      check_result(doc, before, found);
      if (found && !*found) check(doc == before);
      break;
    }
    case 3: {
      auto found = document::remove_comment(doc, comment_at(doc, ops.next()));
      check_result(doc, before, found);
      if (found && !*found) check(doc == before);
      break;
    }
    default:
      save_and_reopen(doc);
      break;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > fuzzing::kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t n = std::min<size_t>(static_cast<uint8_t>(input[0]), input.size() - 1);
  Operations ops(input.substr(1, n));
  opc::MemoryZipSource source(input.substr(1 + n));
  auto package = opc::read_package_from_source(source, kFuzzTotalLimit);
  if (!package) return 0;
  auto document = document::load_document_from_package(std::move(*package));
  if (!document) return 0;
  while (!ops.done()) apply(*document, ops);
  save_and_reopen(*document);
  return 0;
}

}  // namespace comment_operations_fuzzer
