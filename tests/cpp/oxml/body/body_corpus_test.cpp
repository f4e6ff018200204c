// Reads word/document.xml of every corpus document with read_document_part (through the
// package reader) and checks that nothing was lost: every child element of the body, of
// each body paragraph, of each of their hyperlinks and of each of their runs is either
// modelled or retained, apart from what the readers drop by design (an earlier w:pPr
// or w:rPr replaced by a later one, an empty-element w:rPr, an empty-element p inside a
// paragraph). Main parts in the strict vocabulary are refused, as the reader must.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "xml/event.h"
#include "support/corpus_archives.h"
#include "support/read_with_and_without.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace body_corpus_test {

// Child element counts of the containers the model reads, in document order.
struct SourceCounts {
  size_t body = 0;
  std::vector<size_t> paragraphs;  // body paragraphs
  std::vector<size_t> hyperlinks;  // hyperlinks of body paragraphs that hold runs
  std::vector<size_t> runs;        // runs of body paragraphs and of those hyperlinks
};

SourceCounts count_source(std::string_view xml) {
  enum class Kind { Document, Body, P, R, Hyperlink, Other };
  struct Frame {
    Kind kind;
    size_t children = 0;
    size_t dropped = 0;
    size_t property_starts = 0;  // w:pPr or w:rPr start tags
    size_t runs = 0;
  };
  SourceCounts out;
  std::vector<Frame> stack;
  xml::Reader reader(xml);
  const auto child_kind = [&](std::string_view local) {
    const Kind parent = stack.empty() ? Kind::Other : stack.back().kind;
    if (stack.empty() && local == "document") return Kind::Document;
    if (parent == Kind::Document && local == "body") return Kind::Body;
    if (parent == Kind::Body && local == "p") return Kind::P;
    if ((parent == Kind::P || parent == Kind::Hyperlink) && local == "r") return Kind::R;
    if (parent == Kind::P && local == "hyperlink") return Kind::Hyperlink;
    return Kind::Other;
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) break;
    if (ev->is_tag()) {
      const std::string_view local = xml::local_name(ev->name);
      const Kind kind = child_kind(local);
      if (!stack.empty()) {
        Frame& parent = stack.back();
        ++parent.children;
        if (kind == Kind::R) ++parent.runs;
        if (parent.kind == Kind::P && local == "pPr" && ev->is_start()) ++parent.property_starts;
        if (parent.kind == Kind::R && local == "rPr" && ev->is_start()) ++parent.property_starts;
        if (ev->is_empty() && parent.kind == Kind::P && local == "p") ++parent.dropped;
        if (ev->is_empty() && parent.kind == Kind::R && local == "rPr") ++parent.dropped;
      }
      if (ev->is_empty()) {
        // Empty-element containers have no children; an empty w:r in a paragraph is a
        // fragment, not a run, and an empty body paragraph reads as an empty CT_P.
        if (kind == Kind::P) out.paragraphs.push_back(0);
        if (kind == Kind::R) --stack.back().runs;
        continue;
      }
      stack.push_back(Frame{kind});
    } else if (ev->is_end() && !stack.empty()) {
      Frame f = stack.back();
      stack.pop_back();
      if (f.property_starts > 1) f.dropped += f.property_starts - 1;
      const size_t kept = f.children - f.dropped;
      switch (f.kind) {
        case Kind::Body: out.body = kept; break;
        case Kind::P: out.paragraphs.push_back(kept); break;
        case Kind::R: out.runs.push_back(kept); break;
        case Kind::Hyperlink:
          if (f.runs > 0) out.hyperlinks.push_back(kept);
          break;
        default: break;
      }
    }
  }
  return out;
}

constexpr std::string_view kStrictWordNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";

bool is_element_fragment(std::string_view xml) {
  return !xml.starts_with("<!--") && !xml.starts_with("<?");
}

// A run holding a field stands for its source: a w:fldSimple is one paragraph child
// and no run; a complex field is the runs and fragments its source holds.
struct FieldCounts {
  size_t children = 0;       // paragraph (or hyperlink) children it stands for
  std::vector<size_t> runs;  // child counts of the runs among them
};

std::optional<FieldCounts> field_counts(const CT_R& run) {
  if (run.content.size() != 1) return std::nullopt;
  const auto* field = std::get_if<Box<Field>>(&run.content[0]);
  if (field == nullptr) return std::nullopt;
  const auto& source = std::get<ParsedFieldSource>((*field)->source);
  if (source.form == FieldForm::Simple) return FieldCounts{1, {}};
  const std::string wrapped = "<document><body><p>" + source.raw_xml + "</p></body></document>";
  SourceCounts inner = count_source(wrapped);
  return FieldCounts{inner.paragraphs.at(0), std::move(inner.runs)};
}

