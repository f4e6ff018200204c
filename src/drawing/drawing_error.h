// The errors of the DrawingML readers and writers: one type per group of elements,
// each wrapping the XML-level OxmlError and the groups nested inside it.
// Tested by tests/cpp/drawing/drawing_error_test.cpp.
//
// A variant that wraps another group's error, or an OxmlError, shows the inner text
// unchanged, so a bad colour deep inside a theme reaches the user as the colour message
// alone.
//
//   ThemeError::out_of_order("clrScheme", "lt1").to_string()
//       == "DrawingML lt1 is out of schema order in clrScheme"
#ifndef TAVRO_DRAWING_DRAWING_ERROR_H_
#define TAVRO_DRAWING_DRAWING_ERROR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "xml/error.h"
#include "xml/oxml_error.h"

namespace tavro::drawing {

// Colour elements and their modifiers.
class ColourError {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                // OxmlError        its text
    InvalidRgb,         // value            "DrawingML RGB colour must be exactly six hexadecimal digits: {}"
    NoConcreteColour,   // colour name      "no concrete colour is available for: {}"
    MissingAttribute,   // element, attr    "DrawingML {} requires @{}"
    UnexpectedElement,  // element          "unexpected DrawingML colour element: {}"
    InvalidVal,         // element, value   "DrawingML {} has invalid @val: {}"
  };

  ColourError(xml::OxmlError e) : kind_(Kind::Xml), xml_(std::move(e)) {}  // NOLINT
  ColourError(xml::Error e) : ColourError(xml::OxmlError(std::move(e))) {}  // NOLINT

  static ColourError invalid_rgb(std::string value) { return {Kind::InvalidRgb, std::move(value), {}}; }
  static ColourError no_concrete_colour(std::string name) {
    return {Kind::NoConcreteColour, std::move(name), {}};
  }
  static ColourError missing_attribute(std::string element, std::string attribute) {
    return {Kind::MissingAttribute, std::move(element), std::move(attribute)};
  }
  static ColourError unexpected_element(std::string element) {
    return {Kind::UnexpectedElement, std::move(element), {}};
  }
  static ColourError invalid_val(std::string element, std::string value) {
    return {Kind::InvalidVal, std::move(element), std::move(value)};
  }

  Kind kind() const { return kind_; }
  const xml::OxmlError& oxml_error() const { return *xml_; }  // Xml only
  const std::string& first() const { return first_; }       // value, name or element
  const std::string& second() const { return second_; }     // attribute or value

  std::string to_string() const;
  friend bool operator==(const ColourError&, const ColourError&) = default;

 private:
  ColourError(Kind k, std::string a, std::string b) : kind_(k), first_(std::move(a)), second_(std::move(b)) {}

  Kind kind_;
  std::optional<xml::OxmlError> xml_;
  std::string first_;
  std::string second_;
};

namespace detail {

// What every DrawingML error group carries besides its kind: the XML-level error of
// its Xml variant and up to three texts (element, attribute, value, or one item).
class ErrorPayload {
 public:
  const xml::OxmlError& oxml_error() const { return *xml_; }  // Xml only
  const std::string& first() const { return first_; }        // element, item, token or value
  const std::string& second() const { return second_; }      // attribute
  const std::string& third() const { return third_; }        // value

  friend bool operator==(const ErrorPayload&, const ErrorPayload&) = default;

 protected:
  ErrorPayload() = default;
  explicit ErrorPayload(xml::OxmlError e) : xml_(std::move(e)) {}
  ErrorPayload(std::string a, std::string b, std::string c)
      : first_(std::move(a)), second_(std::move(b)), third_(std::move(c)) {}

 private:
  std::optional<xml::OxmlError> xml_;
  std::string first_;
  std::string second_;
  std::string third_;
};

}  // namespace detail

