// Tested by tests/cpp/opc/package_reader_test.cpp.
#include "opc/package_reader.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ascii.h"
#include "core/parallel_jobs.h"
#include "opc/content_types_xml.h"
#include "opc/detail/inflater.h"
#include "opc/detail/package_names.h"
#include "opc/part_name.h"
#include "opc/relationships_xml.h"
#include "opc/zip_reader.h"

namespace tavro::opc {

namespace {

// Keys (lower-cased stored names) of the two entries the package parses by name.
constexpr std::string_view kContentTypesKey = "[content_types].xml";
constexpr std::string_view kPackageRelationshipsKey = "_rels/.rels";

struct RawEntry {
  std::string stored;  // normalised name without the leading "/", in the entry's case
  std::string key;     // `stored` with ASCII letters lower-cased
  GrowableBytes bytes;
};

bool is_relationships_key(std::string_view key) { return key.ends_with(".rels"); }

// Below this many compressed bytes an archive is inflated on the caller's thread alone:
// handing entries to helpers costs more than it saves.
constexpr uint64_t kParallelReadMinimum = uint64_t{4} << 10;
// Each thread beyond the caller's is asked for only when it gets about this much to
// inflate: waking an idle helper costs about as much as inflating a small entry, and a
// small archive would wake every helper of the pool, most of them to find nothing left.
constexpr uint64_t kParallelReadShare = uint64_t{16} << 10;

// The entries to inflate, found in a first pass that makes every check of the
// directory in archive order and stops at the first that fails: that failure is
// `refusal`, reported unless one of the reads before it fails.
struct PlannedRead {
  size_t entry;          // index in the directory
  uint64_t data_offset;  // from locate()
  uint64_t cap;          // what the read may produce
};

// Inflates the planned entries into table[i].bytes, on several threads when the archive
// is in memory and holds enough to share; returns the first failure in archive order.
// A read after a failed one may be skipped: its outcome is never looked at.
Result<void, OpcError> read_planned_entries(ZipReader& zip, const std::vector<PlannedRead>& plan, uint64_t total_limit,
                                            std::vector<RawEntry>& table) {
  uint64_t compressed = 0;
  for (const PlannedRead& p : plan) compressed += zip.entries()[p.entry].compressed_size;
  if (plan.size() < 2 || compressed < kParallelReadMinimum || !zip.reads_concurrently()) {
    for (size_t i = 0; i < plan.size(); ++i) {
      TAVRO_ASSIGN_OR_RETURN(const ZipReadOutcome outcome,
                             zip.read(plan[i].entry, plan[i].data_offset, plan[i].cap, table[i].bytes));
      if (outcome == ZipReadOutcome::LimitExceeded)
        return Err(OpcError::package_limit_exceeded(std::string(kTotalUncompressedSizeLimit), total_limit));
    }
    return Ok{};
  }
  // Largest first, so that the last job to finish is a short one.
  std::vector<size_t> order(plan.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return zip.entries()[plan[a].entry].compressed_size > zip.entries()[plan[b].entry].compressed_size;
  });
  std::vector<std::optional<Result<ZipReadOutcome, IoError>>> outcomes(plan.size());
  std::atomic<size_t> first_failed{plan.size()};
  const auto threads = static_cast<unsigned>(std::min<uint64_t>(usable_cpus(), 1 + compressed / kParallelReadShare));
  run_parallel_jobs(plan.size(), threads, [&](size_t job) {
    const size_t i = order[job];
    if (i > first_failed.load(std::memory_order_relaxed)) return;
    thread_local std::unique_ptr<detail::Inflater> inflater;
    outcomes[i] = zip.read_concurrently(plan[i].entry, plan[i].data_offset, plan[i].cap, table[i].bytes, inflater);
    if (!*outcomes[i]) {
      size_t seen = first_failed.load(std::memory_order_relaxed);
      while (i < seen && !first_failed.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
      }
    }
  });
  for (size_t i = 0; i < plan.size(); ++i) {
    if (!outcomes[i]) break;  // skipped after a failure before it
    if (!*outcomes[i]) return Err(OpcError(std::move(*outcomes[i]).error()));
    if (**outcomes[i] == ZipReadOutcome::LimitExceeded)
      return Err(OpcError::package_limit_exceeded(std::string(kTotalUncompressedSizeLimit), total_limit));
  }
  return Ok{};
}

}  // namespace

