// Tested by tests/cpp/oxml/field/legacy_form_field_test.cpp.
//
// Every event of the source is copied as read; only the target element's tag is
// rewritten (its w:val value text replaced between its quotes) or a new target element
// inserted. The form element is found exactly as the reader finds it.
#include "oxml/field/legacy_form_writer.h"

#include <cstdint>
#include <vector>

#include "oxml/common/detail/oxml_errors.h"
#include "oxml/field/detail/form_element.h"
#include "oxml/field/detail/scoped_walk.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// What to write and where: kind selects the container, target its child, and value goes into that
// child's w:val. The two views point at string literals. An empty kind means the data did not
// yield a target.
struct Target {
  std::string_view kind;    // local name of the kind element
  std::string_view target;  // local name of the element that holds the value
  std::string value;        // unescaped
};

// Escaping happens only at the moment of output, so Target::value must stay plain text or it would
// be escaped twice.
std::string escaped(std::string_view value) {
  std::string out;
  xml::append_escaped(out, value);
  return out;
}

// Declares the prefix on the new element itself, so the result is bound to the main namespace
// whatever the surroundings declare. With prefix w and the value "1" for w:result, the tag carries
// xmlns:w and w:val="1".
void write_new_target(std::string& out, std::string_view prefix, const Target& t) {
  out += "<";
  out += prefix;
  out += ":";
  out += t.target;
  out += " xmlns:";
  out += prefix;
  out += "=\"";
  out += kWordMainNamespace;
  out += "\" ";
  out += prefix;
  out += ":val=\"";
  out += escaped(t.value);
  out += "\"/>";
}

// The target's tag, exactly as read, with its w:val set: the value text between the
// quotes of its first Word val replaced, or a val appended when it has none.
Result<void, xml::OxmlError> set_word_val_attribute(std::string& out, const xml::Event& ev,
                                                    const WordPrefixScope& scope, std::string_view value) {
  const std::string_view content = ev.content;
  // Duplicate checking is off because the tag is to be copied as read; the first Word val found is
  // the one replaced.
  xml::Attributes attrs(content, 0, /*check_duplicates=*/false);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(xml::OxmlError::xml_attr(a.error()));
    if (!a->has_value()) break;
    const xml::Attribute& attr = **a;
    if (attr.name.find(':') == std::string_view::npos || detail::word_local_name(attr.name, scope) != "val") continue;
    // The value is a view into the tag text, so the pointer difference is its offset. In w:default
    // w:val="a" it is 17 with length 1; the text before it and the closing quote after it are
    // copied unchanged.
    const size_t begin = static_cast<size_t>(attr.value.data() - content.data());
    out += "<";
    out += content.substr(0, begin);
    out += escaped(value);
    out += content.substr(begin + attr.value.size());
    out += ev.is_empty() ? "/>" : ">";
    return Ok{};
  }
  // No Word val: one is appended, under a prefix bound to the main namespace.
  const std::string_view own = xml::name_prefix(ev.name);
  std::string prefix;
  bool declare = false;
  // An attribute without a prefix would be in no namespace, so one is needed even if the element
  // has none. The element's own prefix is preferred, then w for an unprefixed element, then the
  // first usable prefix in scope.
  if (ev.name.find(':') != std::string_view::npos && has_word_entry(scope, own)) {
    prefix = own;
  } else if (ev.name.find(':') == std::string_view::npos && has_word_entry(scope, "w")) {
    prefix = "w";
  } else {
    for (const std::string& e : scope)
      if (!is_binding_record(e) && !e.empty()) {
        prefix = e;
        break;
      }
    if (prefix.empty()) {
      declare = true;
      prefix = "w";
      // A plain text search, so it also avoids names that merely begin alike: xmlns:w14 on the tag
      // rules out w and w1, and w2 is taken.
      for (size_t n = 1; content.find("xmlns:" + prefix) != std::string_view::npos; ++n) prefix = "w" + std::to_string(n);
    }
  }
  out += "<";
  out += content;
  if (declare) {
    out += " xmlns:" + prefix + "=\"";
    out += kWordMainNamespace;
    out += "\"";
  }
  out += " " + prefix + ":val=\"" + escaped(value) + "\"";
  out += ev.is_empty() ? "/>" : ">";
  return Ok{};
}

}  // namespace

xml::OxmlError legacy_form_data_error() { return xml::OxmlError::missing_element("typed legacy form data"); }

