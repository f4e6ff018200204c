// Tested by tests/cpp/opc/zip_writer_test.cpp.
//
// Entries are compressed by a DeflatePipeline ahead of the writer, which takes their
// pieces in archive order and hands each to the sink as it comes; every check an entry
// faces (name, sizes, 32-bit offsets) runs when its turn comes, so the first failing
// entry in archive order reports, whatever the threads did ahead of it.
#include "opc/zip_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "core/huge_pages.h"
#include "opc/detail/deflate_pipeline.h"
#include "opc/detail/le_bytes.h"
#include "opc/detail/zip_records.h"

namespace tavro::opc {

namespace {

using detail::put_le16;
using detail::put_le32;
using detail::put_le64;
using detail::kCentralSig;
using detail::kEndSig;
using detail::kLocalSig;
using detail::kMethodDeflate;
using detail::kZip64EndSig;
using detail::kZip64LocatorSig;

constexpr uint16_t kVersionNeeded = 20;          // 2.0: DEFLATE
constexpr uint16_t kVersionNeededZip64 = 45;     // 4.5: ZIP64 end records
constexpr uint16_t kMadeByUnix = 3 << 8;
constexpr uint16_t kFlagUtf8Name = 0x0800;
constexpr uint16_t kDosTime = 0x0000;
constexpr uint16_t kDosDate = 0x0021;            // 1980-01-01
constexpr uint32_t kExternalAttributes = 0100644u << 16;  // regular file, rw-r--r--
constexpr uint64_t kMax32 = 0xFFFFFFFF;          // 32-bit fields; this value itself is ZIP64's escape
constexpr size_t kMaxNameLength = 0xFFFF;
constexpr uint64_t kZip64EntryCount = 0xFFFF;    // from this count on, ZIP64 end records
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kEndRecordsSize = 22 + 56 + 20;  // with the ZIP64 ones

// About the most the compressed form of `n` bytes can take (zlib's bound, and a sync
// flush for every piece): a sizing hint for the sink, never a limit.
uint64_t compressed_bound(uint64_t n) {
  return n + (n >> 12) + (n >> 14) + (n >> 25) + 13 + 16 * detail::deflate_piece_count(static_cast<size_t>(n));
}

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

uint16_t name_flags(std::string_view name) { return is_ascii(name) ? 0 : kFlagUtf8Name; }

// The run of fields that local headers and directory records share, from "version
// needed" to "extra field length".
void put_shared_fields(std::string& out, std::string_view name, uint32_t crc, uint32_t compressed,
                       uint32_t uncompressed) {
  put_le16(out, kVersionNeeded);
  put_le16(out, name_flags(name));
  put_le16(out, kMethodDeflate);
  put_le16(out, kDosTime);
  put_le16(out, kDosDate);
  put_le32(out, crc);
  put_le32(out, compressed);
  put_le32(out, uncompressed);
  put_le16(out, static_cast<uint16_t>(name.size()));
  put_le16(out, 0);  // extra field length
}

std::string local_header(std::string_view name, uint32_t crc, uint32_t compressed, uint32_t uncompressed) {
  std::string header;
  header.reserve(kLocalHeaderSize + name.size());
  put_le32(header, kLocalSig);
  put_shared_fields(header, name, crc, compressed, uncompressed);
  header += name;
  return header;
}

}  // namespace

Result<void, IoError> StringZipSink::write(std::string_view bytes) {
  out_->append(bytes);
  return Ok{};
}

Result<void, IoError> StringZipSink::overwrite(uint64_t offset, std::string_view bytes) {
  assert(offset + bytes.size() <= out_->size() - base_);
  std::memcpy(out_->data() + base_ + offset, bytes.data(), bytes.size());
  return Ok{};
}

void StringZipSink::expect(uint64_t size) {
  if (size > out_->max_size() - out_->size()) return;
  try {
    out_->reserve(out_->size() + static_cast<size_t>(size));
    // The archive is written into this room next (core/huge_pages.h).
    advise_huge_pages_for_spare_room(*out_);
  } catch (const std::exception&) {
    // No room to be had up front: the string grows as the bytes come.
  }
}

FileZipSink::FileZipSink(FileHandle& file) : file_(&file), base_(::lseek(file.fd(), 0, SEEK_CUR)) {}

Result<void, IoError> FileZipSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_->fd(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(IoError{IoErrorKind::Os, {}, errno});
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Ok{};
}

Result<void, IoError> FileZipSink::overwrite(uint64_t offset, std::string_view bytes) {
  if (base_ < 0) return Err(IoError{IoErrorKind::Os, {}, ESPIPE});
  uint64_t at = static_cast<uint64_t>(base_) + offset;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(file_->fd(), bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(IoError{IoErrorKind::Os, {}, errno});
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    at += static_cast<uint64_t>(n);
  }
  return Ok{};
}

ZipWriter::ZipWriter(ZipSink& sink, unsigned threads) : sink_(&sink), threads_(threads) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

Result<void, ZipError> ZipWriter::start_entry(std::string_view name) {
  assert(!pending_ && "write_entry_data must follow start_entry");
  if (name.size() > kMaxNameLength) return Err(ZipError{ZipErrorKind::EntryNameTooLong, std::string(name)});
  pending_name_.assign(name);
  pending_ = true;
  return Ok{};
}

Result<void, OpcError> ZipWriter::write_entry_data(std::string_view data) {
  assert(pending_ && "start_entry must come first");
  pending_ = false;
  const detail::DeflateInput entries[] = {{data, data.size() > kMax32}};
  std::unique_ptr<detail::DeflatePipeline> pipeline;
  try {
    pipeline = std::make_unique<detail::DeflatePipeline>(entries, threads_);
  } catch (const std::bad_alloc&) {
    return Err(IoError{IoErrorKind::OutOfMemory, pending_name_});
  }
  return write_piped_entry(*pipeline, 0, std::move(pending_name_), data);
}

std::unique_ptr<DeflateAhead> DeflateAhead::start(std::vector<SharedBytes> bytes, unsigned threads, bool eager) {
  try {
    std::unique_ptr<DeflateAhead> ahead(new DeflateAhead());
    ahead->bytes_ = std::move(bytes);
    const size_t n = ahead->bytes_.size();
    std::vector<detail::DeflateInput> inputs;
    inputs.reserve(n);
    ahead->by_size_.reserve(n);
    // Within the budget, so that no piece waits for the writer to release another: what
    // does not fit is left to the writer, whose helpers then wait for the budget as usual.
    size_t room = detail::DeflatePipeline::budget(threads);
    for (size_t i = 0; i < n; ++i) {
      const std::string_view v = ahead->bytes_[i];
      // Empty bytes have no storage to recognise them by.
      const bool taken = !v.empty() && v.size() <= room;
      inputs.push_back({v, !taken});
      if (!taken) continue;
      room -= v.size();
      ahead->by_size_.emplace_back(v.size(), i);
    }
    std::sort(ahead->by_size_.begin(), ahead->by_size_.end());
    ahead->taken_.assign(n, 0);
    ahead->pipeline_ = std::make_unique<detail::DeflatePipeline>(inputs, threads, /*helpers_wait=*/false, eager);
    return ahead;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DeflateAhead::~DeflateAhead() = default;

void DeflateAhead::also(std::unique_ptr<DeflateAhead> later) {
  DeflateAhead* last = this;
  while (last->later_) last = last->later_.get();
  last->later_ = std::move(later);
}

size_t DeflateAhead::find(std::string_view data) const {
  if (data.empty()) return bytes_.size();
  const auto first = std::lower_bound(by_size_.begin(), by_size_.end(), std::make_pair(data.size(), size_t{0}));
  auto end = first;
  while (end != by_size_.end() && end->first == data.size()) ++end;
  // The same storage first: it needs no comparison.
  for (auto at = first; at != end; ++at)
    if (!taken_[at->second] && bytes_[at->second].data() == data.data()) return at->second;
  for (auto at = first; at != end; ++at)
    if (!taken_[at->second] && std::string_view(bytes_[at->second]) == data) return at->second;
  return bytes_.size();
}

Result<void, OpcError> ZipWriter::write_entries(std::span<const ZipEntryInput> entries, DeflateAhead* ahead) {
  assert(!pending_ && "an entry was started but got no data");
  std::vector<detail::DeflateInput> data;
  std::vector<std::pair<DeflateAhead*, size_t>> from_ahead;  // per entry: where `ahead` holds it, or null
  uint64_t expected = kEndRecordsSize;
  std::unique_ptr<detail::DeflatePipeline> pipeline;
  try {
    data.reserve(entries.size());
    from_ahead.assign(entries.size(), {nullptr, 0});
    for (size_t i = 0; i < entries.size(); ++i) {
      const ZipEntryInput& e = entries[i];
      // Entries the writer refuses get no compression work, nor do those made ahead.
      bool refused = e.name.size() > kMaxNameLength || e.data.size() > kMax32;
      for (DeflateAhead* at = refused ? nullptr : ahead; at != nullptr; at = at->later_.get()) {
        if (const size_t k = at->find(e.data); k < at->bytes_.size()) {
          at->taken_[k] = 1;
          from_ahead[i] = {at, k};
          refused = true;
          break;
        }
      }
      data.push_back({e.data, refused});
      expected += kLocalHeaderSize + kCentralRecordSize + 2 * e.name.size() + compressed_bound(e.data.size());
    }
    pipeline = std::make_unique<detail::DeflatePipeline>(data, threads_);
  } catch (const std::bad_alloc&) {
    return Err(IoError{IoErrorKind::OutOfMemory, entries.empty() ? std::string() : std::string(entries[0].name)});
  }
  sink_->expect(expected);
  for (size_t i = 0; i < entries.size(); ++i) {
    TAVRO_TRY(start_entry(entries[i].name));
    pending_ = false;
    if (const auto [at, k] = from_ahead[i]; at != nullptr) {
      TAVRO_TRY(write_piped_entry(*at->pipeline_, k, std::move(pending_name_), entries[i].data));
    } else {
      TAVRO_TRY(write_piped_entry(*pipeline, i, std::move(pending_name_), entries[i].data));
    }
  }
  return Ok{};
}

Result<void, OpcError> ZipWriter::write_piped_entry(detail::DeflatePipeline& pipeline, size_t index,
                                                    std::string name, std::string_view data) {
  if (data.size() > kMax32) return Err(ZipError{ZipErrorKind::EntryTooLarge, std::move(name)});
  if (position_ >= kMax32) return Err(ZipError{ZipErrorKind::ArchiveTooLarge});
  const size_t first = pipeline.first_piece(index);
  const size_t end = pipeline.first_piece(index + 1);
  assert(end > first && "an entry the writer takes has a piece");
  const uint64_t data_start = position_ + kLocalHeaderSize + name.size();
  const bool whole = end - first == 1;
  // An entry of several pieces writes its header first and fills in the sizes and
  // CRC-32 once its last piece is written; one of a single piece knows them up front.
  if (!whole && data_start < kMax32) TAVRO_TRY(sink_->write(local_header(name, 0, 0, 0)));
  uint64_t produced = 0;
  uint32_t crc = 0;
  for (size_t k = first; k < end; ++k) {
    detail::DeflatePiece& piece = pipeline.take(k);
    if (piece.failed) return Err(IoError{IoErrorKind::OutOfMemory, std::move(name)});
    crc = k == first ? piece.crc32 : detail::combine_crc32(crc, piece.crc32, piece.input_size);
    produced += piece.size;
    // Past the 32-bit limits nothing more is written: the error below refuses the entry.
    if (data_start + produced < kMax32) {
      if (whole)
        TAVRO_TRY(sink_->write(local_header(name, crc, static_cast<uint32_t>(produced),
                                            static_cast<uint32_t>(data.size()))));
      TAVRO_TRY(sink_->write(std::string_view(piece.bytes.get(), piece.size)));
    }
    pipeline.release(k);
  }
  if (produced > kMax32) return Err(ZipError{ZipErrorKind::EntryTooLarge, std::move(name)});
  const uint64_t entry_end = data_start + produced;
  if (entry_end >= kMax32) return Err(ZipError{ZipErrorKind::ArchiveTooLarge});
  if (!whole)
    TAVRO_TRY(sink_->overwrite(position_, local_header(name, crc, static_cast<uint32_t>(produced),
                                                       static_cast<uint32_t>(data.size()))));
  records_.push_back(Record{std::move(name), crc, static_cast<uint32_t>(produced), static_cast<uint32_t>(data.size()),
                            static_cast<uint32_t>(position_)});
  position_ = entry_end;
  return Ok{};
}

Result<void, ZipError> ZipWriter::finish() {
  assert(!pending_ && "an entry was started but got no data");
  const uint64_t cd_offset = position_;
  std::string out;
  for (const Record& r : records_) {
    put_le32(out, kCentralSig);
    put_le16(out, kMadeByUnix | kVersionNeeded);
    put_shared_fields(out, r.name, r.crc32, r.compressed_size, r.uncompressed_size);
    put_le16(out, 0);  // comment length
    put_le16(out, 0);  // disk number start
    put_le16(out, 0);  // internal attributes
    put_le32(out, kExternalAttributes);
    put_le32(out, r.offset);
    out += r.name;
  }
  const uint64_t cd_size = out.size();
  if (cd_offset + cd_size >= kMax32) return Err(ZipError{ZipErrorKind::ArchiveTooLarge});
  const uint64_t count = records_.size();
  if (count >= kZip64EntryCount) {
    const uint64_t z64_offset = cd_offset + cd_size;
    put_le32(out, kZip64EndSig);
    put_le64(out, 44);  // size of the rest of this record
    put_le16(out, kMadeByUnix | kVersionNeededZip64);
    put_le16(out, kVersionNeededZip64);
    put_le32(out, 0);  // this disk
    put_le32(out, 0);  // disk with the directory
    put_le64(out, count);
    put_le64(out, count);
    put_le64(out, cd_size);
    put_le64(out, cd_offset);
    put_le32(out, kZip64LocatorSig);
    put_le32(out, 0);  // disk with the ZIP64 end record
    put_le64(out, z64_offset);
    put_le32(out, 1);  // total disks
  }
  const uint16_t count16 = static_cast<uint16_t>(std::min<uint64_t>(count, kZip64EntryCount));
  put_le32(out, kEndSig);
  put_le16(out, 0);  // this disk
  put_le16(out, 0);  // disk with the directory
  put_le16(out, count16);
  put_le16(out, count16);
  put_le32(out, static_cast<uint32_t>(cd_size));
  put_le32(out, static_cast<uint32_t>(cd_offset));
  put_le16(out, 0);  // comment length
  if (auto r = sink_->write(out); !r) return Err(ZipError{ZipErrorKind::WriteFailed, {}, 0, r.error().os_error});
  position_ += out.size();
  return Ok{};
}

}  // namespace tavro::opc