Result<Package, OpcError> read_package_from_source(ZipSource& source, uint64_t total_limit) {
  TAVRO_ASSIGN_OR_RETURN(ZipReader zip, ZipReader::open(source));

  // Every check but the reads, in archive order. Each read may produce what the limit
  // leaves after the declared sizes before it: a read that succeeds produces exactly its
  // declared size, so this is what the reads one after the other would leave it.
  std::vector<RawEntry> table;
  std::vector<PlannedRead> plan;
  std::unordered_map<std::string, size_t> by_key;  // key -> index in `table`
  std::optional<OpcError> refusal;
  uint64_t total = 0;
  for (size_t i = 0; i < zip.entries().size() && !refusal; ++i) {
    // The refusals of locate() come before the directory test, so an encrypted
    // directory entry still fails the read.
    auto data_offset = zip.locate(i);
    if (!data_offset) {
      refusal = OpcError(std::move(data_offset).error());
      break;
    }
    const ZipEntry& entry = zip.entries()[i];
    if (entry.is_directory()) continue;
    if (entry.uncompressed_size > total_limit - total) {
      refusal = OpcError::package_limit_exceeded(std::string(kTotalUncompressedSizeLimit), total_limit);
      break;
    }
    RawEntry raw;
    raw.stored = normalize_part_name(entry.name).substr(1);
    raw.key = ascii_lowercase(raw.stored);
    if (by_key.contains(raw.key)) {
      refusal = OpcError::duplicate_part_name(std::move(raw.stored));
      break;
    }
    plan.push_back(PlannedRead{i, *data_offset, total_limit - total});
    total += entry.uncompressed_size;
    by_key.emplace(raw.key, table.size());
    table.push_back(std::move(raw));
  }
  TAVRO_TRY(read_planned_entries(zip, plan, total_limit, table));
  if (refusal) return Err(std::move(*refusal));

  Package package;
  const auto ct = by_key.find(std::string(kContentTypesKey));
  if (ct == by_key.end()) return Err(OpcError::part_not_found(std::string(detail::kContentTypesName)));
  TAVRO_ASSIGN_OR_RETURN(package.content_types, read_content_types_xml(table[ct->second].bytes.view()));

  if (const auto rels = by_key.find(std::string(kPackageRelationshipsKey)); rels != by_key.end()) {
    TAVRO_ASSIGN_OR_RETURN(package.package_relationships, read_relationships_xml(table[rels->second].bytes.view()));
  }

  // Relationship parts in byte-wise order of their stored names, so which of two
  // parts for one source survives (the later) never depends on a hash seed.
  std::vector<size_t> rel_parts;
  for (size_t i = 0; i < table.size(); ++i)
    if (is_relationships_key(table[i].key) && table[i].key != kPackageRelationshipsKey) rel_parts.push_back(i);
  std::sort(rel_parts.begin(), rel_parts.end(),
            [&](size_t a, size_t b) { return table[a].stored < table[b].stored; });
  std::unordered_map<std::string, std::string> source_by_key;  // key -> stored source name
  for (const size_t i : rel_parts) {
    TAVRO_ASSIGN_OR_RETURN(RelationshipSet set, read_relationships_xml(table[i].bytes.view()));
    std::string source_name = source_part_of_relationships_part(table[i].stored);
    std::string key = part_name_key(source_name);
    if (const auto prev = source_by_key.find(key); prev != source_by_key.end()) {
      package.relationships_by_part.erase(prev->second);
      source_by_key.erase(prev);
    }
    source_by_key.emplace(std::move(key), source_name);
    package.relationships_by_part.insert_or_assign(std::move(source_name), std::move(set));
  }

  std::string content_types_bytes(table[ct->second].bytes.view());
  for (RawEntry& raw : table) {
    if (raw.key == kContentTypesKey || raw.key == kPackageRelationshipsKey || is_relationships_key(raw.key))
      continue;
    // The inflated buffer becomes the part's bytes as it is, without a copy.
    package.parts.emplace("/" + raw.stored, SharedBytes(std::move(raw.bytes)));
  }
  // The maps as read are those of a second parse of the same bytes; the parser is
  // deterministic, so a copy of the first parse is that result.
  package.content_types_as_read = ContentTypesAsRead{std::move(content_types_bytes), package.content_types};
  return package;
}

Result<Package, OpcError> read_package_from_bytes(std::string_view bytes) {
  MemoryZipSource source(bytes);
  return read_package_from_source(source, kMaxTotalUncompressedSize);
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
