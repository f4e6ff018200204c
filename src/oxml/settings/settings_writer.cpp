// Tested by tests/cpp/oxml/settings/settings_writer_test.cpp.
//
// Splicing an edit: the source is read once; bytes between events are copied as they
// stand, so everything but the replaced elements comes back byte for byte.
#include "oxml/settings/settings_writer.h"

#include <array>

#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// The Word children of w:settings in schema order, up to the last typed one; a root
// child that is not Word counts as following all of them.
constexpr std::array<std::string_view, 90> kSchemaOrder = {
    "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime",
    "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText",
    "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts", "saveSubsetFonts",
    "saveFormsData", "mirrorMargins", "alignBordersAndEdges", "bordersDoNotSurroundHeader",
    "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors", "hideGrammaticalErrors", "activeWritingStyle",
    "proofState", "formsDesign", "attachedTemplate", "linkStyles", "stylePaneFormatFilter", "stylePaneSortMethod",
    "documentType", "mailMerge", "revisionView", "trackRevisions", "doNotTrackMoves", "doNotTrackFormatting",
    "documentProtection", "autoFormatOverride", "styleLockTheme", "styleLockQFSet", "defaultTabStop",
    "autoHyphenation", "consecutiveHyphenLimit", "hyphenationZone", "doNotHyphenateCaps", "showEnvelope",
    "summaryLength", "clickAndTypeStyle", "defaultTableStyle", "evenAndOddHeaders", "bookFoldRevPrinting",
    "bookFoldPrinting", "bookFoldPrintingSheets", "drawingGridHorizontalSpacing", "drawingGridVerticalSpacing",
    "displayHorizontalDrawingGridEvery", "displayVerticalDrawingGridEvery", "doNotUseMarginsForDrawingGridOrigin",
    "drawingGridHorizontalOrigin", "drawingGridVerticalOrigin", "doNotShadeFormData", "noPunctuationKerning",
    "characterSpacingControl", "printTwoOnOne", "strictFirstAndLastChars", "noLineBreaksAfter",
    "noLineBreaksBefore", "savePreviewPicture", "doNotValidateAgainstSchema", "saveInvalidXml",
    "ignoreMixedContent", "alwaysShowPlaceholderText", "doNotDemarcateInvalidXml", "saveXmlDataOnly",
    "useXSLTWhenSaving", "saveThroughXslt", "showXMLTags", "alwaysMergeEmptyNamespace", "updateFields",
    "hdrShapeDefaults", "footnotePr", "endnotePr", "compat", "docVars", "rsids", "mathPr", "attachedSchema",
    "themeFontLang", "clrSchemeMapping", "doNotIncludeSubdocsInStats", "doNotAutoCompressPictures", "forceUpgrade",
};
// Index 90, one past forceUpgrade at 89. A root child given this index counts as following every
// typed kind, the last of which, themeFontLang, stands at 85, so pending insertions go in front of
// it.
constexpr size_t kAfterAll = kSchemaOrder.size();

// Linear scan over local names, without prefix. An unlisted name gives no index rather than a last
// place, which lets splice_edits tell an unknown Word element from a foreign one.
std::optional<size_t> schema_index(std::string_view local) {
  for (size_t i = 0; i < kSchemaOrder.size(); ++i)
    if (kSchemaOrder[i] == local) return i;
  return std::nullopt;
}

// The place of a kind in the schema, not its enum value: MathPr is 0 in the enum and 83 here. Each
// dereference relies on the name being spelled as in kSchemaOrder; a name missing there would
// dereference an empty optional.
size_t kind_index(SettingsChild k) {
  switch (k) {
    case SettingsChild::MathPr: return *schema_index("mathPr");
    case SettingsChild::DocumentProtection: return *schema_index("documentProtection");
    case SettingsChild::ThemeFontLang: return *schema_index("themeFontLang");
    case SettingsChild::AutoHyphenation: return *schema_index("autoHyphenation");
    case SettingsChild::EvenAndOddHeaders: return *schema_index("evenAndOddHeaders");
    case SettingsChild::DefaultTabStop: return *schema_index("defaultTabStop");
    case SettingsChild::CharacterSpacingControl: return *schema_index("characterSpacingControl");
    case SettingsChild::Compat: return *schema_index("compat");
    case SettingsChild::DocVars: return *schema_index("docVars");
    case SettingsChild::Other: break;
  }
  return kAfterAll;
}

