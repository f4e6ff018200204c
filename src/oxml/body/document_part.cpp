// Tested by tests/cpp/oxml/body/document_part_test.cpp.
//
// The part reader walks the root level with three states (before the root, inside it,
// after it); the children of the root are each consumed whole (the body by
// read_body_blocks, the background by capture, the rest by skipping), so every event it
// sees is at root level. The body reader likewise hands each block to its reader or
// captures it, so the only end tag it meets is its container's.
#include "oxml/body/document_part.h"

#include <string>
#include <utility>

#include "core/block_store.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "oxml/body/detail/memo_readers.h"
#include "oxml/body/detail/property_interning.h"
#include "oxml/body/detail/word_tag_name.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/root_attributes.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/table/table.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

bool only_outside_space(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
  return true;
}

class BodyBlocksReader {
 public:
  BodyBlocksReader(xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited,
                   std::string_view container)
      : reader_(reader), scope_(scope), inherited_(inherited), container_(container) {}

  Result<CT_Body, xml::OxmlError> run() {
    // Text, comments and the like directly in the body are not kept.
    TAVRO_ASSIGN_OR_RETURN(
        const detail::ChildWalkEnd end,
        detail::walk_children<detail::WalkedEvents::PastLayout>(
            reader_, detail::word_end_tag(container_, scope_), detail::extended_scope_of(scope_),
            [&](const xml::Event& ev, const WordPrefixScope& child) {
              const detail::WordTagName is(ev.name, child, scope_, prefix_memo_);
              if (is("p")) return paragraph(ev, child);
              return ev.is_start() ? start_child(ev, child, is) : empty_child(ev, child, is);
            }));
    if (end == detail::ChildWalkEnd::Eof) return Err(detail::missing_element(str_cat({"w:", container_, " end"})));
    // Held at the size read: a body's items are a few hundred bytes each, and doubling
    // growth leaves up to half of them unused for as long as the document is open.
    body_.items.shrink_to_fit();
    return std::move(body_);
  }

 private:
  // The declarations in force inside a child: the inherited ones with the child's own.
  Result<std::vector<NamespaceBinding>, xml::OxmlError> declarations_in(const xml::Event& ev) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_word_namespace_declarations(ev.content, scope_));
    return apply_namespace_declarations(inherited_, own);
  }

  Result<void, xml::OxmlError> retain(std::string fragment) {
    TAVRO_ASSIGN_OR_RETURN(std::string completed, detail::complete_fragment(std::move(fragment), inherited_));
    body_.items.emplace_back(RawXml{std::move(completed)});
    return Ok{};
  }

  // A paragraph, empty or not: its reader takes either tag.
  Result<void, xml::OxmlError> paragraph(const xml::Event& ev, const WordPrefixScope& child) {
    Result<CT_P, xml::OxmlError> p =
        detail::read_paragraph_element(reader_, ev, child, inherited_, detail::memo_for(child, scope_, prefix_memo_));
    if (!p) return Err(std::move(p).error());
    body_.items.emplace_back(std::move(*p));
    return Ok{};
  }

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child,
                                           const detail::WordTagName& is) {
    if (is("tbl")) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, declarations_in(ev));
      TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes,
                             collect_start_tag_attribute_list(ev.content, child, inherited_));
      TAVRO_ASSIGN_OR_RETURN(CT_Tbl t, read_table(reader_, child, decls, 0));
      t.extra_attributes = std::move(attributes);
      body_.items.emplace_back(std::move(t));
      return Ok{};
    }
    if (is("sectPr") && !body_.section_properties) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, declarations_in(ev));
      TAVRO_ASSIGN_OR_RETURN(CT_SectPr s, read_section_properties_element(reader_, ev.content, child, decls));
      body_.section_properties = std::move(s);
      return Ok{};
    }
    // Later section properties, content controls that do not read and every unmodelled
    // block stay in place as they are.
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
    TAVRO_ASSIGN_OR_RETURN(std::string completed, detail::complete_fragment(std::move(raw), inherited_));
    if (is("sdt")) {
      if (std::optional<CT_Sdt> sdt = parse_content_control_fragment(completed, scope_, kBlockLevel)) {
        body_.items.emplace_back(std::move(*sdt));
        return Ok{};
      }
    }
    body_.items.emplace_back(RawXml{std::move(completed)});
    return Ok{};
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child,
                                           const detail::WordTagName& is) {
    if (is("tbl")) {
      body_.items.emplace_back(CT_Tbl{});
      return Ok{};
    }
    if (is("sectPr") && !body_.section_properties) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, declarations_in(ev));
      CT_SectPr s;
      TAVRO_ASSIGN_OR_RETURN(s.attributes, collect_all_attributes(ev.content, child, decls));
      body_.section_properties = std::move(s);
      return Ok{};
    }
    return retain(xml::serialize_empty_element(ev.content));
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  detail::WordPrefixMemo prefix_memo_;  // serves scope_
  const std::vector<NamespaceBinding>& inherited_;
  std::string_view container_;
  CT_Body body_;
};

