/*
 * Lays out a ZIP archive in one string: the prefix, a local header and payload for each entry, the
 * central directory, and the end records. The central directory grows in a second string during
 * the same loop, because its records need the offsets the local headers land on. Values a test
 * sets by hand are written without any check against the data; the rest are derived from it.
 */
#include "support/zip_builder.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "opc/detail/le_bytes.h"

namespace tavro::opc::testing {

using detail::put_le16;
using detail::put_le32;
using detail::put_le64;

std::string deflate_raw(const std::string& data) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  // Negative window bits give a bare DEFLATE stream without zlib's header and checksum, which is
  // what ZIP method 8 holds.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // deflateBound is the worst case, so a single Z_FINISH call can complete the stream; the string
  // is cut to the real length afterwards.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string build_zip(const std::vector<TestEntry>& entries, const ArchiveOptions& options) {
  std::string out = options.prefix;
  std::string cd;
  for (const TestEntry& e : entries) {
    const std::string payload = e.payload ? *e.payload : e.method == 8 ? deflate_raw(e.data) : e.data;
    // The checksum and the size come from `data` even when `payload` is overridden, so a custom
    // payload does not alter them.
    const uint32_t crc = e.crc ? *e.crc
                               : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                             static_cast<uInt>(e.data.size())));
    const uint64_t usize = e.declared_size ? *e.declared_size : e.data.size();
    // Must be read before the local header is appended. The prefix counts: after a 10-byte prefix
    // the first entry is at 10.
    const uint64_t offset = out.size();
    std::string extra;
    if (e.zip64_extra) {
      put_le16(extra, 1);
      // Three 8-byte values follow: uncompressed size, compressed size, offset.
      put_le16(extra, 24);
      put_le64(extra, usize);
      put_le64(extra, payload.size());
      put_le64(extra, offset);
    }
    // The part both headers share, so an overridden value reads the same in the local and the
    // central one. All-ones sizes refer the reader to the ZIP64 extra field, and then
    // declared_compressed_size has no effect.
    auto fields = [&](std::string& s) {
      put_le16(s, e.flags);
      put_le16(s, e.method);
      put_le16(s, 0);
      put_le16(s, 0x21);
      put_le32(s, crc);
      put_le32(s, e.zip64_extra ? 0xFFFFFFFF : e.declared_compressed_size.value_or(static_cast<uint32_t>(payload.size())));
      put_le32(s, e.zip64_extra ? 0xFFFFFFFF : static_cast<uint32_t>(usize));
      put_le16(s, static_cast<uint16_t>(e.name.size()));
      put_le16(s, static_cast<uint16_t>(extra.size()));
    };
    // Only the local signature changes; the central record still points here.
    put_le32(out, e.bad_local_signature ? 0x04034b51 : 0x04034b50);
    put_le16(out, 20);
    fields(out);
    out += e.name;
    out += extra;
    out += payload;

    put_le32(cd, 0x02014b50);
    put_le16(cd, 0x0314);
    put_le16(cd, 20);
    fields(cd);
    put_le16(cd, 0);  // comment
    put_le16(cd, 0);  // disk
    put_le16(cd, 0);  // internal
    // The Unix file mode sits in the upper half of the external attributes.
    put_le32(cd, 0100644u << 16);
    put_le32(cd, e.zip64_extra ? 0xFFFFFFFF : static_cast<uint32_t>(offset));
    cd += e.name;
    cd += extra;
  }
  const uint64_t cd_offset = out.size();
  out += cd;
  if (options.zip64_end) {
    const uint64_t z64 = out.size();
    put_le32(out, 0x06064b50);
    // The record's length without its signature and this field: 2+2+4+4 bytes, then four 8-byte
    // values, 44 in all.
    put_le64(out, 44);
    put_le16(out, 45);
    put_le16(out, 45);
    put_le32(out, 0);
    put_le32(out, 0);
    put_le64(out, entries.size());
    put_le64(out, entries.size());
    put_le64(out, cd.size());
    put_le64(out, cd_offset);
    put_le32(out, 0x07064b50);
    put_le32(out, 0);
    put_le64(out, z64);
    put_le32(out, 1);
  }
  put_le32(out, 0x06054b50);
  put_le16(out, options.disk);
  put_le16(out, 0);
  // All-ones values point to the ZIP64 record. Without it, the entry count must fit 16 bits, and
  // the directory's size and offset 32.
  put_le16(out, options.zip64_end ? 0xFFFF : static_cast<uint16_t>(entries.size()));
  put_le16(out, options.zip64_end ? 0xFFFF : static_cast<uint16_t>(entries.size()));
  put_le32(out, options.zip64_end ? 0xFFFFFFFF : static_cast<uint32_t>(cd.size()));
  put_le32(out, options.zip64_end ? 0xFFFFFFFF : static_cast<uint32_t>(cd_offset));
  put_le16(out, static_cast<uint16_t>(options.comment.size()));
  out += options.comment;
  return out;
}

}  // namespace tavro::opc::testing