// Fill elements (a:noFill, a:solidFill, a:gradFill, a:pattFill, a:blipFill) and their
// children.
class FillError : public detail::ErrorPayload {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                     // OxmlError              its text
    Colour,                  // ColourError            its text
    UnexpectedElement,       // element                "unexpected DrawingML fill element: {}"
    MissingAttribute,        // element, attr          "DrawingML {} requires @{}"
    InvalidAttribute,        // element, attr, value   "DrawingML {} has invalid @{}: {}"
    GradientStopOutOfRange,  // position               "DrawingML gradient stop is outside 0 to 100000: {}"
  };

  FillError(xml::OxmlError e) : ErrorPayload(std::move(e)), kind_(Kind::Xml) {}  // NOLINT
  FillError(xml::Error e) : FillError(xml::OxmlError(std::move(e))) {}  // NOLINT
  FillError(ColourError e) : kind_(Kind::Colour), colour_(std::move(e)) {}  // NOLINT

  static FillError unexpected_element(std::string element) { return {Kind::UnexpectedElement, std::move(element)}; }
  static FillError missing_attribute(std::string element, std::string attribute) {
    return {Kind::MissingAttribute, std::move(element), std::move(attribute)};
  }
  static FillError invalid_attribute(std::string element, std::string attribute, std::string value) {
    return {Kind::InvalidAttribute, std::move(element), std::move(attribute), std::move(value)};
  }
  static FillError gradient_stop_out_of_range(int32_t pos) {
    FillError e(Kind::GradientStopOutOfRange);
    e.number_ = pos;
    return e;
  }

  Kind kind() const { return kind_; }
  const ColourError& colour_error() const { return *colour_; }  // Colour only
  int64_t number() const { return number_; }                    // GradientStopOutOfRange

  std::string to_string() const;
  friend bool operator==(const FillError&, const FillError&) = default;

 private:
  FillError(Kind k, std::string a = {}, std::string b = {}, std::string c = {})
      : ErrorPayload(std::move(a), std::move(b), std::move(c)), kind_(k) {}

  Kind kind_;
  std::optional<ColourError> colour_;
  int64_t number_ = 0;
};

// The widest line a:ln accepts, in EMU.
inline constexpr uint32_t kMaxLineWidth = 20116800;

// a:ln and its children.
class LineError : public detail::ErrorPayload {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                // OxmlError              its text
    Fill,               // FillError              its text
    UnexpectedElement,  // element                "unexpected DrawingML line element: {}"
    MissingAttribute,   // element, attr          "DrawingML {} requires @{}"
    InvalidAttribute,   // element, attr, value   "DrawingML {} has invalid @{}: {}"
    WidthOutOfRange,    // width                  "DrawingML line width is outside 0 to 20116800: {}"
  };

  LineError(xml::OxmlError e) : ErrorPayload(std::move(e)), kind_(Kind::Xml) {}  // NOLINT
  LineError(xml::Error e) : LineError(xml::OxmlError(std::move(e))) {}  // NOLINT
  LineError(FillError e) : kind_(Kind::Fill), fill_(std::move(e)) {}  // NOLINT

  static LineError unexpected_element(std::string element) { return {Kind::UnexpectedElement, std::move(element)}; }
  static LineError missing_attribute(std::string element, std::string attribute) {
    return {Kind::MissingAttribute, std::move(element), std::move(attribute)};
  }
  static LineError invalid_attribute(std::string element, std::string attribute, std::string value) {
    return {Kind::InvalidAttribute, std::move(element), std::move(attribute), std::move(value)};
  }
  static LineError width_out_of_range(uint32_t width) {
    LineError e(Kind::WidthOutOfRange);
    e.number_ = width;
    return e;
  }

  Kind kind() const { return kind_; }
  const FillError& fill_error() const { return *fill_; }  // Fill only
  int64_t number() const { return number_; }              // WidthOutOfRange

  std::string to_string() const;
  friend bool operator==(const LineError&, const LineError&) = default;

 private:
  LineError(Kind k, std::string a = {}, std::string b = {}, std::string c = {})
      : ErrorPayload(std::move(a), std::move(b), std::move(c)), kind_(k) {}

  Kind kind_;
  std::optional<FillError> fill_;
  int64_t number_ = 0;
};

// a:effectLst and a:outerShdw.
class EffectError : public detail::ErrorPayload {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                       // OxmlError              its text
    Colour,                    // ColourError            its text
    UnexpectedElement,         // element                "unexpected DrawingML effect element: {}"
    OuterShadowWithoutColour,  // -                      "DrawingML outerShdw requires a colour child"
    InvalidAttribute,          // element, attr, value   "DrawingML {} has invalid @{}: {}"
  };

  EffectError(xml::OxmlError e) : ErrorPayload(std::move(e)), kind_(Kind::Xml) {}  // NOLINT
  EffectError(xml::Error e) : EffectError(xml::OxmlError(std::move(e))) {}  // NOLINT
  EffectError(ColourError e) : kind_(Kind::Colour), colour_(std::move(e)) {}  // NOLINT

  static EffectError unexpected_element(std::string element) { return {Kind::UnexpectedElement, std::move(element)}; }
  static EffectError outer_shadow_without_colour() { return EffectError(Kind::OuterShadowWithoutColour); }
  static EffectError invalid_attribute(std::string element, std::string attribute, std::string value) {
    return {Kind::InvalidAttribute, std::move(element), std::move(attribute), std::move(value)};
  }

  Kind kind() const { return kind_; }
  const ColourError& colour_error() const { return *colour_; }  // Colour only

  std::string to_string() const;
  friend bool operator==(const EffectError&, const EffectError&) = default;

 private:
  EffectError(Kind k, std::string a = {}, std::string b = {}, std::string c = {})
      : ErrorPayload(std::move(a), std::move(b), std::move(c)), kind_(k) {}

  Kind kind_;
  std::optional<ColourError> colour_;
};

