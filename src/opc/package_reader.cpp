// Tested by tests/cpp/opc/package_reader_test.cpp.
#include "opc/package_reader.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ascii.h"
#include "core/parallel_jobs.h"
#include "opc/content_types_xml.h"
#include "opc/detail/inflater.h"
#include "opc/detail/package_names.h"
#include "opc/detail/seen_keys.h"
#include "opc/part_name.h"
#include "opc/relationships_xml.h"
#include "opc/zip_reader.h"

namespace tavro::opc {

namespace {

// What the package makes of an entry, by its stored name with ASCII case ignored.
enum class EntryRole : uint8_t {
  Part,
  ContentTypes,          // "[Content_Types].xml"
  PackageRelationships,  // "_rels/.rels"
  PartRelationships,     // any other name ending in ".rels"
};

EntryRole role_of(std::string_view stored) {
  if (equals_ignore_ascii_case(stored, detail::kContentTypesName)) return EntryRole::ContentTypes;
  if (equals_ignore_ascii_case(stored, detail::kPackageRelationshipsName)) return EntryRole::PackageRelationships;
  constexpr std::string_view kRelsSuffix = ".rels";
  if (stored.size() >= kRelsSuffix.size() &&
      equals_ignore_ascii_case(stored.substr(stored.size() - kRelsSuffix.size()), kRelsSuffix))
    return EntryRole::PartRelationships;
  return EntryRole::Part;
}

bool is_relationships(EntryRole role) {
  return role == EntryRole::PackageRelationships || role == EntryRole::PartRelationships;
}

struct RawEntry {
  // The normalised name, in the entry's case: the part's name. A view into the names of
  // the read, which outlive every job and hook call.
  std::string_view name;
  EntryRole role = EntryRole::Part;
  SharedBytes bytes;  // may be shared with the memos of inflated streams and of part models
  // The parse of the content types or a relationship part, made by the thread that
  // inflated it; unset when not made (the assembly then parses the bytes itself).
  std::optional<Result<ContentTypes, OpcError>> content_types;
  std::optional<Result<RelationshipSet, OpcError>> relationships;

  // The name as the hook and the checks see it, without the leading "/".
  std::string_view stored() const { return name.substr(1); }
};

// Below this much work (compressed bytes, plus half the bytes the hook reads) an archive
// is inflated on the caller's thread alone: handing entries to helpers costs more than
// it saves.
constexpr uint64_t kParallelReadMinimum = uint64_t{4} << 10;
// Each thread beyond the caller's is asked for only when it gets about this much work:
// waking an idle helper costs about as much as inflating a small entry, and a small
// archive would wake every helper of the pool, most of them to find nothing left. With
// the hook's reads counted in, a smaller share shortens the open a little more but
// spends more processor time on wake-ups than the reads it hands over (a corpus of
// small documents took about a tenth more processor time at 16 KiB).
constexpr uint64_t kParallelReadShare = uint64_t{128} << 10;

// The entries to inflate, found in a first pass that makes every check of the
// directory in archive order and stops at the first that fails: that failure is
// `refusal`, reported unless one of the reads before it fails.
struct PlannedRead {
  size_t entry;          // index in the directory
  uint64_t data_offset;  // from locate()
  uint64_t cap;          // what the read may produce
  uint64_t hook_work;    // what the hook reads of it; 0: not handed to the hook
};

// The parse of the content types or a relationship part, made beside the inflating.
// Nothing here may change the outcome, so a failure of it (out of memory) is dropped: a
// parse not made is made again by the assembly, where its failure meets the caller.
void parse_beside(RawEntry& raw) {
  try {
    if (raw.role == EntryRole::ContentTypes) {
      raw.content_types = read_content_types_xml(raw.bytes.view());
    } else if (is_relationships(raw.role)) {
      raw.relationships = read_relationships_xml(raw.bytes.view());
    }
  } catch (...) {
    raw.content_types.reset();
    raw.relationships.reset();
  }
}

void hand_to_hook(InflatedEntryHook* hook, const PlannedRead& p, std::string_view stored, const SharedBytes& bytes) {
  if (hook == nullptr || p.hook_work == 0 || bytes.empty()) return;
  try {
    hook->inflated(stored, bytes);
  } catch (...) {
  }
}

// Makes the package of the inflated table, then shows it to the hook. Run once every
// entry is read without failure: on the thread of the last job of the parallel read,
// while other threads may still be in the hook, or else by the caller.
struct Assembly {
  std::function<Result<Package, OpcError>()> make;
  InflatedEntryHook* hook = nullptr;
  std::optional<Result<Package, OpcError>> made;

