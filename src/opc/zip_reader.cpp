// The ZIP reader: end records, ZIP64, central directory, local headers, inflate.
// Tested by tests/cpp/opc/zip_reader_test.cpp.
//
// The end of central directory record is searched backwards over the last 64 KiB +
// 22 bytes (its comment can be that long). When a ZIP64 locator sits right before
// it, the ZIP64 end record supplies counts and offsets. Every offset and length read
// from the archive is checked against the archive's real size before it is used,
// so a damaged directory is an error, never a read out of bounds. Entry data is
// inflated by zlib in bounded steps (unless libdeflate read it whole, below), with the
// CRC-32 (libdeflate's, several times faster than zlib's) updated on each step while the
// bytes are still in cache. A stream of an archive in memory that equals one inflated
// lately is copied from what it gave (detail/inflated_memo.h), where inflating would
// have produced all of it.
//
// An entry of a size that allows it is first inflated whole by libdeflate, about twice
// as fast as zlib on XML, into a buffer of its declared size. That result is kept only
// when it fills the buffer exactly and its CRC-32 is the one the directory declares;
// anything else (a damaged stream, a size off either way, a limit below the size) is
// inflated again by zlib, so every failure is the one zlib meets, with its text.
// libdeflate decodes some malformed streams that zlib refuses (a code-length repeat
// running past the code lengths a block declares, for one; see detail/deflate_walk.h):
// such a stream reads where its bytes are the entry's declared size and CRC-32, which
// damage does not give (the CRC-32 of damaged bytes matches once in 2^32).
#include "opc/zip_reader.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "core/utf8.h"
#include "opc/detail/cp437.h"
#include "opc/detail/inflated_memo.h"
#include "opc/detail/inflater.h"
#include "opc/detail/le_bytes.h"
#include "opc/detail/zip_records.h"

