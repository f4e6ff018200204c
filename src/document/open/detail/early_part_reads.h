// EarlyPartReads: the larger part reads of an open, made several at once on the pool's
// threads before the open goes through the parts in its fixed order.
// Tested by tests/cpp/document/open/early_part_reads_test.cpp.
//
// Each read is a function of the part's bytes alone, so a result taken from here is the
// one the open would have made itself, and the open still meets each failure where its
// order puts it: a read it never reaches (after an earlier failure) is work lost,
// nothing more. A body of oxml::kBodyChunkMinimum bytes or more is read in chunks, each
// a job of its own, and joined when all jobs are done. The identifier inventory, a
// function of the package alone, is made beside them when they go ahead. Memory: the
// results wait here until taken, as long as the open.
//
//   EarlyPartReads reads;
//   reads.styles.bytes = styles_bytes;  // empty: not read early
//   read_parts_early(reads);
//   auto styles = reads.styles.take(styles_bytes, read_styles);
#ifndef TAVRO_DOCUMENT_OPEN_DETAIL_EARLY_PART_READS_H_
#define TAVRO_DOCUMENT_OPEN_DETAIL_EARLY_PART_READS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/boxed_optional.h"
#include "core/result.h"
#include "document/document_error.h"
#include "document/ids/identifier_inventory.h"
#include "document/merge/namespace_scope.h"
#include "document/scan/root_namespaces.h"
#include "opc/package.h"
#include "opc/package_reader.h"
#include "oxml/body/document_part.h"
#include "oxml/comments/comments_part.h"
#include "oxml/docprops/app_properties.h"
#include "oxml/docprops/core_properties.h"
#include "oxml/docprops/custom_properties.h"
#include "oxml/notes/notes_part.h"
#include "oxml/numbering/numbering.h"
#include "oxml/settings/settings.h"
#include "oxml/styles/styles.h"
#include "xml/oxml_error.h"

namespace tavro::document::detail {

// Below this many bytes in all the parts together, they are read on the caller's
// thread as the open reaches them: handing them to helpers would cost more.
inline constexpr size_t kEarlyReadMinimum = size_t{16} << 10;
// Each thread beyond the caller's is asked for only when it gets about this many bytes
// to read: a helper woken for less costs more than it takes off the caller.
inline constexpr size_t kEarlyReadShare = size_t{32} << 10;

template <class Model>
struct EarlyPartRead {
  std::string_view bytes;  // the part's bytes; empty: none
  // Made by read_parts_early or a guess (see keep). Held on the heap rather than in a
  // std::optional, which the compiler zeroes whole when it is made empty (11 KB for the
  // styles, 18 KB for an open's reads, made twice per open), and which hands a model
  // from a guess to the open by moving all of it rather than a pointer.
  std::unique_ptr<Result<Model, xml::OxmlError>> result;

  void keep(Result<Model, xml::OxmlError> made) {
    result = std::make_unique<Result<Model, xml::OxmlError>>(std::move(made));
  }

  // The read of `part`: the early result when it was made from these very bytes (it is
  // then handed over once), else `read(part)` now.
  template <class Read>
  Result<Model, xml::OxmlError> take(std::string_view part, Read read) {
    if (result && part.data() == bytes.data() && part.size() == bytes.size()) {
      Result<Model, xml::OxmlError> r = std::move(*result);
      result.reset();
      return r;
    }
    return read(part);
  }

  // Takes the result a guess made when it was made from the bytes set here.
  void adopt(EarlyPartRead& guess) {
    if (guess.result && !bytes.empty() && guess.bytes.data() == bytes.data() && guess.bytes.size() == bytes.size()) {
      result = std::move(guess.result);
    }
    guess.result.reset();
  }
};

// The open asks for the inventory last, with the main part's bytes as the hint only
// when the body read them without error; any other outcome of the body read fails the
// open before it asks. So the hint set here before the body is read is the one the
// open asks with whenever it gets that far (and the inventory's result does not
// depend on the hint, only its cost).
struct EarlyInventory {
  const opc::Package* package = nullptr;  // null: not made early
  std::string_view main_part_read_as_document;
  std::optional<Result<IdentifierInventory, DocumentError>> result;  // made by read_parts_early
  MainPartScan scan;
  std::span<const StoryPartPass> passes;  // made ahead, for whoever makes the inventory
  // Of `package`, made ahead and held by its maker (GuessedPartReads, which outlives the
  // open), taken from there where it stands; used once. Null: none.
  StoryIdentifierStart* start = nullptr;

  // The inventory of `package`, from `start` when it was made.
  Result<IdentifierInventory, DocumentError> make(MainPartScan* main_scan, std::string_view hint) {
    if (start == nullptr) return build_story_identifier_inventory(*package, main_scan, hint, passes);
    StoryIdentifierStart& made = *start;
    start = nullptr;
    return finish_story_identifier_inventory(std::move(made), *package, main_scan, hint, passes);
  }