  void run() {
    made = make();
    if (hook != nullptr && *made) {
      try {
        hook->package_ready(**made);
      } catch (...) {
      }
    }
  }
};

// Inflates the planned entries into table[i].bytes, on several threads when the archive
// is in memory and holds enough to share; returns the first failure in archive order.
// A read after a failed one may be skipped: its outcome is never looked at. Each entry
// read without failure is then parsed if it is the content types or relationships and
// handed to the hook, on the thread that read it. When every read succeeds, a parallel
// read also runs `assembly`, as its last job.
Result<void, OpcError> read_planned_entries(ZipReader& zip, const std::vector<PlannedRead>& plan, uint64_t total_limit,
                                            std::vector<RawEntry>& table, InflatedEntryHook* hook,
                                            unsigned max_threads, Assembly* assembly) {
  const auto work_of = [&](const PlannedRead& p) { return zip.entries()[p.entry].compressed_size + p.hook_work; };
  uint64_t work = 0;
  for (const PlannedRead& p : plan) work += work_of(p);
  if (plan.size() < 2 || work < kParallelReadMinimum || !zip.reads_concurrently()) {
    for (size_t i = 0; i < plan.size(); ++i) {
      TAVRO_ASSIGN_OR_RETURN(const ZipReadOutcome outcome,
                             zip.read(plan[i].entry, plan[i].data_offset, plan[i].cap, table[i].bytes));
      if (outcome == ZipReadOutcome::LimitExceeded)
        return Err(OpcError::package_limit_exceeded(std::string(kTotalUncompressedSizeLimit), total_limit));
      parse_beside(table[i]);
      hand_to_hook(hook, plan[i], table[i].stored(), table[i].bytes);
    }
    return Ok{};
  }
  // Most work first, so that the last job to finish is a short one.
  std::vector<size_t> order(plan.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return work_of(plan[a]) > work_of(plan[b]); });
  std::vector<std::optional<Result<ZipReadOutcome, IoError>>> outcomes(plan.size());
  std::atomic<size_t> first_failed{plan.size()};
  // Entries whose outcome (and parse) is not final yet. The assembly is the last job,
  // claimed only once every read is claimed, so it waits for running jobs alone.
  std::atomic<size_t> unsettled{plan.size()};
  struct Settle {
    std::atomic<size_t>& count;
    ~Settle() {
      if (count.fetch_sub(1, std::memory_order_acq_rel) == 1) count.notify_all();
    }
  };
  const unsigned cpus = max_threads == 0 ? usable_cpus() : max_threads;
  const auto threads = static_cast<unsigned>(std::min<uint64_t>(cpus, 1 + work / kParallelReadShare));
  run_parallel_jobs(plan.size() + (assembly != nullptr ? 1 : 0), threads, [&](size_t job) {
    if (job == plan.size()) {
      for (size_t left = unsettled.load(std::memory_order_acquire); left != 0;
           left = unsettled.load(std::memory_order_acquire))
        unsettled.wait(left, std::memory_order_acquire);
      for (size_t i = 0; i < plan.size(); ++i)
        if (!outcomes[i] || !*outcomes[i] || **outcomes[i] != ZipReadOutcome::Complete) return;
      assembly->run();
      return;
    }
    const size_t i = order[job];
    SharedBytes inflated;
    {
      const Settle settle{unsettled};
      if (i > first_failed.load(std::memory_order_relaxed)) return;
      thread_local std::unique_ptr<detail::Inflater> inflater;
      outcomes[i] = zip.read_concurrently(plan[i].entry, plan[i].data_offset, plan[i].cap, table[i].bytes, inflater);
      if (!*outcomes[i]) {
        size_t seen = first_failed.load(std::memory_order_relaxed);
        while (i < seen && !first_failed.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
        }
        return;
      }
      if (**outcomes[i] != ZipReadOutcome::Complete) return;
      parse_beside(table[i]);
      inflated = table[i].bytes;
    }
    // The assembly may now move the entry's buffer into the package: the share stays.
    hand_to_hook(hook, plan[i], table[i].stored(), inflated);
  });
  for (size_t i = 0; i < plan.size(); ++i) {
    if (!outcomes[i]) break;  // skipped after a failure before it
    if (!*outcomes[i]) return Err(OpcError(std::move(*outcomes[i]).error()));
    if (**outcomes[i] == ZipReadOutcome::LimitExceeded)
      return Err(OpcError::package_limit_exceeded(std::string(kTotalUncompressedSizeLimit), total_limit));
  }
  return Ok{};
}

// The parse made beside the inflating, handed over, or made now.
template <class Parsed, class Parse>
Result<Parsed, OpcError> parsed(std::optional<Result<Parsed, OpcError>>& made, std::string_view bytes, Parse parse) {
  if (made) {
    Result<Parsed, OpcError> r = std::move(*made);
    made.reset();
    return r;
  }
  return parse(bytes);
}

// The package of a table whose every entry was read: the content types, the package's
// relationships and then the other relationship parts parsed (or their parses taken)
// in that order, so that the first failure is the one a serial read meets; the other
// entries become the parts without a copy.
Result<Package, OpcError> assemble_package(std::vector<RawEntry>& table) {
  // No two entries of the table share a name ignoring case, so each role by name is
  // held by one entry at most.
  const auto holding = [&](EntryRole role) {
    return std::find_if(table.begin(), table.end(), [&](const RawEntry& raw) { return raw.role == role; });
  };
  Package package;
  const auto ct = holding(EntryRole::ContentTypes);
  if (ct == table.end()) return Err(OpcError::part_not_found(std::string(detail::kContentTypesName)));
  TAVRO_ASSIGN_OR_RETURN(package.content_types,
                         parsed(ct->content_types, ct->bytes.view(), read_content_types_xml));

  if (const auto rels = holding(EntryRole::PackageRelationships); rels != table.end()) {
    TAVRO_ASSIGN_OR_RETURN(package.package_relationships,
                           parsed(rels->relationships, rels->bytes.view(), read_relationships_xml));
  }

  // Relationship parts in byte-wise order of their stored names, so which of two
  // parts for one source survives (the later) never depends on a hash seed.
  std::vector<size_t> rel_parts;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].role == EntryRole::PartRelationships) rel_parts.push_back(i);
  std::sort(rel_parts.begin(), rel_parts.end(),
            [&](size_t a, size_t b) { return table[a].stored() < table[b].stored(); });
  std::unordered_map<std::string, std::string> source_by_key;  // key -> stored source name
  for (const size_t i : rel_parts) {
    TAVRO_ASSIGN_OR_RETURN(RelationshipSet set,
                           parsed(table[i].relationships, table[i].bytes.view(), read_relationships_xml));
    std::string source_name = source_part_of_relationships_part(table[i].stored());
    std::string key = part_name_key(source_name);
    if (const auto prev = source_by_key.find(key); prev != source_by_key.end()) {
      package.relationships_by_part.erase(prev->second);
      source_by_key.erase(prev);
    }
    source_by_key.emplace(std::move(key), source_name);
    package.relationships_by_part.insert_or_assign(std::move(source_name), std::move(set));
  }

  // The bytes as read are the inflated buffer, shared; the maps as read are those of a
  // second parse of the same bytes, and the parser is deterministic, so the record is
  // made of the first parse.
  package.content_types_as_read.emplace(std::move(ct->bytes), package.content_types);
  for (RawEntry& raw : table) {
    if (raw.role != EntryRole::Part) continue;
    // The inflated buffer becomes the part's bytes as it is, without a copy.
    package.parts.emplace(raw.name, std::move(raw.bytes));
  }
  return package;
}

}  // namespace

