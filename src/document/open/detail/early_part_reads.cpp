// Tested by tests/cpp/document/open/early_part_reads_test.cpp.
//
// Guesses are matched by the stored name alone, exactly: a part under any other name
// costs nothing here and is read by read_parts_early as it always was.
//
// The largest part is claimed first, so that the open waits at the end for a short read
// rather than a long one. The readers keep their working tables per thread and install
// them for the outermost read, so a read on a helper shares nothing with another. A
// long body is read as chunks, each a job among the others, and joined here.
#include "document/open/detail/early_part_reads.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/parallel_jobs.h"
#include "core/recent_memo.h"
#include "core/str_cat.h"
#include "document/open/detail/part_model_memo.h"
#include "document/open/load_document.h"
#include "oxml/common/strict_vocabulary.h"
#include "xml/reader.h"

namespace tavro::document::detail {

namespace {

// Never destroyed, so that a read still running on a helper at exit finds them whole.
PartModelMemo<oxml::CT_Styles>& styles_memo() {
  static auto* const memo = new PartModelMemo<oxml::CT_Styles>();
  return *memo;
}
PartModelMemo<oxml::CT_Numbering>& numbering_memo() {
  static auto* const memo = new PartModelMemo<oxml::CT_Numbering>();
  return *memo;
}
PartModelMemo<oxml::CT_Settings>& settings_memo() {
  static auto* const memo = new PartModelMemo<oxml::CT_Settings>();
  return *memo;
}

}  // namespace

Result<BoxedOptional<oxml::CT_Styles>, xml::OxmlError> read_styles(std::string_view bytes) {
  return styles_memo().read(bytes, oxml::read_styles_part);
}
Result<BoxedOptional<oxml::CT_Numbering>, xml::OxmlError> read_numbering(std::string_view bytes) {
  return numbering_memo().read(bytes, oxml::read_numbering_part);
}
Result<BoxedOptional<oxml::CT_Settings>, xml::OxmlError> read_settings(std::string_view bytes) {
  return settings_memo().read(bytes, oxml::read_settings_part);
}
Result<BoxedOptional<oxml::CT_Styles>, xml::OxmlError> read_shared_styles(const SharedBytes& bytes) {
  return styles_memo().read(bytes, oxml::read_styles_part, &bytes);
}
Result<BoxedOptional<oxml::CT_Numbering>, xml::OxmlError> read_shared_numbering(const SharedBytes& bytes) {
  return numbering_memo().read(bytes, oxml::read_numbering_part, &bytes);
}
Result<BoxedOptional<oxml::CT_Settings>, xml::OxmlError> read_shared_settings(const SharedBytes& bytes) {
  return settings_memo().read(bytes, oxml::read_settings_part, &bytes);
}
void clear_part_model_memos() {
  styles_memo().clear();
  numbering_memo().clear();
  settings_memo().clear();
}

namespace {

// The footnotes parts a producer writes begin alike up to the end of the root's start
// tag, whose declarations are the scan's whole result: the last few are kept with the
// bytes read, and a part that begins with those bytes shares the list.
struct KeptRootTag {
  std::string bytes;  // up to the end of the root's start tag
  SharedNamespaceScope declarations;
};

RecentMemo<KeptRootTag>& kept_root_tags() {
  static auto* const memo = new RecentMemo<KeptRootTag>(4, size_t{256} << 10);
  return *memo;
}

constexpr size_t kKeptRootTagMaxBytes = size_t{32} << 10;

}  // namespace

Result<SharedNamespaceScope, DocumentError> root_start_tag_declarations(std::string_view bytes) {
  RecentMemo<KeptRootTag>& memo = kept_root_tags();
  if (const auto hit = memo.find([bytes](const KeptRootTag& kept) { return bytes.starts_with(kept.bytes); }))
    return hit->declarations;
  xml::Reader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event) return Err(DocumentError::other(str_cat({"invalid XML root: ", event.error().to_string()})));
    if (event->is_eof()) return Err(DocumentError::other("XML part has no root namespace owner"));
    if (event->is_tag()) {
      TAVRO_ASSIGN_OR_RETURN(NamespaceScope declared, namespace_declarations_of_start_tag(event->content));
      SharedNamespaceScope declarations(std::move(declared));
      if (event->end <= kKeptRootTagMaxBytes) {
        auto kept = std::make_shared<const KeptRootTag>(KeptRootTag{std::string(bytes.substr(0, event->end)), declarations});
        size_t held = sizeof(KeptRootTag) + kept->bytes.capacity();
        for (const NamespaceDeclaration& d : declarations) held += sizeof(d) + d.name.capacity() + d.value.capacity();
        const std::string_view key = kept->bytes;
        memo.insert(std::move(kept), held, [key](const KeptRootTag& other) { return other.bytes == key; });
      }
      return declarations;
    }
  }
}

