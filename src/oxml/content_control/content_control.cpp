// Tested by tests/cpp/oxml/content_control/content_control_test.cpp.
//
// One loop over the children of w:sdt, one over those of w:sdtPr and one over those of
// w:sdtContent; every child is consumed whole (by its reader, by capture or as an empty
// tag), so each loop meets only its own element's end tag. A nested control is captured
// and read again through parse_content_control_fragment, whose depth counter bounds the
// recursion through controls and the tables inside them.
#include "oxml/content_control/content_control.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/nesting_guard.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// One row per SdtControlType. The local name is what control_type_of matches and what a type's
// source copy stores as its value; the element is the full name handed out by
// sdt_control_type_element.
struct TypeName {
  SdtControlType type;
  std::string_view local;
  std::string_view element;
};

// Rows stand in the order of the enumerators, because the two name functions at the end index this
// table by the enum's numeric value. Reordering either side alone would give a type another type's
// names.
constexpr std::array<TypeName, 15> kTypeNames = {{
    {SdtControlType::RichText, "richText", "w:richText"},
    {SdtControlType::PlainText, "text", "w:text"},
    {SdtControlType::Picture, "picture", "w:picture"},
    {SdtControlType::CheckBox, "checkbox", "w14:checkbox"},
    {SdtControlType::ComboBox, "comboBox", "w:comboBox"},
    {SdtControlType::DropDownList, "dropDownList", "w:dropDownList"},
    {SdtControlType::Date, "date", "w:date"},
    {SdtControlType::DocumentPartList, "docPartList", "w:docPartList"},
    {SdtControlType::DocumentPartObject, "docPartObj", "w:docPartObj"},
    {SdtControlType::Group, "group", "w:group"},
    {SdtControlType::RepeatingSection, "repeatingSection", "w15:repeatingSection"},
    {SdtControlType::RepeatingSectionItem, "repeatingSectionItem", "w15:repeatingSectionItem"},
    {SdtControlType::Citation, "citation", "w:citation"},
    {SdtControlType::Equation, "equation", "w:equation"},
    {SdtControlType::Bibliography, "bibliography", "w:bibliography"},
}};
// Catches an enumerator added without its row, or a row without its enumerator, as long as
// Bibliography stays last. It compares counts only, so two swapped rows would still compile.
static_assert(static_cast<size_t>(SdtControlType::Bibliography) + 1 == kTypeNames.size());

// The controls being read on this thread, outermost first: nesting goes through
// captured bytes read again, so the count lives beside the reading.
struct ControlNesting {};
using DepthGuard = detail::NestingGuard<ControlNesting>;

// The namespace URI the prefix of `qname` is bound to in `scope`, or nothing.
std::optional<std::string> bound_namespace(std::string_view qname, const WordPrefixScope& scope) {
  const std::string_view prefix = xml::name_prefix(qname);
  for (const NamespaceBinding& b : collect_recorded_bindings(scope))
    if (b.prefix == prefix) return b.namespace_uri;  // the first record is the one in force
  return std::nullopt;
}

// The control type a child of w:sdtPr names: one of the fifteen local names under a
// Word prefix, or under a prefix bound to the Word 2010 or 2012 extensions.
std::optional<SdtControlType> control_type_of(std::string_view qname, const WordPrefixScope& scope) {
  // With one colon, or none, the searches from both ends agree. For "a:b:c" rfind gives 3 and find
  // gives 1, so the name is refused.
  const size_t colon = qname.rfind(':');
  if (qname.find(':') != colon) return std::nullopt;  // two colons
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  for (const TypeName& t : kTypeNames) {
    // Local names are unique in the table, so the first match settles the answer: if its prefix is
    // neither Word's nor bound to an extension, no later row could fit. The prefix text itself is
    // free, so "x:checkbox" is a CheckBox when x is bound to the 2010 namespace.
    if (t.local != local) continue;
    if (is_word_qname(qname, local, scope)) return t.type;
    const std::optional<std::string> uri = bound_namespace(qname, scope);
    if (uri && (*uri == kWord2010Namespace || *uri == kWord2012Namespace)) return t.type;
    return std::nullopt;
  }
  return std::nullopt;
}

// The Word prefix entries of a scope, without its binding records.
WordPrefixScope word_prefixes_of(const WordPrefixScope& scope) {
  WordPrefixScope out;
  for (const std::string& e : scope)
    if (!is_binding_record(e)) out.push_back(e);
  return out;
}