class DocumentPartReader {
 public:
  explicit DocumentPartReader(std::string_view bytes) : reader_(bytes) {}

  Result<DocumentBody, xml::OxmlError> run() {
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      switch (ev.kind) {
        case xml::EventKind::Eof:
          if (!after_) return Err(detail::missing_element("w:document end"));
          if (!body_read_) return Err(detail::missing_element("w:body"));
          return std::move(doc_);
        case xml::EventKind::Start:
          TAVRO_TRY(start_tag(ev));
          break;
        case xml::EventKind::Empty:
          TAVRO_TRY(empty_tag(ev));
          break;
        case xml::EventKind::End:
          if (is_word_qname(ev.name, "document", scope_)) {
            if (!inside_) return Err(xml::OxmlError::unexpected_element("w:document end"));
            inside_ = false;
            after_ = true;
          }
          break;
        case xml::EventKind::Text:
          if (!only_outside_space(ev.content))
            return Err(xml::OxmlError::unexpected_element("text outside w:body"));
          break;
        default:
          break;
      }
    }
  }

 private:
  static xml::OxmlError unexpected(const xml::Event& ev) {
    return xml::OxmlError::unexpected_element(utf8_lossy(ev.name));
  }

  Result<void, xml::OxmlError> start_tag(const xml::Event& ev) {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope s, extend_namespace_scope(ev.content, scope_));
    if (is_word_qname(ev.name, "document", s)) {
      if (inside_ || after_) return Err(xml::OxmlError::unexpected_element("w:document"));
      // The writer declares w, r and mc itself.
      TAVRO_ASSIGN_OR_RETURN(doc_.extra_namespaces, collect_root_declarations(ev.content, {"w", "r", "mc"}));
      TAVRO_ASSIGN_OR_RETURN(doc_.root_attributes, collect_root_attributes(ev.content));
      scope_ = std::move(s);
      inside_ = true;
      return Ok{};
    }
    if (!inside_) return Err(unexpected(ev));
    if (is_word_qname(ev.name, "body", s) && !body_read_) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls,
                             collect_word_namespace_declarations(ev.content, scope_));
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> attributes, collect_start_tag_attributes(ev.content, s, {}));
      TAVRO_ASSIGN_OR_RETURN(doc_.body, read_body_blocks(reader_, s, decls, "body"));
      doc_.body.attributes = std::move(attributes);
      body_read_ = true;
      return Ok{};
    }
    if (xml::local_name(ev.name) == "background") {
      TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
      if (is_word_qname(ev.name, "background", s)) {
        doc_.background = std::move(raw);
      } else {
        doc_.extra_xml.push_back(std::move(raw));
      }
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
    keep_child(std::move(raw));
    return Ok{};
  }

  // A child the model does not know: kept whole on its side of the body. A second body
  // is one of them: Word shows the first, and the second stays as written.
  void keep_child(std::string raw) { (body_read_ ? doc_.after_body_xml : doc_.extra_xml).push_back(std::move(raw)); }

  Result<void, xml::OxmlError> empty_tag(const xml::Event& ev) {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope s, extend_namespace_scope(ev.content, scope_));
    if (!inside_ || is_word_qname(ev.name, "document", s)) return Err(unexpected(ev));
    if (is_word_qname(ev.name, "body", s) && !body_read_) {
      doc_.body = CT_Body{};
      body_read_ = true;
      return Ok{};
    }
    if (xml::local_name(ev.name) == "background") {
      std::string raw = xml::serialize_empty_element(ev.content);
      if (is_word_qname(ev.name, "background", s)) {
        doc_.background = std::move(raw);
      } else {
        doc_.extra_xml.push_back(std::move(raw));
      }
      return Ok{};
    }
    keep_child(xml::serialize_empty_element(ev.content));
    return Ok{};
  }

  xml::Reader reader_;
  WordPrefixScope scope_;  // empty before the root, the root's scope from then on
  bool inside_ = false;
  bool after_ = false;
  bool body_read_ = false;
  DocumentBody doc_;
};

}  // namespace

Result<CT_Body, xml::OxmlError> read_body_blocks(xml::Reader& reader, const WordPrefixScope& scope,
                                                const std::vector<NamespaceBinding>& inherited,
                                                std::string_view container) {
  // The blocks of the blocks read live as long as the model: they come from chunks, which
  // free in bulk (core/block_store.h).
  BlockStore blocks;
  // Property elements repeated within the story are read once (oxml/body/detail/property_interning.h).
  detail::PropertyInterningScope interning;
  return BodyBlocksReader(reader, scope, inherited, container).run();
}

Result<DocumentBody, xml::OxmlError> read_document_part(std::string_view bytes) {
  return DocumentPartReader(bytes).run();
}

}  // namespace tavro::oxml