namespace {

enum class Guessed {
  Body,
  Styles,
  Numbering,
  Settings,
  Footnotes,
  Comments,
  Core,
  App,
  Custom,
  // Only looked at for the strict vocabulary: read later, or read as the open reaches them.
  CommentsExtended,
  Theme,
  FontTable,
  None,
};
static_assert(static_cast<size_t>(Guessed::None) == GuessedPartReads::kNames);

Guessed guessed_part(std::string_view stored_name) {
  static constexpr std::pair<std::string_view, Guessed> kNames[] = {
      {"word/document.xml", Guessed::Body},
      {"word/styles.xml", Guessed::Styles},
      {"word/numbering.xml", Guessed::Numbering},
      {"word/settings.xml", Guessed::Settings},
      {"word/footnotes.xml", Guessed::Footnotes},
      {"word/comments.xml", Guessed::Comments},
      {"docProps/core.xml", Guessed::Core},
      {"docProps/app.xml", Guessed::App},
      {"docProps/custom.xml", Guessed::Custom},
      {"word/commentsExtended.xml", Guessed::CommentsExtended},
      {"word/theme/theme1.xml", Guessed::Theme},
      {"word/fontTable.xml", Guessed::FontTable},
  };
  for (const auto& [name, part] : kNames)
    if (name == stored_name) return part;
  return Guessed::None;
}

// What the look at a root costs, against the bytes of a read.
constexpr uint64_t kRootLookWork = 256;
// A part this long under a usual name is not read on a guess: a package may hold such a
// part without relating it, and the open would then never have paid for its model.
constexpr uint64_t kGuessedReadMaximum = uint64_t{8} << 20;

// The names producers give the parts whose ids the inventory gathers (the main part
// aside): the numbering, the notes, the comments, the glossary, headers and footers.
bool is_usual_story_name(std::string_view stored_name) {
  if (stored_name == "word/numbering.xml" || stored_name == "word/footnotes.xml" ||
      stored_name == "word/endnotes.xml" || stored_name == "word/comments.xml" ||
      stored_name == "word/glossary/document.xml")
    return true;
  if (!stored_name.ends_with(".xml")) return false;
  for (const std::string_view prefix : {std::string_view("word/header"), std::string_view("word/footer")})
    if (stored_name.starts_with(prefix) && stored_name.find('/', prefix.size()) == std::string_view::npos)
      return true;
  return false;
}

// What a pass of the inventory costs, against the bytes of a read.
constexpr uint64_t pass_work(uint64_t uncompressed_size) { return uncompressed_size / 2; }

}  // namespace

uint64_t GuessedPartReads::work_for(std::string_view stored_name, uint64_t uncompressed_size) {
  const Guessed part = guessed_part(stored_name);
  uint64_t work = 0;
  // The inventory of a long body is made beside its chunks (read_parts_early), which
  // enters the passes made here of the other parts.
  const bool passed = uncompressed_size <= kGuessedReadMaximum &&
                      (part == Guessed::Body ? uncompressed_size < oxml::kBodyChunkMinimum
                                             : is_usual_story_name(stored_name));
  if (passed) {
    pass_of_name_.emplace(std::string(stored_name), passes.size());
    passes.emplace_back();
    work += part == Guessed::Body ? uncompressed_size / 8 : pass_work(uncompressed_size);
  }
  if (part == Guessed::None) return work;
  if (part > Guessed::Custom || uncompressed_size > kGuessedReadMaximum ||
      (part == Guessed::Body && uncompressed_size >= oxml::kBodyChunkMinimum))
    return work + kRootLookWork;
  return work + uncompressed_size;
}