// A text, CDATA, comment or processing-instruction event as its bytes; nothing for
// white space between children, which the indenting writer makes anew (kept, it would
// grow with every save).
std::string serialize_event(const xml::Event& ev) {
  // Callers take the empty string as "nothing to keep" and add neither a slot nor a content item
  // for it.
  if (xml::is_blank_text(ev)) return {};
  return xml::event_bytes(ev);
}

// Reads one w:sdt from the shared reader into sdt_. run moves sdt_ out when it succeeds, so an
// instance serves for a single control.
class ContentControlReader {
 public:
  ContentControlReader(xml::Reader& reader, uint8_t level) : reader_(reader), level_(level) {}

  Result<CT_Sdt, xml::OxmlError> run(const xml::Event& start, const WordPrefixScope& parent) {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(start.content, parent));
    TAVRO_ASSIGN_OR_RETURN(sdt_.extra_attributes, collect_element_attributes(start.content));
    sdt_.word_prefixes = word_prefixes_of(scope);
    // Stands for a control that has no w:sdtContent to read; read_content replaces it with the
    // scope of that tag.
    sdt_.content_word_prefixes = sdt_.word_prefixes;
    // An empty-element tag has no end tag to wait for. Entering the loop would consume what
    // follows the control in its parent.
    if (start.kind == xml::EventKind::Empty) return std::move(sdt_);
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      switch (ev.kind) {
        case xml::EventKind::Eof:
          return Err(detail::missing_element("w:sdt end"));
        case xml::EventKind::End:
          if (xml::local_name(ev.name) == "sdt") return std::move(sdt_);
          break;
        case xml::EventKind::Start: {
          // The child's own namespace declarations have to be in scope before its name is judged,
          // since a tag may declare the very prefix it uses.
          TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
          // Looks for the slot rather than at sdt_.content, which is also empty after a
          // w:sdtContent without children. A second w:sdtContent therefore goes to the raw branch
          // and does not overwrite the first.
          const bool has_content = std::any_of(sdt_.slots.begin(), sdt_.slots.end(),
                                               [](const SdtSlot& s) { return s.kind == SdtSlot::Kind::Content; });
          if (is_word_qname(ev.name, "sdtPr", child) && !sdt_.properties) {
            TAVRO_ASSIGN_OR_RETURN(CT_SdtPr pr, read_properties(ev, child));
            sdt_.properties = std::move(pr);
            // The slot marks only the place among the children; the data is in sdt_.properties.
            // The Content slot works the same way with sdt_.content.
            sdt_.slots.push_back(SdtSlot{SdtSlot::Kind::Properties, {}});
          } else if (is_word_qname(ev.name, "sdtContent", child) && !has_content) {
            TAVRO_TRY(read_content(ev, child));
            sdt_.slots.push_back(SdtSlot{SdtSlot::Kind::Content, {}});
          } else {
            // Capturing also moves the reader past the child's end tag, which the loop relies on
            // to recognise its own.
            TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
            sdt_.slots.push_back(SdtSlot{SdtSlot::Kind::Raw, std::move(raw)});
          }
          break;
        }
        case xml::EventKind::Empty:
          // This holds for an empty-element w:sdtPr or w:sdtContent too: it stays XML and sets
          // neither properties nor a Content slot, so a later one with a start tag can still be
          // modelled.
          sdt_.slots.push_back(SdtSlot{SdtSlot::Kind::Raw, xml::serialize_empty_element(ev.content)});
          break;
        default: {
          std::string raw = serialize_event(ev);
          if (!raw.empty()) sdt_.slots.push_back(SdtSlot{SdtSlot::Kind::Raw, std::move(raw)});
          break;
        }
      }
    }
  }

 private:
  Result<CT_SdtPr, xml::OxmlError> read_properties(const xml::Event& start, const WordPrefixScope& scope) {
    CT_SdtPr pr;
    TAVRO_ASSIGN_OR_RETURN(pr.extra_attributes, collect_element_attributes(start.content));
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      switch (ev.kind) {
        case xml::EventKind::Eof:
          return Err(detail::missing_element("w:sdtPr end"));
        case xml::EventKind::End:
          if (xml::local_name(ev.name) == "sdtPr") return pr;
          break;
        case xml::EventKind::Start:
        case xml::EventKind::Empty: {
          TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
          // The child is taken off the reader before it is interpreted, so the reader stands
          // behind it whether or not it is modelled, and the same bytes serve as source copy or as
          // Raw slot.
          std::string raw;
          if (ev.kind == xml::EventKind::Start) {
            TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader_, ev));
          } else {
            raw = xml::serialize_empty_element(ev.content);
          }
          TAVRO_ASSIGN_OR_RETURN(bool taken, read_property_child(ev, child, raw, pr));
          // read_property_child only borrows raw and copies what it keeps, so the bytes are still
          // whole here and can be moved.
          if (!taken) pr.slots.push_back(SdtPrSlot{SdtPrSlot::Kind::Raw, std::move(raw)});
          break;
        }
        default: {
          std::string raw = serialize_event(ev);
          if (!raw.empty()) pr.slots.push_back(SdtPrSlot{SdtPrSlot::Kind::Raw, std::move(raw)});
          break;
        }
      }
    }
  }

  // read_sdt_property_child: whether the child went into the model. A taken child keeps
  // its bytes (`raw`) as its source copy.
  static Result<bool, xml::OxmlError> read_property_child(const xml::Event& ev, const WordPrefixScope& scope,
                                                          const std::string& raw, CT_SdtPr& pr) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, scope); };
    const auto slot = [&](SdtPrSlot::Kind kind) { pr.slots.push_back(SdtPrSlot{kind, {}}); };
    if (is("alias") || is("tag")) {
      // A missing val is an error of the whole control, not of this child: it passes up through
      // read_properties and run.
      TAVRO_ASSIGN_OR_RETURN(std::string val, require_word_attribute_value(ev.content, "val", scope));
      // The source copy takes val before val is moved into the model. When the element is
      // repeated, the later one replaces value and source, while each occurrence adds its slot.
      const bool alias = is("alias");
      (alias ? pr.alias_source : pr.tag_source) = SdtPrChildSource{val, raw};
      (alias ? pr.alias : pr.tag) = std::move(val);
      slot(alias ? SdtPrSlot::Kind::Alias : SdtPrSlot::Kind::Tag);
      return true;
    }
    if (is("id")) {
      TAVRO_ASSIGN_OR_RETURN(std::string val, require_word_attribute_value(ev.content, "val", scope));
      // Text that does not parse as an int32_t fails the whole control rather than leaving the
      // child as XML.
      auto id = parse_int<int32_t>(val);
      if (!id) return Err(detail::from_parse_int_error(id.error()));
      pr.id = *id;
      // The value is the number printed again, not the attribute's text, so it can be compared
      // with the current id whatever spelling the source used; that spelling survives in raw.
      pr.id_source = SdtPrChildSource{std::to_string(*id), raw};
      slot(SdtPrSlot::Kind::Id);
      return true;
    }
    if (is("dataBinding")) {
      // Filled apart and then assigned whole, so a second w:dataBinding replaces the first without
      // mixing their fields. No source copy is stored for this child, which is why unnamed
      // attributes are collected in extra_attributes.
      CT_DataBinding binding;
      TAVRO_ASSIGN_OR_RETURN(std::vector<SdtAttribute> attributes, collect_element_attributes(ev.content));
      for (SdtAttribute& a : attributes) {
        const auto word = [&](std::string_view local) { return is_word_qname(a.first, local, scope); };
        if (word("prefixMappings")) binding.prefix_mappings = std::move(a.second);
        else if (word("xpath")) binding.xpath = std::move(a.second);
        else if (word("storeItemID")) binding.store_item_id = std::move(a.second);
        else binding.extra_attributes.push_back(std::move(a));
      }
      pr.data_binding = std::move(binding);
      slot(SdtPrSlot::Kind::DataBinding);
      return true;
    }
    if (std::optional<SdtControlType> type = control_type_of(ev.name, scope)) {
      // The first type child wins. With w:text followed by w:date the control is PlainText, and
      // w:date is returned as not taken, so the caller keeps it as a Raw slot.
      if (pr.control_type) return false;
      pr.control_type = *type;
      pr.type_source = SdtPrChildSource{std::string(sdt_control_type_local_name(*type)), raw};
      slot(SdtPrSlot::Kind::Type);
      return true;
    }
    return false;
  }

  // Whether an element of this local name is modelled at the control's level. An unknown level
  // admits nothing, so such elements are kept as XML.
  bool admits(std::string_view local) const {
    switch (level_) {
      case kBlockLevel:
      case kCellBlockLevel:
        return local == "p" || local == "tbl";
      case kRowLevel:
        return local == "tr";
      case kCellLevel:
        return local == "tc";
      case kRunLevel:
        return local == "r";
      default:
        return false;
    }
  }

  // Keeps an element as XML and, if it also reads as a tracked change, records that reading beside
  // it. The index is taken before the item is appended: with two items present the change is filed
  // under 2, where the XML then lands. Reading must also come before raw is moved away.
  void raw_item(std::string raw, const WordPrefixScope& scope) {
    if (std::optional<CT_Revision> change = read_revision_element_lenient(raw, scope))
      sdt_.revisions.emplace_back(sdt_.content.size(), std::move(*change));
    sdt_.content.emplace_back(RawXml{std::move(raw)});
  }

  Result<void, xml::OxmlError> read_content(const xml::Event& start, const WordPrefixScope& scope) {
    TAVRO_ASSIGN_OR_RETURN(sdt_.content_attributes, collect_element_attributes(start.content));
    sdt_.content_word_prefixes = word_prefixes_of(scope);
    // revisions and inline_run_sources refer to items by their index in content, so the three
    // lists have to start empty together.
    sdt_.content.clear();
    sdt_.revisions.clear();
    sdt_.inline_run_sources.clear();
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      switch (ev.kind) {
        case xml::EventKind::Eof:
          return Err(detail::missing_element("w:sdtContent end"));
        case xml::EventKind::End:
          if (xml::local_name(ev.name) == "sdtContent") return Ok{};
          break;
        case xml::EventKind::Start:
        case xml::EventKind::Empty: {
          TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
          // Both scopes are needed: child, which includes the tag's own declarations, resolves its
          // name, while scope is for captured bytes, whose start tag is read again and adds those
          // declarations itself.
          TAVRO_TRY(content_child(ev, child, scope));
          break;
        }
        default:
          // Text and comments cannot be tracked changes, so they bypass raw_item.
          if (std::string raw = serialize_event(ev); !raw.empty()) sdt_.content.emplace_back(RawXml{std::move(raw)});
          break;
      }
    }
  }

  // A table, row or cell item, read with `read` (an empty-element one holds nothing),
  // with the attributes of its tag.
  template <typename Item, typename Read>
  Result<void, xml::OxmlError> table_item(const xml::Event& ev, const WordPrefixScope& child,
                                          const WordPrefixScope& scope, Read read) {
    Item item;
    TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes, collect_start_tag_attribute_list(ev.content, child, {}));
    if (ev.kind == xml::EventKind::Start) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, collect_word_namespace_declarations(ev.content, scope));
      TAVRO_ASSIGN_OR_RETURN(item, read(reader_, child, decls, 0));
    }
    // Set only after the read, because assigning the reader's result replaces the whole item and
    // would discard attributes stored earlier.
    item.extra_attributes = std::move(attributes);
    sdt_.content.emplace_back(std::move(item));
    return Ok{};
  }

  // Sorts one child of w:sdtContent. An element the level admits becomes a typed item, a w:sdt
  // with a start tag is tried as a nested control, and the rest stays XML. In each branch the
  // child is consumed up to its end, as read_content's loop requires.
  Result<void, xml::OxmlError> content_child(const xml::Event& ev, const WordPrefixScope& child,
                                             const WordPrefixScope& scope) {
    const bool empty = ev.kind == xml::EventKind::Empty;
    const std::string_view local = xml::local_name(ev.name);
    const bool structural = local == "p" || local == "tbl" || local == "tr" || local == "tc" || local == "r";
    if (structural && is_word_qname(ev.name, local, child) && admits(local)) {
      if (local == "p") {
        // The paragraph reader receives the tag event itself, so start and empty-element tags
        // share this call.
        TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph_element(reader_, ev, child, {}));
        sdt_.content.emplace_back(std::move(p));
        return Ok{};
      }
      if (local == "r") {
        std::string raw;
        CT_R run;
        if (empty) {
          raw = xml::serialize_empty_element(ev.content);
        } else {
          // Unlike paragraphs and tables, a run is captured first and parsed from the copy,
          // because its bytes are kept for writing it back unedited.
          TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader_, ev));
          TAVRO_ASSIGN_OR_RETURN(run, read_inline_control_run(raw, scope));
        }
        // Must precede the append: content.size() is then the index the run is about to get, and
        // run is copied here before being moved into content.
        sdt_.inline_run_sources.push_back(InlineRunSource{sdt_.content.size(), raw, run});
        sdt_.content.emplace_back(std::move(run));
        return Ok{};
      }
      if (local == "tbl") return table_item<CT_Tbl>(ev, child, scope, read_table);
      if (local == "tr") return table_item<CT_Row>(ev, child, scope, read_table_row);
      // Of the names admits can accept, only tc is left at this point.
      return table_item<CT_Tc>(ev, child, scope, read_table_cell);
    }
    std::string raw;
    if (empty) {
      raw = xml::serialize_empty_element(ev.content);
    } else {
      TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader_, ev));
    }
    if (!empty && !structural && is_word_qname(ev.name, "sdt", child)) {
      // The nested control stands among the same kind of siblings, so it is read at this control's
      // level. A failure inside it, or the depth limit, yields nothing and leaves only that
      // control as XML; the outer read goes on.
      if (std::optional<CT_Sdt> nested = parse_content_control_fragment(raw, scope, level_)) {
        sdt_.content.emplace_back(Box<CT_Sdt>(std::move(*nested)));
        return Ok{};
      }
      sdt_.content.emplace_back(RawXml{std::move(raw)});
      return Ok{};
    }
    if (structural && is_word_qname(ev.name, local, child)) {
      // Stored directly, without the tracked-change attempt that raw_item makes.
      sdt_.content.emplace_back(RawXml{std::move(raw)});  // a level that does not admit it
      return Ok{};
    }
    raw_item(std::move(raw), scope);
    return Ok{};
  }

  // Borrowed from the caller and advanced by every method that reads a child; it has to outlive
  // this object.
  xml::Reader& reader_;
  uint8_t level_;
  CT_Sdt sdt_;
};

}  // namespace

