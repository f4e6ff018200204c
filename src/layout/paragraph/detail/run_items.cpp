// Tested by tests/cpp/layout/paragraph/layout_paragraph_test.cpp, through layout_paragraph.
#include "layout/paragraph/detail/run_items.h"

#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "core/unicode.h"
#include "core/utf8.h"
#include "layout/chart/chart_drawing.h"
#include "layout/paragraph/detail/units.h"
#include "oxml/field/field.h"

namespace tavro::layout::detail {

namespace {

std::uint64_t character_count(std::string_view text) {
  std::uint64_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The stored result of a field read from the document; one made in memory has none.
const std::string* field_display(const oxml::Field& field) {
  if (!std::holds_alternative<oxml::ParsedFieldSource>(field.source)) return nullptr;
  return &field.cached_result;
}

class RunItemWriter {
 public:
  RunItemWriter(const RunFormat& format, const RunItemContext& context, std::uint64_t& offset,
                std::vector<text::RichTextItem>& out)
      : format_(&format), context_(context), offset_(offset), out_(out) {}

  // A piece of run text of `chars` characters starting at the current offset.
  Result<void, document::TextLayoutError> text(std::string_view piece) {
    const std::uint64_t chars = character_count(piece);
    const std::uint64_t start = offset_;
    offset_ += chars;
    if (piece.empty()) return Ok();
    const std::string shown = format().caps ? to_upper_case(piece) : std::string(piece);
    TAVRO_ASSIGN_OR_RETURN(text::ShapedRun run, shape_styled_text(context_.fonts, format(), shown));
    if (range_) {
      set_source(run, range_->first, range_->second);
    } else {
      set_source(run, start, start + chars);
    }
    if (context_.link_target != nullptr) run.link_target = *context_.link_target;
    if (context_.hyphenate && format().language) {
      push(text::rich_item::LanguageText{std::move(run), *format().language});
    } else {
      push(text::rich_item::Text{std::move(run)});
    }
    return Ok();
  }

  void tab() {
    ++offset_;
    push(text::rich_item::Tab{});
  }

  void line_break(oxml::BreakType type) {
    ++offset_;
    switch (type) {
      case oxml::BreakType::Page: push(text::rich_item::PageBreak{}); break;
      case oxml::BreakType::Column: push(text::rich_item::ColumnBreak{}); break;
      case oxml::BreakType::Line: push(text::rich_item::LineBreak{}); break;
    }
  }

  // A note's reference mark: its number, smaller and raised.
  Result<void, document::TextLayoutError> note_mark(std::int32_t id, std::uint8_t endnote) {
    RunFormat mark = format();
    mark.size = format().base_size * kScriptSizeFactor;
    mark.baseline_shift = format().base_size * kSuperscriptShiftFactor;
    TAVRO_ASSIGN_OR_RETURN(text::ShapedRun run, shape_styled_text(context_.fonts, mark, std::to_string(id)));
    run.note_reference = text::NoteReference{static_cast<std::uint32_t>(id), endnote};
    if (context_.link_target != nullptr) run.link_target = *context_.link_target;
    push(text::rich_item::Text{std::move(run)});
    return Ok();
  }

  // A field: page numbers and page references as placeholders that pagination fills
  // in, REF as layout computes it, every other one as its stored display, with tabs
  // and breaks as items. Whatever is shown covers the stored display's characters.
  Result<void, document::TextLayoutError> field(const oxml::Field& f) {
    const std::string* display = field_display(f);
    const std::optional<FieldDisplay> shown = layout_field_display(f, context_.fields);
    if (shown && !std::holds_alternative<std::monostate>(shown->number)) {
      const std::uint64_t start = offset_;
      offset_ += display != nullptr ? character_count(*display) : 0;
      TAVRO_ASSIGN_OR_RETURN(text::ShapedRun run, shape_styled_text(context_.fonts, format(), shown->text));
      set_source(run, start, offset_);
      if (context_.link_target != nullptr) run.link_target = *context_.link_target;
      run.dynamic_number = shown->number;
      push(text::rich_item::Text{std::move(run)});
      return Ok();
    }
    if (!shown && display == nullptr) return Ok();
    const std::uint64_t start = offset_;
    const std::uint64_t end = start + (display != nullptr ? character_count(*display) : 0);
    if (!shown) {
      TAVRO_ASSIGN_OR_RETURN(const bool segmented, segmented_display(f));
      if (segmented) {
        offset_ = end;
        return Ok();
      }
      offset_ = start;
    }
    if (shown) range_ = std::pair(start, end);
    TAVRO_TRY(display_text(shown ? std::string_view(shown->text) : std::string_view(*display)));
    range_.reset();
    offset_ = end;
    return Ok();
  }

  void drawing(const oxml::CT_Drawing& d) {
    if (!d.inline_) return;  // anchored drawings are laid out with the paragraph's floats
    const oxml::CT_Inline& inl = *d.inline_;
    const double width = static_cast<double>(inl.extent_cx) / kEmuPerPoint;
    const double height = static_cast<double>(inl.extent_cy) / kEmuPerPoint;
    text::RichTextItem item = text::rich_item::InlineImage{width, height, image_key(inl.embed_id)};
    if (inl.chart_rel_id) {
      std::vector<text::PageItem> chart = inline_chart_items(context_.input, *inl.chart_rel_id, width, height,
                                                             &context_.fonts, context_.diagnostics,
                                                             context_.objects.story_rel_id);
      item = text::rich_item::InlineDrawing{std::nullopt, width, height, std::move(chart)};
    }
    // A picture that describes itself is a figure of the logical structure.
    const std::string_view alt = inl.description ? trim_white_space(*inl.description) : std::string_view();
    if (!alt.empty()) item = text::rich_item::Described{Box<text::RichTextItem>(std::move(item)), std::string(alt)};
    push(std::move(item));
  }

 private:
  std::uint64_t image_key(const std::string& rel_id) const {
    const ObjectLookup& objects = context_.objects;
    if (objects.image_keys == nullptr || rel_id.empty()) return objects.empty_image_key;
    const std::string key =
        objects.story_rel_id.empty() ? rel_id : story_image_key(objects.story_rel_id, rel_id);
    const auto it = objects.image_keys->find(key);
    return it == objects.image_keys->end() ? objects.empty_image_key : it->second;
  }

  void set_source(text::ShapedRun& run, std::uint64_t start, std::uint64_t end) const {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    // The breaker's char_range is left unset: it would recount every piece of a split
    // run from the run's start, and the source range is what the page items read.
    if (end > kMax || context_.source_id == 0) return;
    run.source = context_.source_id;
    run.source_start = static_cast<std::uint32_t>(start);
    run.source_end = static_cast<std::uint32_t>(end);
  }

  // Pictures and breaks inside a hyperlink are wrapped in it; text carries the target.
  void push(text::RichTextItem item) {
    const bool wrap = context_.link_target != nullptr &&
                      (std::holds_alternative<text::rich_item::InlineImage>(item) ||
                       std::holds_alternative<text::rich_item::InlineDrawing>(item) ||
                       std::holds_alternative<text::rich_item::Described>(item));
    if (wrap) {
      out_.push_back(text::rich_item::Link{*context_.link_target, 0, Box<text::RichTextItem>(std::move(item))});
    } else {
      out_.push_back(std::move(item));
    }
  }

  const RunFormat& format() const { return *format_; }

  // The stored display of a field read from the document, tabs and breaks as items.
  Result<void, document::TextLayoutError> display_text(std::string_view rest) {
    while (!rest.empty()) {
      const std::size_t cut = rest.find_first_of("\t\n\r");
      TAVRO_TRY(text(rest.substr(0, cut)));
      if (cut == std::string_view::npos) break;
      if (rest[cut] == '\t') {
        tab();
      } else {
        line_break(oxml::BreakType::Line);
      }
      rest.remove_prefix(cut + 1);
    }
    return Ok();
  }

  // Each cached segment in its own run's format while the result is the one read; a
  // changed result in the first segment's. False when the segments cannot stand for
  // the display (none, or texts that do not make it up).
  Result<bool, document::TextLayoutError> segmented_display(const oxml::Field& f) {
    const auto* source = std::get_if<oxml::ParsedFieldSource>(&f.source);
    if (context_.segments == nullptr || source == nullptr || source->cached_segments.empty()) return false;
    const auto properties = [](const oxml::CachedDisplaySegment& s) { return s.properties ? &*s.properties : nullptr; };
    const RunFormat* own = format_;
    if (f.cached_result != source->original_cached_result) {
      const RunFormat first = context_.segments->format(properties(source->cached_segments.front()));
      format_ = &first;
      auto done = display_text(f.cached_result);
      format_ = own;
      if (!done) return Err(done.error());
      return true;
    }
    std::size_t joined = 0;
    for (const oxml::CachedDisplaySegment& s : source->cached_segments) joined += s.text.size();
    if (joined != f.cached_result.size()) return false;
    std::size_t at = 0;
    for (const oxml::CachedDisplaySegment& s : source->cached_segments) {
      if (f.cached_result.compare(at, s.text.size(), s.text) != 0) return false;
      at += s.text.size();
    }
    for (const oxml::CachedDisplaySegment& s : source->cached_segments) {
      const RunFormat segment = context_.segments->format(properties(s));
      if (segment.hidden) {
        offset_ += character_count(s.text);
        continue;
      }
      format_ = &segment;
      auto done = display_text(s.text);
      format_ = own;
      if (!done) return Err(done.error());
    }
    return true;
  }

  const RunFormat* format_;
  const RunItemContext& context_;
  std::uint64_t& offset_;
  std::vector<text::RichTextItem>& out_;
  // Set while a field shows a text of layout's own: its pieces all cover the stored
  // display's characters.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> range_;
};

}  // namespace

std::uint64_t run_character_count(const oxml::CT_R& run) {
  std::uint64_t n = 0;
  for (const oxml::RunContent& item : run.content) {
    if (const auto* t = std::get_if<oxml::RunText>(&item)) {
      n += character_count(t->value.text);
    } else if (std::holds_alternative<oxml::RunTab>(item) || std::holds_alternative<oxml::RunBreak>(item)) {
      ++n;
    } else if (const auto* f = std::get_if<Box<oxml::Field>>(&item)) {
      if (const std::string* display = field_display(**f)) n += character_count(*display);
    }
  }
  return n;
}

Result<void, document::TextLayoutError> append_run_items(const oxml::CT_R& run, const RunFormat& format,
                                                        const RunItemContext& context, std::uint64_t& offset,
                                                        std::vector<text::RichTextItem>& out) {
  RunItemWriter writer(format, context, offset, out);
  for (const oxml::RunContent& item : run.content) {
    if (const auto* t = std::get_if<oxml::RunText>(&item)) {
      TAVRO_TRY(writer.text(t->value.text));
    } else if (const auto* d = std::get_if<oxml::RunDeletedText>(&item)) {
      // Deleted text is listed only under revision markup, and is not part of the
      // paragraph's plain text: it is shown without advancing the offset.
      std::uint64_t kept = offset;
      TAVRO_TRY(writer.text(d->value.text));
      offset = kept;
    } else if (std::holds_alternative<oxml::RunTab>(item)) {
      writer.tab();
    } else if (const auto* b = std::get_if<oxml::RunBreak>(&item)) {
      writer.line_break(b->type);
    } else if (const auto* d2 = std::get_if<oxml::Drawing>(&item)) {
      writer.drawing(*d2->value);
    } else if (const auto* fn = std::get_if<oxml::FootnoteRef>(&item)) {
      TAVRO_TRY(writer.note_mark(fn->id, 0));
    } else if (const auto* en = std::get_if<oxml::EndnoteRef>(&item)) {
      TAVRO_TRY(writer.note_mark(en->id, 1));
    } else if (const auto* f = std::get_if<Box<oxml::Field>>(&item)) {
      TAVRO_TRY(writer.field(**f));
    }
    // A comment reference makes nothing.
  }
  return Ok();
}

}  // namespace tavro::layout::detail