namespace {

void read_guess(GuessedPartReads& guesses, Guessed part, const SharedBytes& shared) {
  if (part == Guessed::None) return;
  const std::string_view bytes = shared.view();
  auto& roots = guesses.roots;
  auto& main_roots = guesses.main_roots;
  auto& footnotes_root = guesses.footnotes_root;
  auto& reads = guesses.reads;
  const bool strict = oxml::is_strict_vocabulary_part(bytes);
  roots[static_cast<size_t>(part)] = GuessedPartReads::Root{bytes, strict, true};
  if (part == Guessed::Body) {
    main_roots.bytes = bytes;
    main_roots.result = scan_main_part_root_namespaces(bytes);
  } else if (part == Guessed::Footnotes) {
    footnotes_root.bytes = bytes;
    footnotes_root.result = root_start_tag_declarations(bytes);
  }
  if (strict || bytes.size() > kGuessedReadMaximum) return;
  const auto guess = [bytes](auto& slot, auto read) {
    slot.bytes = bytes;
    slot.keep(read(bytes));
  };
  // A read through a memo, which keeps a share of the bytes.
  const auto guess_kept = [&shared](auto& slot, auto read) {
    slot.bytes = shared.view();
    slot.keep(read(shared));
  };
  switch (part) {
    case Guessed::Body:
      // A long body is left to the chunked read.
      if (bytes.size() < oxml::kBodyChunkMinimum) guess(reads.body, oxml::read_document_part);
      return;
    case Guessed::Styles:
      return guess_kept(reads.styles, read_shared_styles);
    case Guessed::Numbering:
      return guess_kept(reads.numbering, read_shared_numbering);
    case Guessed::Settings:
      return guess_kept(reads.settings, read_shared_settings);
    case Guessed::Footnotes:
      return guess(reads.footnotes, oxml::read_notes_part);
    case Guessed::Comments:
      return guess(reads.comments, oxml::read_comments_part);
    case Guessed::Core:
      return guess(reads.core_properties, oxml::read_core_properties_part);
    case Guessed::App:
      return guess(reads.app_properties, oxml::read_app_properties_part);
    case Guessed::Custom:
      return guess(reads.custom_properties, oxml::read_custom_properties_part);
    case Guessed::CommentsExtended:
    case Guessed::Theme:
    case Guessed::FontTable:
    case Guessed::None:
      return;
  }
}

}  // namespace

void GuessedPartReads::inflated(std::string_view stored_name, const SharedBytes& shared) {
  const Guessed part = guessed_part(stored_name);
  read_guess(*this, part, shared);
  const std::string_view bytes = shared.view();
  // After the part's own read, which the open waits for as much. One that throws is
  // left unmade, and the inventory makes its own.
  if (const auto slot = pass_of_name_.find(stored_name); slot != pass_of_name_.end()) {
    // A numbering part its read accepted has its pass found by its model's records, or
    // cut without the reader.
    const EarlyPartRead<BoxedOptional<oxml::CT_Numbering>>& numbering = reads.numbering;
    const oxml::CT_Numbering* read_as_numbering = nullptr;
    if (part == Guessed::Numbering && numbering.result && numbering.result->ok() &&
        numbering.bytes.data() == bytes.data() && numbering.bytes.size() == bytes.size()) {
      // Read through the box's const side: the other one would make the shared model its own.
      const BoxedOptional<oxml::CT_Numbering>& model = **numbering.result;
      if (model) read_as_numbering = &*model;
    }
    passes[slot->second] = part == Guessed::Body
                               ? search_or_pass_over_main_part(bytes)
                               : pass_over_story_part_ahead(bytes, part == Guessed::Numbering, read_as_numbering, &shared);
  }
}

void GuessedPartReads::package_ready(const opc::Package& package) {
  start_story_identifier_inventory(package, inventory_start.emplace());
  start_first_part = package.parts.empty() ? nullptr : package.parts.begin()->second.view().data();
  start_parts = package.parts.size();
}

namespace {

// The helpers read a long body's chunks with glibc's malloc, each into an arena of its
// own, and the working memory of those reads (the readers' tables, the chunks' lists
// as they doubled) is freed back into the arenas, where it stays resident: a
// megabyte or more with a dozen helpers, held for as long as the document is open and
// under whatever the save takes next. Giving those pages back costs one walk of the
// arenas' free lists per long body.
void give_back_free_helper_pages() noexcept {
#if defined(__GLIBC__)
  (void)malloc_trim(0);
#endif
}

}  // namespace