Result<Package, OpcError> read_package_from_source(ZipSource& source, uint64_t total_limit,
                                                   const PackageReadOptions& options) {
  TAVRO_ASSIGN_OR_RETURN(ZipReader zip, ZipReader::open(source));

  // Every check but the reads, in archive order. Each read may produce what the limit
  // leaves after the declared sizes before it: a read that succeeds produces exactly its
  // declared size, so this is what the reads one after the other would leave it.
  const std::vector<ZipEntry>& entries = zip.entries();
  std::vector<RawEntry> table;
  std::vector<PlannedRead> plan;
  // Room for a usual archive's entries from the start; a longer directory grows the
  // tables as before, so that a huge one refused early or made of folders costs nothing.
  constexpr size_t kEntriesAhead = 64;
  table.reserve(std::min(entries.size(), kEntriesAhead));
  plan.reserve(std::min(entries.size(), kEntriesAhead));
  // The normalised names one after the other: one buffer for the whole read, where a
  // string per entry would be an allocation each. Normalising adds one byte to a name
  // at most, so the buffer never grows and the entries' views into it stay valid.
  std::string names;
  size_t names_size = 0;
  for (const ZipEntry& entry : entries) names_size += entry.name.size() + 1;
  names.reserve(names_size);
  std::string normalized;
  // The lower-cased stored names, once the table is long enough to want them hashed.
  std::unordered_set<std::string> lower_names;
  std::optional<OpcError> refusal;
  uint64_t total = 0;
  for (size_t i = 0; i < entries.size() && !refusal; ++i) {
    // The refusals of locate() come before the directory test, so an encrypted
    // directory entry still fails the read.
    auto data_offset = zip.locate(i);
    if (!data_offset) {
      refusal = OpcError(std::move(data_offset).error());
      break;
    }
    const ZipEntry& entry = entries[i];
    if (entry.is_directory()) continue;
    if (entry.uncompressed_size > total_limit - total) {
      refusal = OpcError::package_limit_exceeded(std::string(kTotalUncompressedSizeLimit), total_limit);
      break;
    }
    assign_normalized_part_name(entry.name, normalized);
    const std::string_view stored = std::string_view(normalized).substr(1);
    if (!detail::key_is_new(
            table, [](const RawEntry& raw) { return raw.stored(); }, equals_ignore_ascii_case,
            [](std::string_view name) { return ascii_lowercase(name); }, lower_names, stored)) {
      refusal = OpcError::duplicate_part_name(std::string(stored));
      break;
    }
    assert(names.size() + normalized.size() <= names_size);
    RawEntry raw;
    raw.name = std::string_view(names.data() + names.size(), normalized.size());
    names.append(normalized);
    raw.role = role_of(stored);
    plan.push_back(PlannedRead{i, *data_offset, total_limit - total, 0});
    total += entry.uncompressed_size;
    table.push_back(std::move(raw));
  }
  // A directory that fails a check fails the read whatever the entries hold, so the hook
  // is given nothing of it.
  InflatedEntryHook* const hook = refusal || !zip.reads_concurrently() ? nullptr : options.hook;
  if (hook != nullptr) {
    for (size_t i = 0; i < plan.size(); ++i)
      plan[i].hook_work = hook->work_for(table[i].stored(), entries[plan[i].entry].uncompressed_size);
  }

  Assembly assembly{[&] { return assemble_package(table); }, hook, std::nullopt};
  TAVRO_TRY(read_planned_entries(zip, plan, total_limit, table, hook, options.max_threads,
                                 refusal ? nullptr : &assembly));
  if (refusal) return Err(std::move(*refusal));
  if (!assembly.made) assembly.run();
  return std::move(*assembly.made);
}

Result<Package, OpcError> read_package_from_bytes(std::string_view bytes, const PackageReadOptions& options) {
  MemoryZipSource source(bytes);
  return read_package_from_source(source, kMaxTotalUncompressedSize, options);
}

Result<Package, OpcError> read_package_from_file(FileHandle file) {
  auto source = FileZipSource::open(std::move(file));
  if (!source) return Err(ZipError{ZipErrorKind::ReadFailed, {}, 0, source.error()});
  return read_package_from_source(*source, kMaxTotalUncompressedSize);
}

Result<Package, OpcError> read_package_from_path(std::string_view path) {
  TAVRO_ASSIGN_OR_RETURN(FileHandle file, FileHandle::open_for_reading(path));
  return read_package_from_file(std::move(file));
}

}  // namespace tavro::opc
