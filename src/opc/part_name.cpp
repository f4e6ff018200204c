// Tested by tests/cpp/opc/part_name_test.cpp.
#include "opc/part_name.h"

#include "core/ascii.h"

namespace tavro::opc {

static_assert(std::string_view("\x80") > std::string_view("a"),
              "string_view compares bytes as unsigned");

namespace {

// Whether `body` is segments joined by single "/"s, none of them "", "." or "..":
// normalising "/" + body gives it back unchanged. Nearly every stored name and target
// is of this form, which a look at each of its few segments tells.
bool is_plain_path(std::string_view body) {
  // A segment of at most two bytes that starts and ends with a dot is "." or "..".
  const auto not_kept = [&](size_t from, size_t to) {
    return to == from || (to - from <= 2 && body[from] == '.' && body[to - 1] == '.');
  };
  for (size_t from = 0;;) {
    const size_t slash = body.find('/', from);
    if (not_kept(from, slash == std::string_view::npos ? body.size() : slash)) return false;
    if (slash == std::string_view::npos) return true;
    from = slash + 1;
  }
}

// Pushes the segments of `name` on the stack of segments `out` holds: each pushed segment
// is appended behind a "/", and ".." truncates back to the previous "/". A name that
// ends in "/" can be followed by another without a segment spanning the two.
void push_segments(std::string_view name, std::string& out) {
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t end = name.find('/', pos);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view seg = name.substr(pos, end - pos);
    if (seg.empty() || seg == ".") {
      // skipped
    } else if (seg == "..") {
      const size_t slash = out.rfind('/');
      if (slash != std::string::npos) out.resize(slash);
    } else {
      out.push_back('/');
      out.append(seg);
    }
    pos = end + 1;
  }
}

void normalize_into(std::string_view name, std::string& out) {
  out.clear();
  const std::string_view body = name.starts_with('/') ? name.substr(1) : name;
  if (is_plain_path(body)) {
    out.reserve(body.size() + 1);
    out.push_back('/');
    out.append(body);
    return;
  }
  out.reserve(name.size() + 1);
  push_segments(name, out);
  if (out.empty()) out.push_back('/');
}

}  // namespace

std::string normalize_part_name(std::string_view name) {
  std::string out;
  normalize_into(name, out);
  return out;
}

void assign_normalized_part_name(std::string_view name, std::string& out) { normalize_into(name, out); }

void assign_part_name_key(std::string_view name, std::string& out) {
  normalize_into(name, out);
  for (char& c : out) c = ascii_lower(c);
}

std::string part_name_key(std::string_view name) {
  std::string out;
  assign_part_name_key(name, out);
  return out;
}

std::string normalize_part_name_under(std::string_view directory, std::string_view name) {
  std::string out;
  // The joined name is "/" + dir + name, its body dir + name, whose segments are those
  // of dir without its final "/" followed by those of name.
  const std::string_view dir = directory.starts_with('/') ? directory.substr(1) : directory;
  if (is_plain_path(name) && (dir.empty() || is_plain_path(dir.substr(0, dir.size() - 1)))) {
    out.reserve(dir.size() + name.size() + 1);
    out.push_back('/');
    out.append(dir);
    out.append(name);
    return out;
  }
  out.reserve(directory.size() + name.size() + 1);
  push_segments(directory, out);
  push_segments(name, out);
  if (out.empty()) out.push_back('/');
  return out;
}

}  // namespace tavro::opc