namespace tavro::opc {


namespace {

using detail::le16;
using detail::le32;
using detail::le64;
using detail::kCentralSig;
using detail::kEndSig;
using detail::kLocalSig;
using detail::kMethodDeflate;
using detail::kMethodStored;
using detail::kZip64EndSig;
using detail::kZip64LocatorSig;

constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kMethodAes = 99;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kEscape32 = 0xFFFFFFFF;

// How much compressed input is read from a file per step.
constexpr size_t kFileInputChunk = size_t{256} << 10;
// How much input a memory source hands zlib per call (avail_in is 32-bit).
constexpr size_t kMemoryInputChunk = size_t{1} << 30;
// How much output one inflate call may produce, so the CRC runs over warm bytes.
constexpr size_t kOutputStep = size_t{256} << 10;
// The smallest output buffer a DEFLATE entry starts with.
constexpr size_t kMinOutputBuffer = size_t{64} << 10;
uint32_t crc32_of(uint32_t crc, const char* p, size_t n) {
  return static_cast<uint32_t>(libdeflate_crc32(crc, p, n));
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// DEFLATE gives at most 258 bytes for every bit beyond a block's header, so a stream
// cannot hold more than this many times its own size (plus a block's worth).
constexpr uint64_t kMaxInflateRatio = 1032;
// Entries declared above this are left to zlib's steps: a buffer of the declared size is
// taken before a byte is inflated, and a lying size must not take that much at once.
constexpr uint64_t kMaxWholeInflate = uint64_t{1} << 30;
// Streams longer than this are left to zlib's steps too: a file source holds the stream
// whole beside the output while libdeflate reads it.
constexpr uint64_t kMaxWholeStream = uint64_t{16} << 20;

// Whether an entry is first inflated whole by libdeflate: a function of its sizes and
// the limit alone, so that an archive reads alike from memory and from a file. Not
// where the declared size is past the limit, past kMaxWholeInflate or past what the
// stream could hold, nor where the stream is longer than kMaxWholeStream or than any
// DEFLATE stream of the declared size (stored blocks add 5 bytes in 65,535).
bool inflates_whole_first(uint64_t declared, uint64_t compressed, uint64_t cap) {
  return declared > 0 && declared <= cap && declared <= kMaxWholeInflate && compressed <= kMaxWholeStream &&
         declared <= saturating_add(compressed * kMaxInflateRatio, 258) && compressed <= declared + declared / 16 + 1024;
}

// Inflates `stream` whole with libdeflate into `out` (`inflater`'s decompressor). True
// only when it gives exactly `declared` bytes whose CRC-32 is `crc`; false (with `out`
// left to be refilled) where zlib's steps must read it instead: no memory, or any
// result but that one.
bool inflated_whole(std::string_view stream, uint64_t declared, uint32_t crc, GrowableBytes& out,
                    std::unique_ptr<detail::Inflater>& inflater) {
  if (!inflater) inflater = std::make_unique<detail::Inflater>();
  libdeflate_decompressor* d = inflater->whole();
  if (d == nullptr || !out.resize(static_cast<size_t>(declared))) return false;
  if (libdeflate_deflate_decompress(d, stream.data(), stream.size(), out.data(), out.size(), nullptr) !=
      LIBDEFLATE_SUCCESS)
    return false;
  return crc32_of(0, out.data(), out.size()) == crc;
}

// `n` bytes at `offset`: a view into a memory source, or read into `buf`.
Result<std::string_view, int> fetch(ZipSource& source, uint64_t offset, size_t n, std::string& buf) {
  if (auto all = source.view()) return all->substr(offset, n);
  buf.resize(n);
  TAVRO_TRY(source.read_at(offset, buf.data(), n));
  return std::string_view(buf);
}

ZipError read_failed(int os_error) { return ZipError{ZipErrorKind::ReadFailed, {}, 0, os_error}; }

// Applies a ZIP64 extended-information field to the escaped values of a record.
bool apply_zip64_extra(std::string_view extra, bool need_usize, bool need_csize, bool need_offset,
                       ZipEntry& e) {
  size_t p = 0;
  while (p + 4 <= extra.size()) {
    const uint16_t id = le16(extra, p);
    const uint16_t len = le16(extra, p + 2);
    if (len > extra.size() - p - 4) return true;  // a torn trailing field: ignore it
    if (id == kZip64ExtraId) {
      const std::string_view f = extra.substr(p + 4, len);
      size_t q = 0;
      auto take = [&](uint64_t& v) {
        if (q + 8 > f.size()) return false;
        v = le64(f, q);
        q += 8;
        return true;
      };
      if (need_usize && !take(e.uncompressed_size)) return false;
      if (need_csize && !take(e.compressed_size)) return false;
      if (need_offset && !take(e.local_header_offset)) return false;
      return true;
    }
    p += 4 + len;
  }
  return true;
}

}  // namespace

bool ZipEntry::is_directory() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

ZipReader::ZipReader(ZipSource& source) : source_(&source) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader, ZipError> ZipReader::open(ZipSource& source) {
  const uint64_t size = source.size();
  if (size < kEndSize) return Err(ZipError{ZipErrorKind::EndRecordNotFound});
  std::string buf;

  // End of central directory record: the last signature whose comment fits.
  const size_t tail_len = static_cast<size_t>(std::min<uint64_t>(size, kEndSize + kMaxCommentSize));
  const uint64_t tail_start = size - tail_len;
  auto tail_r = fetch(source, tail_start, tail_len, buf);
  if (!tail_r) return Err(read_failed(tail_r.error()));
  const std::string_view tail = *tail_r;
  size_t end_at = std::string_view::npos;
  for (size_t p = tail_len - kEndSize + 1; p-- > 0;) {
    if (le32(tail, p) == kEndSig && p + kEndSize + le16(tail, p + 20) <= tail_len) {
      end_at = p;
      break;
    }
  }
  if (end_at == std::string_view::npos) return Err(ZipError{ZipErrorKind::EndRecordNotFound});
  uint64_t disk = le16(tail, end_at + 4);
  uint64_t cd_disk = le16(tail, end_at + 6);
  uint64_t count_here = le16(tail, end_at + 8);
  uint64_t count = le16(tail, end_at + 10);
  uint64_t cd_size = le32(tail, end_at + 12);
  uint64_t cd_offset = le32(tail, end_at + 16);
  const uint64_t end_pos = tail_start + end_at;
  uint64_t directory_limit = end_pos;  // the directory must end before the end records

  // ZIP64: a locator immediately before the end record points at the ZIP64 end record.
  if (end_pos >= kZip64LocatorSize) {
    std::string lbuf;
    auto loc_r = fetch(source, end_pos - kZip64LocatorSize, kZip64LocatorSize, lbuf);
    if (!loc_r) return Err(read_failed(loc_r.error()));
    const std::string_view loc = *loc_r;
    if (le32(loc, 0) == kZip64LocatorSig) {
      if (le32(loc, 4) != 0 || le32(loc, 16) > 1) return Err(ZipError{ZipErrorKind::MultiDisk});
      const uint64_t z64_pos = le64(loc, 8);
      const uint64_t locator_pos = end_pos - kZip64LocatorSize;
      if (z64_pos > locator_pos || locator_pos - z64_pos < kZip64EndSize)
        return Err(ZipError{ZipErrorKind::InvalidZip64EndRecord});
      std::string zbuf;
      auto z_r = fetch(source, z64_pos, kZip64EndSize, zbuf);
      if (!z_r) return Err(read_failed(z_r.error()));
      const std::string_view z = *z_r;
      if (le32(z, 0) != kZip64EndSig) return Err(ZipError{ZipErrorKind::InvalidZip64EndRecord});
      disk = le32(z, 16);
      cd_disk = le32(z, 20);
      count_here = le64(z, 24);
      count = le64(z, 32);
      cd_size = le64(z, 40);
      cd_offset = le64(z, 48);
      directory_limit = z64_pos;
    }
  }
  if (disk != 0 || cd_disk != 0 || count_here != count) return Err(ZipError{ZipErrorKind::MultiDisk});
  if (cd_offset > directory_limit || cd_size > directory_limit - cd_offset)
    return Err(ZipError{ZipErrorKind::CentralDirectoryOutOfBounds});

  ZipReader reader(source);
  // The names are views into the directory: into the source when it is held in memory,
  // else into the copy read here, which the reader keeps.
  if (!source.view()) reader.directory_ = std::make_unique<std::string>();
  auto cd_r = fetch(source, cd_offset, static_cast<size_t>(cd_size), reader.directory_ ? *reader.directory_ : buf);
  if (!cd_r) return Err(read_failed(cd_r.error()));
  const std::string_view cd = *cd_r;

  // Never reserve from the declared count alone: every record takes 46 bytes at least.
  reader.entries_.reserve(static_cast<size_t>(std::min<uint64_t>(count, cd.size() / kCentralSize)));
  size_t p = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const ZipError bad{ZipErrorKind::InvalidCentralDirectory, {}, cd_offset + p};
    if (cd.size() - p < kCentralSize || le32(cd, p) != kCentralSig) return Err(bad);
    const size_t name_len = le16(cd, p + 28);
    const size_t extra_len = le16(cd, p + 30);
    const size_t comment_len = le16(cd, p + 32);
    if (cd.size() - p - kCentralSize < name_len + extra_len + comment_len) return Err(bad);
    ZipEntry e;
    e.flags = le16(cd, p + 8);
    e.method = le16(cd, p + 10);
    e.crc32 = le32(cd, p + 16);
    e.compressed_size = le32(cd, p + 20);
    e.uncompressed_size = le32(cd, p + 24);
    e.local_header_offset = le32(cd, p + 42);
    e.name = cd.substr(p + kCentralSize, name_len);
    if (!is_valid_utf8(e.name)) e.name = reader.decoded_names_.emplace_front(detail::cp437_to_utf8(e.name));
    const bool need_usize = e.uncompressed_size == kEscape32;
    const bool need_csize = e.compressed_size == kEscape32;
    const bool need_offset = e.local_header_offset == kEscape32;
    if ((need_usize || need_csize || need_offset) &&
        !apply_zip64_extra(cd.substr(p + kCentralSize + name_len, extra_len), need_usize, need_csize,
                           need_offset, e))
      return Err(bad);
    reader.entries_.push_back(std::move(e));
    p += kCentralSize + name_len + extra_len + comment_len;
  }
  return reader;
}

Result<uint64_t, ZipError> ZipReader::locate(size_t index) {
  const ZipEntry& e = entries_[index];
  if ((e.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || e.method == kMethodAes)
    return Err(ZipError{ZipErrorKind::EncryptedEntry, std::string(e.name)});
  if (e.method != kMethodStored && e.method != kMethodDeflate)
    return Err(ZipError{ZipErrorKind::UnsupportedMethod, std::string(e.name), e.method});
  const uint64_t size = source_->size();
  const uint64_t lh = e.local_header_offset;
  if (lh > size || size - lh < kLocalSize) return Err(ZipError{ZipErrorKind::InvalidLocalHeader, std::string(e.name)});
  std::string buf;
  auto h_r = fetch(*source_, lh, kLocalSize, buf);
  if (!h_r) return Err(read_failed(h_r.error()));
  const std::string_view h = *h_r;
  if (le32(h, 0) != kLocalSig) return Err(ZipError{ZipErrorKind::InvalidLocalHeader, std::string(e.name)});
  if ((le16(h, 6) & kFlagEncrypted) != 0) return Err(ZipError{ZipErrorKind::EncryptedEntry, std::string(e.name)});
  const uint64_t data = lh + kLocalSize + le16(h, 26) + le16(h, 28);
  if (data > size || e.compressed_size > size - data)
    return Err(ZipError{ZipErrorKind::EntryDataOutOfBounds, std::string(e.name)});
  return data;
}

Result<ZipReadOutcome, IoError> ZipReader::read(size_t index, uint64_t data_offset, uint64_t cap,
                                                GrowableBytes& out) {
  return read_with(index, data_offset, cap, out, inflater_, nullptr);
}

Result<ZipReadOutcome, IoError> ZipReader::read_concurrently(size_t index, uint64_t data_offset, uint64_t cap,
                                                             GrowableBytes& out,
                                                             std::unique_ptr<detail::Inflater>& inflater) const {
  assert(reads_concurrently());
  return read_with(index, data_offset, cap, out, inflater, nullptr);
}

Result<ZipReadOutcome, IoError> ZipReader::read(size_t index, uint64_t data_offset, uint64_t cap,
                                                SharedBytes& out) {
  GrowableBytes buffer;
  return read_with(index, data_offset, cap, buffer, inflater_, &out);
}

Result<ZipReadOutcome, IoError> ZipReader::read_concurrently(size_t index, uint64_t data_offset, uint64_t cap,
                                                             SharedBytes& out,
                                                             std::unique_ptr<detail::Inflater>& inflater) const {
  assert(reads_concurrently());
  GrowableBytes buffer;
  return read_with(index, data_offset, cap, buffer, inflater, &out);
}

bool ZipReader::reads_concurrently() const { return source_->view().has_value(); }

Result<ZipReadOutcome, IoError> ZipReader::read_with(size_t index, uint64_t data_offset, uint64_t cap,
                                                     GrowableBytes& out, std::unique_ptr<detail::Inflater>& inflater,
                                                     SharedBytes* shared) const {
  if (shared != nullptr) *shared = SharedBytes();
  const ZipEntry& e = entries_[index];
  const uint64_t declared = e.uncompressed_size;
  // One byte beyond what may be kept tells "more than allowed" from "exactly".
  const uint64_t produce_cap = saturating_add(std::min(cap, declared), 1);
  const std::optional<std::string_view> memory = source_->view();
  out.clear();
  uint32_t crc = 0;
  size_t produced = 0;
  // A stream of an archive in memory that inflated to its end is kept for the entries
  // equal to it; it is taken only where inflating would have produced all of it.
  std::string_view stream;
  std::shared_ptr<const detail::InflatedMemo::Inflated> inflated;
  if (e.method != kMethodStored && memory) {
    stream = memory->substr(static_cast<size_t>(data_offset), static_cast<size_t>(e.compressed_size));
    if (declared <= cap) inflated = detail::InflatedMemo::shared().find(stream, declared, e.crc32);
  }
  bool keep_inflated = false;
  // Whether a stream inflated here is worth keeping in the memo of inflated streams.
  const bool worth_keeping = memory.has_value() && declared <= detail::InflatedMemo::kMaxEntryBytes;
  // libdeflate's whole read of the stream. A file's stream is read whole first; a failed
  // read is met again, and reported, by zlib's steps.
  const auto libdeflate_reads = [&] {
    if (memory) return inflated_whole(stream, declared, e.crc32, out, inflater);
    std::string input(static_cast<size_t>(e.compressed_size), '\0');
    return source_->read_at(data_offset, input.data(), input.size()).ok() &&
           inflated_whole(input, declared, e.crc32, out, inflater);
  };

  try {
    if (e.method == kMethodStored) {
      // The compressed size has been checked against the archive, so this buffer is
      // bounded by real bytes.
      const size_t n = static_cast<size_t>(std::min(e.compressed_size, produce_cap));
      if (!out.resize(n)) return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
      for (size_t at = 0; at < n;) {
        const size_t step = std::min(n - at, kFileInputChunk);
        if (memory) {
          std::memcpy(out.data() + at, memory->data() + data_offset + at, step);
        } else if (auto r = source_->read_at(data_offset + at, out.data() + at, step); !r) {
          return Err(IoError{IoErrorKind::Os, std::string(e.name), r.error()});
        }
        crc = crc32_of(crc, out.data() + at, step);
        at += step;
      }
      produced = n;
    } else if (inflated) {
      // Copied even into bytes to share: two equal entries of one archive keep bytes of
      // their own, since the open tells the reads of its parts apart by their address.
      if (!out.resize(inflated->output.size())) return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
      std::memcpy(out.data(), inflated->output.data(), inflated->output.size());
      crc = inflated->crc32;
      produced = inflated->output.size();
    } else if (inflates_whole_first(declared, e.compressed_size, cap) && libdeflate_reads()) {
      crc = e.crc32;
      produced = declared;
      keep_inflated = worth_keeping;
    } else {
      keep_inflated = worth_keeping;
      if (!inflater) inflater = std::make_unique<detail::Inflater>();
      if (!inflater->start()) return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
      z_stream& z = inflater->z;
      // inflateReset leaves the input alone: an entry that failed left its unread bytes
      // there, and the next entry must not start from them.
      z.avail_in = 0;
      uint64_t in_pos = data_offset;
      uint64_t in_left = e.compressed_size;
      if (!out.resize(static_cast<size_t>(
              std::min(produce_cap, saturating_add(saturating_add(e.compressed_size, e.compressed_size),
                                                   kMinOutputBuffer)))))
        return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
      for (;;) {
        if (z.avail_in == 0 && in_left > 0) {
          const size_t take = static_cast<size_t>(std::min<uint64_t>(in_left, memory ? kMemoryInputChunk : kFileInputChunk));
          if (memory) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(memory->data() + in_pos));
          } else {
            inflater->input.resize(kFileInputChunk);
            if (auto r = source_->read_at(in_pos, inflater->input.data(), take); !r)
              return Err(IoError{IoErrorKind::Os, std::string(e.name), r.error()});
            z.next_in = reinterpret_cast<Bytef*>(inflater->input.data());
          }
          z.avail_in = static_cast<uInt>(take);
          in_pos += take;
          in_left -= take;
        }
        if (produced == out.size()) {
          if (out.size() >= produce_cap) break;  // more output than may be kept
          if (!out.resize(static_cast<size_t>(
                  std::min<uint64_t>(produce_cap, std::max(out.size() * 2, kMinOutputBuffer)))))
            return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
        }
        const size_t room = std::min(out.size() - produced, kOutputStep);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t got = room - z.avail_out;
        crc = crc32_of(crc, out.data() + produced, got);
        produced += got;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR && (z.avail_in != 0 || in_left != 0)) continue;
        if (rc == Z_BUF_ERROR) return Err(IoError{IoErrorKind::TruncatedData, std::string(e.name)});
        if (rc == Z_MEM_ERROR) return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
        return Err(IoError{IoErrorKind::CorruptData, std::string(e.name)});
      }
      z.avail_in = 0;
      // Trimmed to what was produced (in place): the entry keeps no spare capacity.
      if (!out.resize(produced)) return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return Err(IoError{IoErrorKind::OutOfMemory, std::string(e.name)});
  }

  if (produced > declared) return Err(IoError{IoErrorKind::SizeAboveDeclared, std::string(e.name), 0, declared});
  if (produced > cap) return ZipReadOutcome::LimitExceeded;
  if (produced < declared)
    return Err(IoError{IoErrorKind::SizeBelowDeclared, std::string(e.name), 0, declared, produced});
  if (crc != e.crc32) return Err(IoError{IoErrorKind::CrcMismatch, std::string(e.name)});
  // Out of memory here throws, as making the part of the buffer did after the read.
  if (shared != nullptr) *shared = SharedBytes(std::move(out));
  if (keep_inflated) {
    try {
      detail::InflatedMemo::shared().remember(stream, shared != nullptr ? *shared : SharedBytes(out.view()), crc);
    } catch (const std::bad_alloc&) {
      // Not kept: the next equal stream is inflated again.
    }
  }
  return ZipReadOutcome::Complete;
}

}  // namespace tavro::opc