void read_parts_early(EarlyPartReads& reads, unsigned max_threads) {
  struct Job {
    size_t size;
    std::function<void()> run;
  };
  const size_t cpus = max_threads == 0 ? usable_cpus() : max_threads;
  // The chunks of a long body are found before any read starts, so the helpers that
  // are to read them count its markup first.
  std::optional<oxml::DocumentPartRead> body;
  if (!reads.body.result && reads.body.bytes.size() >= oxml::kBodyChunkMinimum)
    body.emplace(reads.body.bytes, oxml::body_chunk_bytes(reads.body.bytes.size()),
                 static_cast<unsigned>(std::min<size_t>(cpus, 1 + reads.body.bytes.size() / kEarlyReadShare)));
  // A part read before (by a guess) is not read again.
  const auto pending = [](const auto& read) { return read.result ? size_t{0} : read.bytes.size(); };
  std::array<Job, 9> all = {{
      {pending(reads.body),
       [&] { reads.body.keep(body ? body->finish() : oxml::read_document_part(reads.body.bytes)); }},
      {pending(reads.styles), [&] { reads.styles.keep(read_styles(reads.styles.bytes)); }},
      {pending(reads.numbering),
       [&] { reads.numbering.keep(read_numbering(reads.numbering.bytes)); }},
      {pending(reads.settings), [&] { reads.settings.keep(read_settings(reads.settings.bytes)); }},
      {pending(reads.footnotes), [&] { reads.footnotes.keep(oxml::read_notes_part(reads.footnotes.bytes)); }},
      {pending(reads.comments), [&] { reads.comments.keep(oxml::read_comments_part(reads.comments.bytes)); }},
      {pending(reads.core_properties),
       [&] { reads.core_properties.keep(oxml::read_core_properties_part(reads.core_properties.bytes)); }},
      {pending(reads.app_properties),
       [&] { reads.app_properties.keep(oxml::read_app_properties_part(reads.app_properties.bytes)); }},
      {pending(reads.custom_properties),
       [&] { reads.custom_properties.keep(oxml::read_custom_properties_part(reads.custom_properties.bytes)); }},
  }};
  const size_t chunks = body ? body->chunk_count() : 0;
  std::vector<Job> chunk_jobs;
  chunk_jobs.reserve(chunks);
  for (size_t i = 0; i < chunks; ++i) chunk_jobs.push_back({body->chunk_size(i), [&body, i] { body->read_chunk(i); }});
  std::vector<Job*> jobs;
  jobs.reserve(all.size() + chunks);
  size_t total = 0;
  for (Job& job : all) {
    if (job.size == 0 || (chunks > 0 && &job == &all[0])) continue;
    jobs.push_back(&job);
    total += job.size;
  }
  for (Job& job : chunk_jobs) {
    jobs.push_back(&job);
    total += job.size;
  }
  if (jobs.size() < 2 || total < kEarlyReadMinimum) return;
  // The inventory tokenizes the story parts again (numbering, notes, comments, headers
  // and footers) and, with the hint, searches the main part for names, which costs
  // about an eighth of reading it; so much of those parts stands in for its size, and a
  // long body's inventory starts beside the first chunks instead of after the last. It
  // does not count towards the threads: it takes a share of what the reads leave idle.
  Job inventory{reads.inventory.main_part_read_as_document.size() / 8 + reads.numbering.bytes.size() +
                    reads.footnotes.bytes.size() + reads.comments.bytes.size(),
                [&] {
                  reads.inventory.result =
                      reads.inventory.make(&reads.inventory.scan, reads.inventory.main_part_read_as_document);
                }};
  if (reads.inventory.package != nullptr && !reads.inventory.result) jobs.push_back(&inventory);
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job* a, const Job* b) { return a->size > b->size; });
  // A read that throws (out of memory) is left to the open, which reads the part again
  // on its own thread where the failure meets the caller as it would have; a chunk that
  // throws is read again by the join. An inventory that throws is made again likewise
  // (its result stays unset).
  const auto threads = static_cast<unsigned>(std::min<size_t>(cpus, 1 + total / kEarlyReadShare));
  run_parallel_jobs(jobs.size(), threads, [&](size_t i) {
    try {
      jobs[i]->run();
    } catch (...) {
    }
  });
  if (chunks > 0) {
    try {
      reads.body.keep(body->finish());
    } catch (...) {
    }
    body.reset();
    give_back_free_helper_pages();
  }
}

}  // namespace tavro::document::detail
