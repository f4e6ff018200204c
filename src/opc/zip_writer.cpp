// Tested by tests/cpp/opc/zip_writer_test.cpp.
#include "opc/zip_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include "opc/detail/le_bytes.h"
#include "opc/detail/zip_records.h"

namespace tavro::opc {

namespace detail {

// One raw-DEFLATE state at the archive's fixed settings, reset for every entry.
class Deflater {
 public:
  Deflater() { std::memset(&z, 0, sizeof z); }
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool start() {
    if (!ready) {
      ready = deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
      return ready;
    }
    return deflateReset(&z) == Z_OK;
  }

  static constexpr int kLevel = 6;
  static constexpr int kMemLevel = 8;
  z_stream z;
  bool ready = false;
};

}  // namespace detail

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
constexpr size_t kZlibChunk = size_t{1} << 30;   // avail_in and avail_out are 32-bit

// Grows `out` to `size` bytes (at least its size), keeping its first `used`. std::string's
// own growth gives at least twice the old capacity, so a buffer grown in steps to the
// size of a large entry would end up to twice as large as asked; this one ends with the
// capacity asked for. The old buffer is freed once its bytes are copied, so the step
// costs what a std::string growth costs: both buffers for the time of the copy.
void grow_exactly(std::string& out, size_t used, size_t size) {
  std::string bigger;
  bigger.reserve(size);
  bigger.append(out.data(), used);
  bigger.resize(size);
  out.swap(bigger);
}

// The compressed buffer starts this large (or at deflateBound, when that is smaller),
// and every growth adds at least this much.
constexpr size_t kMinCompressedBuffer = size_t{64} << 10;

// The size the full compressed buffer grows to: the output projected from deflate's ratio
// so far over the whole input, with an eighth to spare, at least half as large again as
// now, and deflateBound at most while that is still above the buffer (it always is: the
// bound holds the whole output; doubling is only a fallback).
size_t next_compressed_size(size_t produced, uint64_t taken, size_t input, size_t bound) {
  const double ratio = taken == 0 ? 1.0 : static_cast<double>(produced) / static_cast<double>(taken);
  const double projected = ratio * static_cast<double>(input);
  size_t next = std::max(produced + produced / 2,
                         static_cast<size_t>(std::min(projected + projected / 8, static_cast<double>(bound))) +
                             kMinCompressedBuffer);
  if (produced < bound) return std::min(next, bound);
  return produced * 2 + 64;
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

}  // namespace

Result<void, IoError> StringZipSink::write(std::string_view bytes) {
  out_->append(bytes);
  return Ok{};
}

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

ZipWriter::ZipWriter(ZipSink& sink) : sink_(&sink) {}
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
  if (data.size() > kMax32) return Err(ZipError{ZipErrorKind::EntryTooLarge, pending_name_});
  if (position_ >= kMax32) return Err(ZipError{ZipErrorKind::ArchiveTooLarge});

  if (!deflater_) deflater_ = std::make_unique<detail::Deflater>();
  if (!deflater_->start()) return Err(IoError{IoErrorKind::OutOfMemory, pending_name_});
  z_stream& z = deflater_->z;
  const uLong crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size());
  size_t produced = 0;
  try {
    // The buffer starts small and grows by what deflate has made of the input taken so
    // far, projected over the whole input, never past deflateBound: a large part no
    // longer holds a buffer of its own size (XML deflates to a tenth or less) for the
    // writer's life. The output does not depend on how the buffer is split.
    const size_t bound = deflateBound(&z, static_cast<uLong>(data.size()));
    const size_t first = std::min(bound, kMinCompressedBuffer);
    if (compressed_.size() < first) grow_exactly(compressed_, 0, first);
    size_t consumed = 0;
    for (;;) {
      if (z.avail_in == 0 && consumed < data.size()) {
        const size_t take = std::min(data.size() - consumed, kZlibChunk);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
        z.avail_in = static_cast<uInt>(take);
        consumed += take;
      }
      if (produced == compressed_.size())
        grow_exactly(compressed_, produced, next_compressed_size(produced, z.total_in, data.size(), bound));
      const size_t room = std::min(compressed_.size() - produced, kZlibChunk);
      z.next_out = reinterpret_cast<Bytef*>(compressed_.data() + produced);
      z.avail_out = static_cast<uInt>(room);
      const int rc = deflate(&z, consumed == data.size() ? Z_FINISH : Z_NO_FLUSH);
      produced += room - z.avail_out;
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) return Err(IoError{IoErrorKind::OutOfMemory, pending_name_});
    }
  } catch (const std::bad_alloc&) {
    return Err(IoError{IoErrorKind::OutOfMemory, pending_name_});
  }
  if (produced > kMax32) return Err(ZipError{ZipErrorKind::EntryTooLarge, pending_name_});
  const uint64_t entry_end = position_ + 30 + pending_name_.size() + produced;
  if (entry_end >= kMax32) return Err(ZipError{ZipErrorKind::ArchiveTooLarge});

  Record rec{std::move(pending_name_), static_cast<uint32_t>(crc), static_cast<uint32_t>(produced),
             static_cast<uint32_t>(data.size()), static_cast<uint32_t>(position_)};
  std::string header;
  header.reserve(30 + rec.name.size());
  put_le32(header, kLocalSig);
  put_shared_fields(header, rec.name, rec.crc32, rec.compressed_size, rec.uncompressed_size);
  header += rec.name;
  TAVRO_TRY(sink_->write(header));
  TAVRO_TRY(sink_->write(std::string_view(compressed_.data(), produced)));
  position_ = entry_end;
  records_.push_back(std::move(rec));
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