// The kinds in writing order.
constexpr std::array<SettingsChild, kSettingsChildKinds> kWriteOrder = {
    SettingsChild::DocumentProtection, SettingsChild::DefaultTabStop, SettingsChild::AutoHyphenation,
    SettingsChild::EvenAndOddHeaders, SettingsChild::CharacterSpacingControl, SettingsChild::Compat,
    SettingsChild::DocVars, SettingsChild::MathPr, SettingsChild::ThemeFontLang,
};

// Appends bytes built apart, or keeps the error that building them gave.
Result<void, xml::OxmlError> append_serialized(xml::Writer& w, Result<std::string, xml::OxmlError> bytes) {
  if (!bytes) return Err(std::move(bytes).error());
  // The bytes were escaped when they were built, so they go in raw; writing them as text would
  // escape them a second time.
  w.append_raw(*bytes);
  return Ok{};
}

// An on/off element without w:val means true in WordprocessingML, so true becomes the bare element
// and only false spells out its value. The third state, a setting that is absent, is handled by
// the caller, which then does not call this.
Result<void, xml::OxmlError> write_on_off(xml::Writer& w, std::string_view name, bool value) {
  if (value) {
    w.empty(name);
    return Ok{};
  }
  return append_serialized(w, serialize_val_element(name, "false"));
}

// Writes the entries alone, in model order and without the container's tags, so that it serves
// both write_kind, which makes a new w:compat, and rewrite_container, which keeps the one in the
// source.
void write_compat_settings(xml::Writer& w, const SettingsFields& f) {
  for (const CT_CompatSetting& c : f.compat_settings)
    w.empty("w:compatSetting", {{"w:name", c.name}, {"w:uri", c.uri}, {"w:val", c.val}});
}

void write_doc_vars(xml::Writer& w, const SettingsFields& f) {
  for (const CT_DocVar& v : f.doc_vars) w.empty("w:docVar", {{"w:name", v.name}, {"w:val", v.val}});
}

// Writes the element of one kind from the model; nothing when the field is absent.
// Errors: those of write_math_properties.
Result<void, xml::OxmlError> write_kind(xml::Writer& w, const SettingsFields& f, SettingsChild kind) {
  switch (kind) {
    case SettingsChild::DocumentProtection:
      if (const auto& p = f.document_protection) {
        w.begin_tag("w:documentProtection");
        // The edit mode is a plain field and is written each time; the attributes below appear
        // only when set. This keeps unset apart from false: an unset formatting writes nothing, a
        // false one writes "0".
        w.attribute("w:edit", st_doc_protect_token(p->edit));
        if (p->formatting) w.attribute("w:formatting", *p->formatting ? "1" : "0");
        if (p->enforcement) w.attribute("w:enforcement", *p->enforcement ? "1" : "0");
        if (p->crypt_provider_type) w.attribute("w:cryptProviderType", st_crypt_prov_token(*p->crypt_provider_type));
        if (p->crypt_algorithm_class)
          w.attribute("w:cryptAlgorithmClass", st_alg_class_token(*p->crypt_algorithm_class));
        if (p->crypt_algorithm_type) w.attribute("w:cryptAlgorithmType", st_alg_type_token(*p->crypt_algorithm_type));
        if (p->crypt_algorithm_sid) w.attribute("w:cryptAlgorithmSid", std::to_string(*p->crypt_algorithm_sid));
        if (p->crypt_spin_count) w.attribute("w:cryptSpinCount", std::to_string(*p->crypt_spin_count));
        if (p->hash) w.attribute("w:hash", *p->hash);
        if (p->salt) w.attribute("w:salt", *p->salt);
        w.finish_empty();
      }
      break;
    case SettingsChild::DefaultTabStop:
      if (f.default_tab_stop)
        return append_serialized(w, serialize_val_element("w:defaultTabStop", std::to_string(*f.default_tab_stop)));
      break;
    case SettingsChild::AutoHyphenation:
      if (f.auto_hyphenation) return write_on_off(w, "w:autoHyphenation", *f.auto_hyphenation);
      break;
    case SettingsChild::EvenAndOddHeaders:
      if (f.even_and_odd_headers) return write_on_off(w, "w:evenAndOddHeaders", *f.even_and_odd_headers);
      break;
    case SettingsChild::CharacterSpacingControl:
      if (f.character_spacing_control)
        return append_serialized(w, serialize_val_element("w:characterSpacingControl",
                                                          st_character_spacing_token(*f.character_spacing_control)));
      break;
    case SettingsChild::Compat:
      // A list has no separate absent state, so an empty one creates no container. A container
      // already in the source does not come through here when its entries are edited: splice_edits
      // sends it to rewrite_container.
      if (!f.compat_settings.empty()) {
        w.start("w:compat");
        write_compat_settings(w, f);
        w.end("w:compat");
      }
      break;
    case SettingsChild::DocVars:
      if (!f.doc_vars.empty()) {
        w.start("w:docVars");
        write_doc_vars(w, f);
        w.end("w:docVars");
      }
      break;
    case SettingsChild::MathPr:
      if (f.math_properties) return write_math_properties(w, *f.math_properties);
      break;
    case SettingsChild::ThemeFontLang:
      if (f.theme_font_lang) return append_serialized(w, serialize_theme_font_lang(*f.theme_font_lang));
      break;
    case SettingsChild::Other:
      break;
  }
  return Ok{};
}