  // The inventory of `of`: the early one when it was made for this very package and
  // hint (handed over once), else made now.
  Result<IdentifierInventory, DocumentError> take(const opc::Package& of, MainPartScan* main_scan,
                                                  std::string_view hint) {
    if (result && package == &of && hint.data() == main_part_read_as_document.data() &&
        hint.size() == main_part_read_as_document.size()) {
      Result<IdentifierInventory, DocumentError> r = std::move(*result);
      result.reset();
      if (main_scan != nullptr) *main_scan = scan;
      return r;
    }
    if (package == &of) return make(main_scan, hint);
    return build_story_identifier_inventory(of, main_scan, hint, passes);
  }
};

struct EarlyPartReads {
  EarlyPartRead<oxml::DocumentBody> body;
  // Boxed as their memos hand them out (below), and as the document keeps them.
  EarlyPartRead<BoxedOptional<oxml::CT_Styles>> styles;
  EarlyPartRead<BoxedOptional<oxml::CT_Numbering>> numbering;
  EarlyPartRead<BoxedOptional<oxml::CT_Settings>> settings;
  EarlyPartRead<oxml::NotesPart> footnotes;
  EarlyPartRead<oxml::CommentsPartModel> comments;
  EarlyPartRead<oxml::CoreProperties> core_properties;
  EarlyPartRead<oxml::AppProperties> app_properties;
  EarlyPartRead<oxml::CustomProperties> custom_properties;
  EarlyInventory inventory;
};

// The readers of the styles, numbering and settings parts, each through a process-wide
// PartModelMemo of its kind (detail/part_model_memo.h): the model a read makes, in a
// box that documents whose parts repeat those bytes share until one of them changes
// it. Bytes given as SharedBytes are kept there by a share instead of a copy.
Result<BoxedOptional<oxml::CT_Styles>, xml::OxmlError> read_styles(std::string_view bytes);
Result<BoxedOptional<oxml::CT_Numbering>, xml::OxmlError> read_numbering(std::string_view bytes);
Result<BoxedOptional<oxml::CT_Settings>, xml::OxmlError> read_settings(std::string_view bytes);
Result<BoxedOptional<oxml::CT_Styles>, xml::OxmlError> read_shared_styles(const SharedBytes& bytes);
Result<BoxedOptional<oxml::CT_Numbering>, xml::OxmlError> read_shared_numbering(const SharedBytes& bytes);
Result<BoxedOptional<oxml::CT_Settings>, xml::OxmlError> read_shared_settings(const SharedBytes& bytes);
// Forgets what those memos hold (for the tests).
void clear_part_model_memos();

// A result made of a part's bytes beside the reads, handed over once to the open when
// it asks for the same bytes (by address and size), else made then.
template <class T, class E>
struct BytesKeyedResult {
  std::string_view bytes;
  std::optional<Result<T, E>> result;

  template <class Make>
  Result<T, E> take(std::string_view of, Make make) {
    if (result && of.data() == bytes.data() && of.size() == bytes.size()) {
      Result<T, E> r = std::move(*result);
      result.reset();
      return r;
    }
    return make(of);
  }
};

// The declarations of the first element's start tag of a part, shared with the last
// few parts met that begin alike byte for byte up to the end of that tag.
Result<SharedNamespaceScope, DocumentError> root_start_tag_declarations(std::string_view bytes);

// The reads of the parts that usually carry the models, by the names producers give
// them (word/styles.xml and so on), made while the package is read: each as soon as
// its entry is inflated, on the thread that inflated it (opc::InflatedEntryHook). A
// guess is only a guess: the open resolves the parts through their relationships as
// ever and adopts a result (EarlyPartRead::adopt) only when it was made from the very
// bytes it resolved to, so a part under another name, in the strict vocabulary, or of
// a package that fails is read as before, and this read is work lost. A body too long
// to read on one thread is left to the chunked read of read_parts_early.
// The other questions the open asks of a part's bytes alone are answered here too: the
// strict-vocabulary look at its root, the root declarations of the main part and the
// footnotes, and the identifier inventory's passes over the parts under the usual
// names of story parts (`passes`; for a main part not too long to read here, its search
// for names first), which the inventory then enters in its own order after the half of
// it made of the package alone, once the package is made (`inventory_start`). A part in the
// strict vocabulary is not read.
class GuessedPartReads final : public opc::InflatedEntryHook {
 public:
  uint64_t work_for(std::string_view stored_name, uint64_t uncompressed_size) override;
  void inflated(std::string_view stored_name, const SharedBytes& bytes) override;
  void package_ready(const opc::Package& package) override;

  struct Root {
    std::string_view bytes;
    bool strict = false;
    bool seen = false;  // the look was made
  };
  static constexpr size_t kNames = 12;

  EarlyPartReads reads;
  std::array<Root, kNames> roots;  // one per usual name
  BytesKeyedResult<MainPartRootNamespaces, MergeError> main_roots;
  BytesKeyedResult<SharedNamespaceScope, DocumentError> footnotes_root;
  std::vector<StoryPartPass> passes;  // one per story name; empty bytes: not made
  // The half of the inventory that needs no part's bytes, made as soon as the package is
  // (beside the passes still running), of the package whose parts map held
  // `start_parts` entries, the first at `start_first_part`.
  std::optional<StoryIdentifierStart> inventory_start;
  const char* start_first_part = nullptr;
  size_t start_parts = 0;

 private:
  std::map<std::string, size_t, std::less<>> pass_of_name_;  // stored name -> its pass; set before any read
};

// Reads every part whose bytes are set and that has no result yet, on several threads,
// when there are at least two and they hold kEarlyReadMinimum bytes or more, and then
// also makes the inventory when its package is set and it has none; otherwise reads and
// makes none. `max_threads` caps the threads (0: the CPUs the process may use); the
// results never depend on it.
void read_parts_early(EarlyPartReads& reads, unsigned max_threads = 0);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_OPEN_DETAIL_EARLY_PART_READS_H_