// Copies the source to the output while tracking the depth of the form and of its kind element,
// and sets the value on the way. It is either put into an existing target or inserted as a new
// one, and `written` keeps a second one from being inserted.
Result<std::string, xml::OxmlError> write_legacy_form_data(std::string_view source_xml,
                                                           const WordPrefixScope& word_prefixes,
                                                           const LegacyFormFieldData& data) {
  Target t;
  switch (data.kind) {
    case LegacyFormKind::TextInput:
      if (const auto* v = std::get_if<LegacyFormText>(&data.value)) t = {"textInput", "default", v->text};
      break;
    case LegacyFormKind::CheckBox:
      if (const auto* v = std::get_if<LegacyFormChecked>(&data.value)) t = {"checkBox", "checked", v->checked ? "1" : "0"};
      break;
    case LegacyFormKind::DropDownList:
      if (const auto* v = std::get_if<LegacyFormSelectedIndex>(&data.value))
        t = {"ddList", "result", std::to_string(v->index)};
      break;
  }
  // Still empty when the variant held another type than data.kind calls for, or the kind is not a
  // known one.
  if (t.kind.empty())
    return Err(xml::OxmlError::invalid_value("legacy form value kind does not match the field kind"));

  std::string out;
  xml::Writer w(out);
  xml::Reader reader(source_xml);
  detail::ScopedWalk walk(reader, word_prefixes);
  detail::FormElementLocator locator;
  // The comparisons with depth + 1 test for this value first, because adding 1 to it wraps to 0
  // and could match a top-level tag.
  constexpr size_t kNone = SIZE_MAX;  // not inside such an element
  size_t form_depth = kNone;
  size_t kind_depth = kNone;
  std::string kind_prefix;
  bool written = false;
  const auto insert = [&] {
    write_new_target(out, kind_prefix, t);
    written = true;
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, walk.next());
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      const size_t depth = walk.depth();
      if (kind_depth == depth) {
        // The kind closes without a target, so it is inserted now, before the end tag is copied,
        // to land inside the element. A check box always takes this path when w:checked is
        // missing, as that is its last child.
        if (!written) insert();
        kind_depth = kNone;
      }
      if (form_depth == depth) form_depth = kNone;
      (void)locator.at_end(depth);
      w.write(ev);
      continue;
    }
    if (!ev.is_tag()) {
      w.write(ev);
      continue;
    }
    const size_t depth = walk.depth();
    TAVRO_ASSIGN_OR_RETURN(detail::ScopedWalk::Tag tag, walk.tag(ev));
    const std::optional<std::string_view> local = tag.local;
    const WordPrefixScope& scope = tag.scope;
    bool copied = false;
    if (kind_depth != kNone && depth == kind_depth + 1) {
      // Inserts ahead of the first child that must follow the target: in a text input that is
      // w:maxLength or w:format, in a drop-down list anything other than w:result. This keeps the
      // order the reader demands, so w:type, w:maxLength becomes w:type, w:default, w:maxLength.
      if (!written && ((data.kind == LegacyFormKind::DropDownList && local != "result") ||
                       (data.kind == LegacyFormKind::TextInput && (local == "format" || local == "maxLength"))))
        insert();
      if (local == t.target) {
        TAVRO_TRY(set_word_val_attribute(out, ev, scope, t.value));
        written = true;
        copied = true;
      }
    } else if (form_depth != kNone && depth == form_depth + 1 && local == t.kind) {
      // A new target reuses the prefix of its kind element; an unprefixed kind gives w, which
      // write_new_target declares itself.
      kind_prefix = ev.name.find(':') == std::string_view::npos ? "w" : std::string(xml::name_prefix(ev.name));
      // An empty kind tag has no room for a child, so it is opened, filled and closed here, and
      // kind_depth stays unset because no end event will follow.
      if (ev.is_empty()) {
        out += "<";
        out += ev.content;
        out += ">";
        insert();
        out += "</" + std::string(ev.name) + ">";
        copied = true;
      } else {
        kind_depth = depth;
      }
    } else if (form_depth == kNone) {
      TAVRO_ASSIGN_OR_RETURN(bool is_form, locator.at_tag(local, depth, ev.content, scope, ev.is_empty()));
      if (is_form && ev.is_start()) form_depth = depth;
    }
    // Tags already put out above must not be copied a second time.
    if (!copied) w.write(ev);
    // The move must follow the last use of scope, which refers into tag. It is needed for copied
    // tags too, so that the walk's depth stays right.
    walk.enter(ev, std::move(tag));
  }
  // Reached when the form element, or the expected kind inside it, was not found; the copied text
  // is then discarded.
  if (!written) return Err(xml::OxmlError::missing_element("legacy form " + std::string(t.kind) + " value"));
  return out;
}

}  // namespace tavro::oxml