// a:xfrm and its children.
class TransformError : public detail::ErrorPayload {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                // OxmlError              its text
    UnexpectedElement,  // element                "unexpected DrawingML transform element: {}"
    MissingAttribute,   // element, attr          "DrawingML {} requires @{}"
    InvalidAttribute,   // element, attr, value   "DrawingML {} has invalid @{}: {}"
  };

  TransformError(xml::OxmlError e) : ErrorPayload(std::move(e)), kind_(Kind::Xml) {}  // NOLINT
  TransformError(xml::Error e) : TransformError(xml::OxmlError(std::move(e))) {}  // NOLINT

  static TransformError unexpected_element(std::string element) { return {Kind::UnexpectedElement, std::move(element)}; }
  static TransformError missing_attribute(std::string element, std::string attribute) {
    return {Kind::MissingAttribute, std::move(element), std::move(attribute)};
  }
  static TransformError invalid_attribute(std::string element, std::string attribute, std::string value) {
    return {Kind::InvalidAttribute, std::move(element), std::move(attribute), std::move(value)};
  }

  Kind kind() const { return kind_; }

  std::string to_string() const;
  friend bool operator==(const TransformError&, const TransformError&) = default;

 private:
  TransformError(Kind k, std::string a = {}, std::string b = {}, std::string c = {})
      : ErrorPayload(std::move(a), std::move(b), std::move(c)), kind_(k) {}

  Kind kind_;
};

// a:prstGeom, a:custGeom, guides and paths. Its Xml variant keeps the text of the
// OxmlError only (in first()): geometry messages built here ("missing closing a:pt")
// share it.
class GeometryError : public detail::ErrorPayload {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                    // text                   that text
    UnexpectedElement,      // element                "unexpected custom geometry element: {}"
    MissingAttribute,       // element, attr          "DrawingML {} requires @{}"
    InvalidAttribute,       // element, attr, value   "DrawingML {} has invalid @{}: {}"
    MissingPathList,        // -                      "custom geometry requires a path list"
    EmptyGuideFormula,      // -                      "empty guide formula"
    EmptyGuideOperand,      // -                      "empty guide operand"
    UnknownGuideOperation,  // token                  "unknown guide operation: {}"
    GuideArity,             // op, expected, actual   "guide operation {} expects {} arguments, got {}"
    NonFiniteValue,         // value                  "non-finite value: {}"
  };

  GeometryError(const xml::OxmlError& e) : ErrorPayload(e.to_string(), {}, {}), kind_(Kind::Xml) {}  // NOLINT
  GeometryError(xml::Error e) : GeometryError(xml::OxmlError(std::move(e))) {}  // NOLINT

  static GeometryError xml_text(std::string text) { return {Kind::Xml, std::move(text)}; }
  static GeometryError unexpected_element(std::string element) { return {Kind::UnexpectedElement, std::move(element)}; }
  static GeometryError missing_attribute(std::string element, std::string attribute) {
    return {Kind::MissingAttribute, std::move(element), std::move(attribute)};
  }
  static GeometryError invalid_attribute(std::string element, std::string attribute, std::string value) {
    return {Kind::InvalidAttribute, std::move(element), std::move(attribute), std::move(value)};
  }
  static GeometryError missing_path_list() { return GeometryError(Kind::MissingPathList); }
  static GeometryError empty_guide_formula() { return GeometryError(Kind::EmptyGuideFormula); }
  static GeometryError empty_guide_operand() { return GeometryError(Kind::EmptyGuideOperand); }
  static GeometryError unknown_guide_operation(std::string token) {
    return {Kind::UnknownGuideOperation, std::move(token)};
  }
  static GeometryError guide_arity(std::string operation, uint32_t expected, uint32_t actual) {
    GeometryError e(Kind::GuideArity, std::move(operation));
    e.expected_ = expected;
    e.actual_ = actual;
    return e;
  }
  static GeometryError non_finite_value(std::string value) { return {Kind::NonFiniteValue, std::move(value)}; }

  Kind kind() const { return kind_; }
  uint32_t expected() const { return expected_; }  // GuideArity
  uint32_t actual() const { return actual_; }      // GuideArity

  std::string to_string() const;
  friend bool operator==(const GeometryError&, const GeometryError&) = default;

 private:
  GeometryError(Kind k, std::string a = {}, std::string b = {}, std::string c = {})
      : ErrorPayload(std::move(a), std::move(b), std::move(c)), kind_(k) {}

  Kind kind_;
  uint32_t expected_ = 0;
  uint32_t actual_ = 0;
};