// `type` must be one of the declared enumerators, as the index is not checked. The view refers to
// a string literal and stays valid for the whole program.
std::string_view sdt_control_type_local_name(SdtControlType type) {
  return kTypeNames[static_cast<size_t>(type)].local;
}

std::string_view sdt_control_type_element(SdtControlType type) {
  return kTypeNames[static_cast<size_t>(type)].element;
}

// Names are copied as written, prefix included, after a UTF-8 check. The first bad name or value
// ends the collection with an error, and the attributes gathered so far are dropped.
Result<std::vector<SdtAttribute>, xml::OxmlError> collect_element_attributes(std::string_view tag) {
  std::vector<SdtAttribute> out;
  xml::Attributes attrs(tag);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(detail::from_xml_error(std::move(a).error()));
    if (!a->has_value()) return out;
    if (auto valid = validate_utf8((*a)->name); !valid) return Err(detail::from_utf8_error(valid.error()));
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value((*a)->value));
    out.emplace_back(std::string((*a)->name), std::move(value));
  }
}

Result<CT_R, xml::OxmlError> read_inline_control_run(std::string_view bytes, const WordPrefixScope& scope) {
  // A MissingElement from the fragment parser is reported under this function's own wording; other
  // errors pass through unchanged.
  auto run = parse_run_fragment(bytes, scope);
  if (!run && run.error().kind() == xml::OxmlError::Kind::MissingElement)
    return Err(detail::missing_element("inline control run"));
  return run;
}

