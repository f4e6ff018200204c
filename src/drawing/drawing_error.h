// The errors of the DrawingML readers and writers: one type per group of elements,
// each wrapping the XML-level OxmlError and the groups nested inside it.
// Tested by tests/cpp/drawing/drawing_error_test.cpp.
//
// A variant that wraps another group's error, or an OxmlError, shows the inner text
// unchanged, so a bad colour deep inside a theme reaches the user as the colour message
// alone. Only the groups the theme needs are here: colours and the theme itself.
//
//   ThemeError::out_of_order("clrScheme", "lt1").to_string()
//       == "DrawingML lt1 is out of schema order in clrScheme"
#ifndef TAVRO_DRAWING_DRAWING_ERROR_H_
#define TAVRO_DRAWING_DRAWING_ERROR_H_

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

// The theme part, read and written. The variants for the typed fills, lines and effect
// lists of the format scheme come with those readers; until then the style lists keep
// their entries as captured XML, which cannot fail beyond the XML level.
class ThemeError {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                // OxmlError          its text
    Colour,             // ColourError        its text
    UnexpectedElement,  // element            "unexpected DrawingML theme element: {}"
    MissingChild,       // item               "DrawingML theme requires {}"
    Duplicate,          // item               "DrawingML theme contains duplicate {}"
    MissingAttribute,   // element, attr      "DrawingML {} requires @{}"
    OutOfOrder,         // container, element "DrawingML {element} is out of schema order in {container}"
  };

  ThemeError(xml::OxmlError e) : kind_(Kind::Xml), xml_(std::move(e)) {}  // NOLINT
  ThemeError(xml::Error e) : ThemeError(xml::OxmlError(std::move(e))) {}  // NOLINT
  ThemeError(ColourError e) : kind_(Kind::Colour), colour_(std::move(e)) {}  // NOLINT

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
  const xml::OxmlError& oxml_error() const { return *xml_; }   // Xml only
  const ColourError& colour_error() const { return *colour_; }  // Colour only
  const std::string& first() const { return first_; }   // element, item or container
  const std::string& second() const { return second_; }  // attribute or element

  std::string to_string() const;
  friend bool operator==(const ThemeError&, const ThemeError&) = default;

 private:
  ThemeError(Kind k, std::string a, std::string b) : kind_(k), first_(std::move(a)), second_(std::move(b)) {}

  Kind kind_;
  std::optional<xml::OxmlError> xml_;
  std::optional<ColourError> colour_;
  std::string first_;
  std::string second_;
};

inline std::string error_text(const ColourError& e) { return e.to_string(); }
inline std::string error_text(const ThemeError& e) { return e.to_string(); }

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_DRAWING_ERROR_H_