// The shape-properties element and the groups inside it.
class ShapePropertiesError {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                // OxmlError        its text
    Transform,          // TransformError   its text
    Geometry,           // GeometryError    its text
    Fill,               // FillError        its text
    Line,               // LineError        its text
    Effect,             // EffectError      its text
    UnexpectedElement,  // element          "unexpected DrawingML shape-properties element: {}"
  };

  ShapePropertiesError(xml::OxmlError e) : kind_(Kind::Xml), xml_(std::move(e)) {}  // NOLINT
  ShapePropertiesError(xml::Error e) : ShapePropertiesError(xml::OxmlError(std::move(e))) {}  // NOLINT
  ShapePropertiesError(TransformError e) : kind_(Kind::Transform), transform_(std::move(e)) {}  // NOLINT
  ShapePropertiesError(GeometryError e) : kind_(Kind::Geometry), geometry_(std::move(e)) {}  // NOLINT
  ShapePropertiesError(FillError e) : kind_(Kind::Fill), fill_(std::move(e)) {}  // NOLINT
  ShapePropertiesError(LineError e) : kind_(Kind::Line), line_(std::move(e)) {}  // NOLINT
  ShapePropertiesError(EffectError e) : kind_(Kind::Effect), effect_(std::move(e)) {}  // NOLINT

  static ShapePropertiesError unexpected_element(std::string element) {
    return ShapePropertiesError(Kind::UnexpectedElement, std::move(element));
  }

  Kind kind() const { return kind_; }
  const xml::OxmlError& oxml_error() const { return *xml_; }              // Xml only
  const TransformError& transform_error() const { return *transform_; }  // Transform only
  const GeometryError& geometry_error() const { return *geometry_; }     // Geometry only
  const FillError& fill_error() const { return *fill_; }                 // Fill only
  const LineError& line_error() const { return *line_; }                 // Line only
  const EffectError& effect_error() const { return *effect_; }           // Effect only
  const std::string& element() const { return element_; }                // UnexpectedElement only

  std::string to_string() const;
  friend bool operator==(const ShapePropertiesError&, const ShapePropertiesError&) = default;

 private:
  ShapePropertiesError(Kind k, std::string element) : kind_(k), element_(std::move(element)) {}

  Kind kind_;
  std::optional<xml::OxmlError> xml_;
  std::optional<TransformError> transform_;
  std::optional<GeometryError> geometry_;
  std::optional<FillError> fill_;
  std::optional<LineError> line_;
  std::optional<EffectError> effect_;
  std::string element_;
};

// Text bodies, body properties, list styles, paragraphs, runs, paragraph and run
// properties and bullets; also the value checks of the text property writer.
class TextError : public detail::ErrorPayload {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                    // OxmlError              its text
    Colour,                 // ColourError            its text
    Fill,                   // FillError              its text
    UnexpectedElement,      // element                "unexpected DrawingML text element: {}"
    MissingAttribute,       // element, attr          "DrawingML {} requires @{}"
    MissingBodyProperties,  // -                      "DrawingML txBody requires bodyPr"
    Duplicate,              // item                   "DrawingML text contains duplicate {}"
    InvalidAttribute,       // element, attr, value   "DrawingML {} has invalid @{}: {}"
  };

  TextError(xml::OxmlError e) : ErrorPayload(std::move(e)), kind_(Kind::Xml) {}  // NOLINT
  TextError(xml::Error e) : TextError(xml::OxmlError(std::move(e))) {}  // NOLINT
  TextError(ColourError e) : kind_(Kind::Colour), colour_(std::move(e)) {}  // NOLINT
  TextError(FillError e) : kind_(Kind::Fill), fill_(std::move(e)) {}  // NOLINT

  static TextError unexpected_element(std::string element) { return {Kind::UnexpectedElement, std::move(element)}; }
  static TextError missing_attribute(std::string element, std::string attribute) {
    return {Kind::MissingAttribute, std::move(element), std::move(attribute)};
  }
  static TextError missing_body_properties() { return TextError(Kind::MissingBodyProperties); }
  static TextError duplicate(std::string item) { return {Kind::Duplicate, std::move(item)}; }
  static TextError invalid_attribute(std::string element, std::string attribute, std::string value) {
    return {Kind::InvalidAttribute, std::move(element), std::move(attribute), std::move(value)};
  }

  Kind kind() const { return kind_; }
  const ColourError& colour_error() const { return *colour_; }  // Colour only
  const FillError& fill_error() const { return *fill_; }        // Fill only

  std::string to_string() const;
  friend bool operator==(const TextError&, const TextError&) = default;

 private:
  TextError(Kind k, std::string a = {}, std::string b = {}, std::string c = {})
      : ErrorPayload(std::move(a), std::move(b), std::move(c)), kind_(k) {}

  Kind kind_;
  std::optional<ColourError> colour_;
  std::optional<FillError> fill_;
};

