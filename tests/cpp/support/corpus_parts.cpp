// The corpus walk shared by the property corpus checks.
#include "support/corpus_parts.h"

#include <cstdint>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "opc/zip_reader.h"
#include "oxml/common/property_reading.h"
#include "opc/zip_source.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/ns_reader.h"
#include "support/corpus_archives.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml::testing {
namespace {

// 64 * 1,048,576 = 67,108,864 bytes. Every read in read_entry gets this limit, the content-types
// entry included.
constexpr uint64_t kMaxPartSize = 64u << 20;

// Both substrings must be present: the ending alone would also let in the "styles+xml" type of a
// spreadsheet, whose name holds "spreadsheetml" instead. An empty type matches nothing.
bool wanted_content_type(std::string_view type) {
  for (std::string_view t : {"document.main+xml", "template.main+xml", "header+xml", "footer+xml", "styles+xml"})
    if (type.find(t) != std::string_view::npos && type.find("wordprocessingml") != std::string_view::npos)
      return true;
  return false;
}

std::optional<std::string> read_entry(opc::ZipReader& zip, size_t i) {
  auto at = zip.locate(i);
  if (!at) return std::nullopt;
  GrowableBytes out;
  auto r = zip.read(i, *at, kMaxPartSize, out);
  // A read can fail with an error or end with an outcome other than Complete. Both give nothing,
  // so a partly inflated part never reaches the checks.
  if (!r || *r != opc::ZipReadOutcome::Complete) return std::nullopt;
  return std::string(out.view());
}

// Part names ("/word/document.xml") of the wanted content types, from the overrides.
std::set<std::string> wanted_parts(std::string_view content_types) {
  std::set<std::string> out;
  xml::Reader reader(content_types);
  for (;;) {
    auto ev = reader.next();
    // An XML error ends the loop just as the end of input does, and the names gathered before it
    // are kept.
    if (!ev || ev->is_eof()) break;
    if (!ev->is_tag() || xml::local_name(ev->name) != "Override") continue;
    // The two attributes may come in either order, so both are collected per tag and judged only
    // after the attribute loop.
    std::string name, type;
    xml::Attributes attrs(ev->content);
    for (;;) {
      auto a = attrs.next();
      if (!a || !a->has_value()) break;
      auto v = xml::unescape((*a)->value);
      if (!v) break;
      if ((*a)->name == "PartName") name = *v;
      if ((*a)->name == "ContentType") type = *v;
    }
    // An Override without a PartName adds an empty string, which matches no entry because
    // corpus_parts looks names up with a leading slash.
    if (wanted_content_type(type)) out.insert(name);
  }
  return out;
}

}  // namespace

const std::vector<CorpusPart>& corpus_parts() {
  // The lambda runs once, on the first call; later calls return the same vector, so references to
  // its parts stay valid.
  static const std::vector<CorpusPart> parts = [] {
    std::vector<CorpusPart> out;
    for (const auto& f : tavro::testing::corpus_documents()) {
      const std::optional<std::string> bytes = tavro::testing::read_file(f);
      if (!bytes) continue;
      // Entry by entry: a part that cannot be read leaves the others of its archive.
      opc::MemoryZipSource source(*bytes);
      auto zip = opc::ZipReader::open(source);
      if (!zip) continue;  // a few corpus files are deliberately not plain archives
      std::set<std::string> wanted;
      // A pass of its own, because the content types may stand after the parts they describe. If
      // they cannot be read, `wanted` stays empty and the archive adds no parts.
      for (size_t i = 0; i < zip->entries().size(); ++i) {
        if (zip->entries()[i].name != "[Content_Types].xml") continue;
        if (auto ct = read_entry(*zip, i)) wanted = wanted_parts(*ct);
      }
      for (size_t i = 0; i < zip->entries().size(); ++i) {
        // Part names begin with a slash and entry names do not: "word/document.xml" is looked up
        // as "/word/document.xml".
        if (!wanted.count(str_cat({"/", zip->entries()[i].name}))) continue;
        if (auto data = read_entry(*zip, i))
          out.push_back({str_cat({f.filename().string(), "!", zip->entries()[i].name}), std::move(*data)});
      }
    }
    return out;
  }();
  return parts;
}