// Compares just the field behind one kind, so an edit to one setting leaves the elements of the
// others to be copied from the source. A kind added to the enum needs its case here, or its edits
// would count as unchanged.
bool kind_changed(const SettingsFields& now, const SettingsFields& then, SettingsChild kind) {
  switch (kind) {
    case SettingsChild::MathPr: return now.math_properties != then.math_properties;
    case SettingsChild::DocumentProtection: return now.document_protection != then.document_protection;
    case SettingsChild::ThemeFontLang: return now.theme_font_lang != then.theme_font_lang;
    case SettingsChild::AutoHyphenation: return now.auto_hyphenation != then.auto_hyphenation;
    case SettingsChild::EvenAndOddHeaders: return now.even_and_odd_headers != then.even_and_odd_headers;
    case SettingsChild::DefaultTabStop: return now.default_tab_stop != then.default_tab_stop;
    case SettingsChild::CharacterSpacingControl:
      return now.character_spacing_control != then.character_spacing_control;
    case SettingsChild::Compat: return now.compat_settings != then.compat_settings;
    case SettingsChild::DocVars: return now.doc_vars != then.doc_vars;
    case SettingsChild::Other: break;
  }
  return false;
}

// A w:compat or w:docVars of the source rewritten: its tags and other children as
// they stand, the entries from the model (on the first occurrence only).
Result<void, xml::OxmlError> rewrite_container(xml::Reader& r, const xml::Event& tag, const WordPrefixScope& scope,
                                               SettingsChild kind, bool with_entries, const SettingsFields& f,
                                               xml::Writer& w) {
  std::string_view entry = kind == SettingsChild::Compat ? "compatSetting" : "docVar";
  // The source's own tag content is reused, so attributes and namespace declarations on the
  // container survive. An empty container is opened the same way, since it may have to take
  // entries; the loop is then skipped because it has no content to read.
  w.start_raw(tag.content);
  if (tag.is_start()) {
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
      // Child elements are consumed whole below, by skipping or capturing, so the first end event
      // seen here is the container's own. Its closing tag is written after the entries.
      if (ev.is_eof() || ev.is_end()) break;
      if (!ev.is_tag()) {
        w.write(ev);
        continue;
      }
      // The child's scope extends the container's, because a child may declare on its own tag the
      // prefix that makes it a Word element.
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
      // Old entries are dropped in every occurrence of the container. The model's list was
      // gathered from all of them, so an entry kept here would appear twice.
      if (is_word_qname(ev.name, entry, child)) {
        if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
        continue;
      }
      if (ev.is_start()) {
        TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(r, ev));
        w.append_raw(raw);
      } else {
        w.write(ev);
      }
    }
  }
  // The entries follow the kept children, wherever the old ones stood: a w:compat holding a
  // compatSetting and then another child comes back with that child first and the model's entries
  // after it. With an empty list the container stays, without entries.
  if (with_entries) {
    if (kind == SettingsChild::Compat) {
      write_compat_settings(w, f);
    } else {
      write_doc_vars(w, f);
    }
  }
  w.end(tag.name);
  return Ok{};
}