SourceCounts count_model(const DocumentBody& doc) {
  SourceCounts out;
  out.body = doc.body.items.size() + (doc.body.section_properties ? 1 : 0);
  for (const BodyItem& item : doc.body.items) {
    const CT_P* p = std::get_if<CT_P>(&item);
    if (p == nullptr) continue;
    size_t in_spans = 0;
    size_t change_only_spans = 0;  // their element is a paragraph fragment as well
    for (const HyperlinkSpan& h : p->hyperlinks) {
      if (h.preserved_raw_before) {
        ++change_only_spans;
        continue;
      }
      in_spans += h.run_end - h.run_start;
      size_t n = h.run_end - h.run_start;
      for (size_t r = h.run_start; r < h.run_end && r < p->runs.size(); ++r)
        if (auto fc = field_counts(p->runs[r])) n += fc->children - 1;
      for (const HyperlinkFragment& f : h.extra_xml) n += is_element_fragment(f.xml) ? 1 : 0;
      out.hyperlinks.push_back(n);
    }
    size_t n = (p->properties ? 1 : 0) + (p->runs.size() - in_spans) + (p->hyperlinks.size() - change_only_spans) +
               p->comment_ranges.size();
    for (const ParagraphFragment& f : p->extra_xml) n += is_element_fragment(f.xml) ? 1 : 0;
    for (size_t r = 0; r < p->runs.size(); ++r) {
      bool in_span = false;
      for (const HyperlinkSpan& h : p->hyperlinks) in_span = in_span || (r >= h.run_start && r < h.run_end);
      if (auto fc = field_counts(p->runs[r]); fc && !in_span) n += fc->children - 1;
    }
    out.paragraphs.push_back(n);
    for (const CT_R& r : p->runs) {
      if (auto fc = field_counts(r)) {
        out.runs.insert(out.runs.end(), fc->runs.begin(), fc->runs.end());
        continue;
      }
      out.runs.push_back((r.properties ? 1 : 0) + r.content.size() + r.extra_xml.size());
    }
  }
  return out;
}

TEST(BodyCorpus, EveryMainPartReadsAndKeepsItsChildren) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<std::filesystem::path> files = tavro::testing::corpus_documents();
  ASSERT_FALSE(files.empty());
  size_t read = 0;
  for (const tavro::testing::CorpusMainPart& main : tavro::testing::corpus_main_parts()) {
    SCOPED_TRACE(main.file.filename().string());
    const std::string_view part = main.xml;
    auto doc = read_document_part(part);
    if (part.find(kStrictWordNamespace) != std::string_view::npos &&
        part.find(kWordMainNamespace) == std::string_view::npos) {
      // The strict vocabulary is not Word's: its root is refused by name.
      ASSERT_FALSE(doc.ok());
      EXPECT_EQ(doc.error().to_string(), "unexpected element: w:document");
      continue;
    }
    ASSERT_TRUE(doc.ok()) << doc.error().to_string();
    ++read;
    const SourceCounts source = count_source(part);
    const SourceCounts model = count_model(*doc);
    EXPECT_EQ(model.body, source.body);
    EXPECT_EQ(model.paragraphs, source.paragraphs);
    EXPECT_EQ(model.hyperlinks, source.hyperlinks);
    EXPECT_EQ(model.runs, source.runs);
  }
  EXPECT_GT(read, files.size() / 2);
}

// Runs and their property containers are read straight from the part's reader where
// that reads as their captured copies: every main part of the corpus reads to the same
// model, writes the same bytes and fails alike with and without that.
TEST(BodyCorpus, EveryMainPartReadsAndWritesAsWithRunsReadFromCopies) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const size_t compared = tavro::testing::expect_reads_alike<detail::ReadAsCapturedOff>(
      "!word/document.xml", read_document_part, [](const DocumentBody& in_place, const DocumentBody& copied) {
        EXPECT_TRUE(in_place == copied);
        auto a = write_document_part(in_place);
        auto b = write_document_part(copied);
        ASSERT_EQ(a.ok(), b.ok());
        if (a.ok()) {
          EXPECT_TRUE(*a == *b) << "written otherwise";
        }
      });
  EXPECT_GT(compared, 0u);
}

}  // namespace body_corpus_test
}  // namespace tavro::oxml