bool open_container(OpenedContainer& container, const WordPrefixScope& parent) {
  auto start = container.reader.next();
  if (!start || !start->is_tag()) return false;
  container.start_tag = start->content;
  auto scope = extend_namespace_scope(start->content, parent);
  auto decls = collect_word_namespace_declarations(start->content, parent);
  // On this failure `start_tag` is already set, but `scope` and `bindings` are untouched.
  if (!scope || !decls) return false;
  container.scope = std::move(*scope);
  container.bindings = apply_namespace_declarations({}, *decls);
  return true;
}

void report_failures(const std::vector<std::string>& failures) {
  // With 100 failures the test shows 40 messages and then "100 problems".
  for (size_t i = 0; i < failures.size() && i < 40; ++i) ADD_FAILURE() << failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " problems";
}

bool Kept::take_fragment(std::string_view start_tag_raw) {
  const std::string prefix = str_cat({"<", start_tag_raw});
  for (auto it = fragments.begin(); it != fragments.end(); ++it) {
    if (it->starts_with(prefix)) {
      // Each match uses its fragment up, so two equal tags in the source need two kept fragments.
      fragments.erase(it);
      return true;
    }
  }
  return false;
}

bool Kept::take_attribute(const std::string& name, const std::string& value) {
  auto it = attributes.find({name, value});
  if (it == attributes.end()) return false;
  // Erasing by iterator removes one pair; erasing by value would remove all equal pairs at once.
  attributes.erase(it);
  return true;
}

void Kept::keep_attributes(const std::vector<ExtraAttribute>& list) {
  for (const ExtraAttribute& a : list) attributes.insert({a.name.str(), a.value.str()});
}

// The slots are dropped here, so a later match does not tell which child held the attribute.
void Kept::keep_attributes(const std::vector<ModelledChildAttributes>& list) {
  for (const ModelledChildAttributes& m : list) keep_attributes(m.attributes);
}

void Kept::take_attributes(std::string_view tag, const std::function<bool(std::string_view name)>& modelled,
                           std::string_view where, std::string_view owner, std::vector<std::string>& missing) {
  xml::Attributes attrs(tag);
  // A malformed attribute ends the walk; the reader under test has reported it.
  (void)xml::for_each_attribute(attrs, [&](const xml::Attribute& a) {
    if (xml::is_namespace_declaration(a.name) || modelled(a.name)) return;
    auto value = decode_attribute_value(a.value);
    // Kept values are decoded, so the source value is decoded before the comparison. One that does
    // not decode is counted as missing.
    if (!value || !take_attribute(std::string(a.name), *value))
      missing.push_back(str_cat({where, ": attribute ", a.name, " of ", owner}));
  });
}

void walk_containers(const CorpusPart& part, std::initializer_list<std::string_view> names,
                     std::vector<std::string>& failures, const ContainerVisit& visit) {
  xml::Reader reader(part.bytes);
  // The empty scope at the bottom stands for the parent of the root element, and the size check on
  // end tags keeps it from being popped.
  std::vector<WordPrefixScope> scopes{WordPrefixScope{}};
  for (;;) {
    auto ev = reader.next();
    if (!ev) {
      failures.push_back(str_cat({part.where, ": XML error ", ev.error().to_string()}));
      return;
    }
    if (ev->is_eof()) return;
    if (ev->is_end()) {
      if (scopes.size() > 1) scopes.pop_back();
      continue;
    }
    if (!ev->is_tag()) continue;
    // This refers into the vector, so it must not be used after the push_back below.
    const WordPrefixScope& parent = scopes.back();
    std::string_view local;
    // `local` views the caller's name, not the tag's, so `visit` gets the name without the prefix
    // used in the part.
    for (std::string_view name : names)
      if (is_word_qname(ev->name, name, parent)) local = name;
    if (local.empty() || ev->is_empty()) {
      if (ev->is_start()) {
        auto inner = extend_namespace_scope(ev->content, parent);
        // ASSERT_TRUE returns from this function, so a failure here ends the walk of the part.
        ASSERT_TRUE(inner) << part.where;
        scopes.push_back(std::move(*inner));
      }
      continue;
    }
    const std::string where = str_cat({part.where, " @", std::to_string(ev->begin)});
    // The capture reads through the matching end tag. That is why no scope is pushed for this
    // element, and why a wanted element nested inside it is not visited on its own.
    auto bytes = xml::capture_element_as_raw_xml(reader, *ev);
    ASSERT_TRUE(bytes) << where;
    visit(local, where, *bytes, parent);
  }
}

}  // namespace tavro::oxml::testing