// The kinds of the root children of a part.
Result<std::array<bool, kSettingsChildKinds>, xml::OxmlError> kinds_present(std::string_view source) {
  // Indexed by the enum value of the kind. The answer is needed before splicing starts, because a
  // part may hold its children out of schema order: at an early child, splice_edits must already
  // know whether a changed setting has an element further on.
  std::array<bool, kSettingsChildKinds> present{};
  xml::Reader r(source);
  WordPrefixScope root_scope;
  bool in_root = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return present;
    if (!ev.is_tag()) continue;
    if (!in_root) {
      TAVRO_ASSIGN_OR_RETURN(root_scope, extend_namespace_scope(ev.content, {}));
      in_root = true;
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, root_scope));
    const SettingsChild kind = settings_child_kind(ev.name, scope);
    // Other has the value 9, one past the end of this nine-element array, so it must be kept from
    // indexing it.
    if (kind != SettingsChild::Other) present[static_cast<size_t>(kind)] = true;
    // Skipping the subtree keeps the loop at root level; otherwise a nested element could be taken
    // for a root child.
    if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
  }
}

// Walks the root children of the source, copying the gaps between replaced elements and writing
// changed settings through a Writer on the same string. Direct appends and Writer calls interleave
// in `out`, so the order of the calls is the order of the bytes. `then` must be what this same
// source reads as, since only differences from it are written.
Result<std::string, xml::OxmlError> splice_edits(const CT_Settings& s, const SettingsFields& then) {
  const SettingsFields& now = s;
  std::array<bool, kSettingsChildKinds> changed{}, done{};
  for (SettingsChild k : kWriteOrder) changed[static_cast<size_t>(k)] = kind_changed(now, then, k);
  // A setting the part has is written where it stands; only new ones are inserted.
  TAVRO_ASSIGN_OR_RETURN(const auto present, kinds_present(*s.source));
  std::string out;
  xml::Writer w(out);
  xml::Reader r(*s.source);
  WordPrefixScope root_scope;
  bool in_root = false;
  size_t copied = 0;  // source bytes up to here are in `out`
  // Writes, before a root child of schema index `before`, the changed settings that
  // precede it and were not written yet.
  auto insert_before = [&](size_t before) -> Result<void, xml::OxmlError> {
    // Example: auto_hyphenation is newly set and the source has defaultTabStop (38), then
    // hyphenationZone (41). At the first child 39 < 38 fails; at the second 39 < 41 holds, so the
    // element lands between them. Walking kWriteOrder keeps several insertions at one point in
    // schema order.
    for (SettingsChild k : kWriteOrder) {
      const size_t i = static_cast<size_t>(k);
      if (changed[i] && !done[i] && !present[i] && kind_index(k) < before) {
        TAVRO_TRY(write_kind(w, now, k));
        done[i] = true;
      }
    }
    return Ok{};
  };
  for (;;) {
    // Taken before the event is read, so it marks where the event's bytes begin; r.offset() after
    // reading or skipping marks where they end.
    const size_t start = r.offset();
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) break;
    // The depth is read after the event: a start tag directly under the root has already raised it
    // to 2, while an empty one leaves it at 1. The root's end tag brings it to 0.
    const bool root_child = in_root && r.depth() == (ev.is_start() ? 2u : 1u) && ev.is_tag();
    const bool root_end = in_root && ev.is_end() && r.depth() == 0;
    if (!ev.is_tag() && !root_end) continue;
    if (!in_root) {
      in_root = true;
      if (ev.is_empty()) {
        // An empty root is opened to take the settings that were set.
        out.append(*s.source, 0, start);
        w.start_raw(ev.content);
        TAVRO_TRY(insert_before(kAfterAll + 1));
        w.end(ev.name);
        // The empty root tag has been replaced by an opened and closed pair, so copying resumes
        // after it and the final append brings only what follows the root.
        copied = r.offset();
        break;
      }
      // Nothing is copied yet: `copied` is still 0, so the prolog and the root tag go out with the
      // gap before the first root child or the root's end tag.
      TAVRO_ASSIGN_OR_RETURN(root_scope, extend_namespace_scope(ev.content, {}));
      continue;
    }
    if (!root_child && !root_end) continue;
    out.append(*s.source, copied, start - copied);
    // `copied` now stands at the start of this child or end tag. Insertions therefore land in
    // front of it, and unless it is replaced, its own bytes go out with the next append.
    copied = start;
    if (root_end) {
      // Last chance for new settings that no root child followed; they go inside the root, just
      // before its end tag.
      TAVRO_TRY(insert_before(kAfterAll + 1));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, root_scope));
    const SettingsChild kind = settings_child_kind(ev.name, scope);
    // Typed kinds come first because mathPr is listed in the schema order but is not in the Word
    // namespace. A foreign child counts as last and draws all pending insertions before it. A Word
    // child missing from the list has no known place, so nothing is inserted there and pending
    // settings wait for a later child.
    std::optional<size_t> index = kind != SettingsChild::Other ? std::optional<size_t>(kind_index(kind))
                                  : is_word_qname(ev.name, xml::local_name(ev.name), scope)
                                      ? schema_index(xml::local_name(ev.name))
                                      : std::optional<size_t>(kAfterAll);
    if (index) TAVRO_TRY(insert_before(*index));
    const size_t k = static_cast<size_t>(kind);
    // The test for Other must come first: its value, 9, is out of range for `changed`.
    if (kind == SettingsChild::Other || !changed[k]) {
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
      continue;  // copied with the next gap
    }
    if (kind == SettingsChild::Compat || kind == SettingsChild::DocVars) {
      TAVRO_TRY(rewrite_container(r, ev, scope, kind, !done[k], now, w));
    } else {
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
      // Only the first occurrence is written from the model; later duplicates are skipped and
      // leave nothing. If the setting was cleared, write_kind writes nothing either, so the
      // element disappears.
      if (!done[k]) TAVRO_TRY(write_kind(w, now, kind));
    }
    done[k] = true;
    // Moves past the replaced element, so that its old bytes are not copied with the next gap.
    copied = r.offset();
  }
  out.append(*s.source, copied, std::string::npos);
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  return out;
}

}  // namespace