// Takes no DepthGuard itself: the nesting count grows in parse_content_control_fragment, through
// which nested controls are read.
Result<CT_Sdt, xml::OxmlError> read_content_control(xml::Reader& reader, const xml::Event& start,
                                                   const WordPrefixScope& scope, uint8_t level) {
  return ContentControlReader(reader, level).run(start, scope);
}

std::optional<CT_Sdt> parse_content_control_fragment(std::string_view bytes, const WordPrefixScope& scope,
                                                     uint8_t level) {
  // Tested before this control is counted. The outermost control finds depth 0 and the 32nd finds
  // 31, so both are read; the 33rd finds 32 and is refused.
  if (DepthGuard::depth() >= kMaxContentControlDepth) return std::nullopt;
  // Has to be a named local: it must live until the return, across the nested reads that
  // read_content_control starts.
  const DepthGuard guard;
  xml::Reader reader(bytes);
  for (;;) {
    auto ev = detail::next_event(reader);
    if (!ev || ev->is_eof()) return std::nullopt;
    // Whatever precedes the first sdt tag is skipped, and only the local name is compared here;
    // content_child has already checked the prefix of the controls it passes.
    if ((ev->kind == xml::EventKind::Start || ev->kind == xml::EventKind::Empty) &&
        xml::local_name(ev->name) == "sdt") {
      auto sdt = read_content_control(reader, *ev, scope, level);
      if (!sdt) return std::nullopt;
      return std::move(*sdt);
    }
  }
}

bool content_control_fragment_reads(std::string_view bytes, const WordPrefixScope& scope, uint8_t level) {
  // Must come before the depth is set below, which would hide the real one: at the limit the full
  // read yields nothing, so the answer has to be false.
  if (DepthGuard::depth() >= kMaxContentControlDepth) return false;
  // Read as the innermost control the depth admits: the controls nested in it stay XML
  // without being read, which a failed read of theirs would have made them too.
  const DepthGuard::AtDepth innermost(kMaxContentControlDepth - 1);
  // The call finds depth 31, passes its limit test and counts itself as the 32nd control. A
  // control nested in it then finds 32 and is kept as XML at once, which does not fail the outer
  // read.
  return parse_content_control_fragment(bytes, scope, level).has_value();
}

}  // namespace tavro::oxml
