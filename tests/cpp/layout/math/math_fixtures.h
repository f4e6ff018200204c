// Builders of OfficeMath models and a math context over the built-in fonts, for the
// math layout tests, and readers of the boxes they make.
#ifndef TAVRO_TESTS_CPP_LAYOUT_MATH_MATH_FIXTURES_H_
#define TAVRO_TESTS_CPP_LAYOUT_MATH_MATH_FIXTURES_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "layout/math/math_box.h"
#include "oxml/math/office_math.h"
#include "text/font/builtin_fonts.h"
#include "text/font/font_context.h"

namespace tavro::layout::math_fixtures {

using oxml::MathArgument;
using oxml::MathElement;
using oxml::MathElementKind;

template <MathElementKind K, class T>
MathElement element(T node) {
  return MathElement{MathElement::Node(std::in_place_index<static_cast<std::size_t>(K)>, std::move(node))};
}

inline MathElement run(std::string text, std::optional<oxml::MathRunStyle> style = std::nullopt) {
  oxml::MathRun r;
  r.text = std::move(text);
  r.properties.style = style;
  return element<MathElementKind::Run>(std::move(r));
}

inline MathArgument arg(std::vector<MathElement> elements) {
  MathArgument a;
  a.expressions = std::move(elements);
  return a;
}

inline MathArgument arg_text(const std::string& text) { return arg({run(text)}); }

// The built-in fonts, an empty family (so Caladea) and black.
struct MathFixture {
  text::FontContext fonts{text::load_builtin_fonts()};
  std::vector<std::string> diagnostics;
  MathContext context{fonts, "", text::Color{}, diagnostics};

  // The box of one math text, as every construct makes it.
  MathBox measure(const std::string& text, double size, bool italic = false) {
    auto box = lay_out_math_text(text, context, false, italic, size, "measure");
    EXPECT_TRUE(box);
    return box ? std::move(*box) : MathBox{};
  }
};

inline const text::TransformedGroup& group_at(const text::TransformedGroup& g, std::size_t i) {
  return std::get<text::TransformedGroup>(g.children.at(i));
}

// The first PlainText found depth-first below `g` (its own children first).
inline const text::PlainText* first_text(const text::TransformedGroup& g) {
  std::vector<const text::TransformedGroup*> stack{&g};
  while (!stack.empty()) {
    const text::TransformedGroup* top = stack.back();
    stack.pop_back();
    for (auto it = top->children.rbegin(); it != top->children.rend(); ++it) {
      if (const auto* t = std::get_if<text::PlainText>(&*it)) return t;
    }
    for (auto it = top->children.rbegin(); it != top->children.rend(); ++it) {
      if (const auto* c = std::get_if<text::TransformedGroup>(&*it)) stack.push_back(c);
    }
  }
  return nullptr;
}

// Every PlainText below `g` in paint order, as their texts.
inline std::vector<std::string> texts(const text::TransformedGroup& g) {
  std::vector<std::string> out;
  std::vector<const text::PageItem*> stack;
  for (auto it = g.children.rbegin(); it != g.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const text::PageItem* item = stack.back();
    stack.pop_back();
    if (const auto* t = std::get_if<text::PlainText>(item)) out.push_back(t->text);
    if (const auto* c = std::get_if<text::TransformedGroup>(item)) {
      for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  return out;
}

inline std::size_t count_lines(const text::TransformedGroup& g) {
  std::size_t n = 0;
  for (const text::PageItem& item : g.children) n += std::holds_alternative<text::Line>(item) ? 1 : 0;
  return n;
}

}  // namespace tavro::layout::math_fixtures

#endif  // TAVRO_TESTS_CPP_LAYOUT_MATH_MATH_FIXTURES_H_