Result<std::string, xml::OxmlError> serialize_val_element(std::string_view qualified_name, std::string_view value) {
  std::string out;
  xml::Writer w(out);
  w.empty(qualified_name, {{"w:val", value}});
  // Checked here, on the writer that saw the value, before the bytes are handed on as raw text.
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  return out;
}

// Attributes are optional one by one; a value with none of them set still gives an element,
// without attributes. Only an absent theme_font_lang, tested by write_kind, gives no element.
Result<std::string, xml::OxmlError> serialize_theme_font_lang(const ThemeFontLanguages& languages) {
  std::string out;
  xml::Writer w(out);
  w.begin_tag("w:themeFontLang");
  if (languages.val) w.attribute("w:val", *languages.val);
  if (languages.east_asia) w.attribute("w:eastAsia", *languages.east_asia);
  if (languages.bidi) w.attribute("w:bidi", *languages.bidi);
  w.finish_empty();
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  return out;
}

Result<std::string, xml::OxmlError> write_settings_part(const CT_Settings& settings) {
  if (settings.source) {
    const std::optional<SettingsFields> then = settings_as_read(settings);
    // The cast limits the comparison to the typed settings, leaving out `source` and
    // read_from_source. Without settings as read there is nothing to compare with, and the source
    // is returned as it stands.
    if (!then || static_cast<const SettingsFields&>(settings) == *then) return *settings.source;
    return splice_edits(settings, *then);
  }
  std::string out;
  xml::Writer w(out);
  w.declaration();
  w.start("w:settings", {{"xmlns:w", kWordMainNamespace}});
  // kWriteOrder already follows the schema order, so no insertion points are needed. A default
  // CT_Settings writes nothing here and gives an empty w:settings.
  for (SettingsChild k : kWriteOrder) TAVRO_TRY(write_kind(w, settings, k));
  w.end("w:settings");
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  return out;
}

}  // namespace tavro::oxml