// The theme part, read and written.
class ThemeError {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                // OxmlError          its text
    Colour,             // ColourError        its text
    Fill,               // FillError          its text
    Line,               // LineError          its text
    Effect,             // EffectError        its text
    UnexpectedElement,  // element            "unexpected DrawingML theme element: {}"
    MissingChild,       // item               "DrawingML theme requires {}"
    Duplicate,          // item               "DrawingML theme contains duplicate {}"
    MissingAttribute,   // element, attr      "DrawingML {} requires @{}"
    OutOfOrder,         // container, element "DrawingML {element} is out of schema order in {container}"
  };

  ThemeError(xml::OxmlError e) : kind_(Kind::Xml), xml_(std::move(e)) {}  // NOLINT
  ThemeError(xml::Error e) : ThemeError(xml::OxmlError(std::move(e))) {}  // NOLINT
  ThemeError(ColourError e) : kind_(Kind::Colour), colour_(std::move(e)) {}  // NOLINT
  ThemeError(FillError e) : kind_(Kind::Fill), fill_(std::move(e)) {}  // NOLINT
  ThemeError(LineError e) : kind_(Kind::Line), line_(std::move(e)) {}  // NOLINT
  ThemeError(EffectError e) : kind_(Kind::Effect), effect_(std::move(e)) {}  // NOLINT

  static ThemeError unexpected_element(std::string element) {
    return {Kind::UnexpectedElement, std::move(element), {}};
  }
  static ThemeError missing_child(std::string item) { return {Kind::MissingChild, std::move(item), {}}; }
  static ThemeError duplicate(std::string item) { return {Kind::Duplicate, std::move(item), {}}; }
  static ThemeError missing_attribute(std::string element, std::string attribute) {
    return {Kind::MissingAttribute, std::move(element), std::move(attribute)};
  }
  static ThemeError out_of_order(std::string container, std::string element) {
    return {Kind::OutOfOrder, std::move(container), std::move(element)};
  }

  Kind kind() const { return kind_; }
  const xml::OxmlError& oxml_error() const { return *xml_; }    // Xml only
  const ColourError& colour_error() const { return *colour_; }  // Colour only
  const FillError& fill_error() const { return *fill_; }        // Fill only
  const LineError& line_error() const { return *line_; }        // Line only
  const EffectError& effect_error() const { return *effect_; }  // Effect only
  const std::string& first() const { return first_; }   // element, item or container
  const std::string& second() const { return second_; }  // attribute or element

  std::string to_string() const;
  friend bool operator==(const ThemeError&, const ThemeError&) = default;

 private:
  ThemeError(Kind k, std::string a, std::string b) : kind_(k), first_(std::move(a)), second_(std::move(b)) {}

  Kind kind_;
  std::optional<xml::OxmlError> xml_;
  std::optional<ColourError> colour_;
  std::optional<FillError> fill_;
  std::optional<LineError> line_;
  std::optional<EffectError> effect_;
  std::string first_;
  std::string second_;
};

inline std::string error_text(const ColourError& e) { return e.to_string(); }
inline std::string error_text(const FillError& e) { return e.to_string(); }
inline std::string error_text(const LineError& e) { return e.to_string(); }
inline std::string error_text(const EffectError& e) { return e.to_string(); }
inline std::string error_text(const TransformError& e) { return e.to_string(); }
inline std::string error_text(const GeometryError& e) { return e.to_string(); }
inline std::string error_text(const ShapePropertiesError& e) { return e.to_string(); }
inline std::string error_text(const TextError& e) { return e.to_string(); }
inline std::string error_text(const ThemeError& e) { return e.to_string(); }

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_DRAWING_ERROR_H_
