// Text forms of the DrawingML errors.
// Tested by tests/cpp/drawing/drawing_error_test.cpp.
#include "drawing/drawing_error.h"

#include "core/str_cat.h"

namespace tavro::drawing {

// Builds the message text of the DrawingML error classes. Each to_string switches on kind_, which
// also decides what the stored strings mean: often the first is an element, the second an
// attribute and the third its value. An error that wraps another returns the inner text unchanged,
// so a bad colour in the fill of a line reads just as ColourError words it. The switches have no
// default, and the empty string after each is reached only by a kind that no case lists.
std::string ColourError::to_string() const {
  switch (kind_) {
    // The wrapped error is dereferenced without a test, so an error of this kind must be built
    // with xml_ set; the same holds for colour_, fill_ and the other wrapped errors below.
    case Kind::Xml: return xml_->to_string();
    case Kind::InvalidRgb:
      return str_cat({"DrawingML RGB colour must be exactly six hexadecimal digits: ", first_});
    case Kind::NoConcreteColour: return str_cat({"no concrete colour is available for: ", first_});
    case Kind::MissingAttribute: return str_cat({"DrawingML ", first_, " requires @", second_});
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML colour element: ", first_});
    // The attribute is always val here, so second_ holds the rejected value, whereas for
    // MissingAttribute it holds the attribute's name.
    case Kind::InvalidVal: return str_cat({"DrawingML ", first_, " has invalid @val: ", second_});
  }
  return {};
}

namespace {

// Shared by the classes below; ColourError spells out the same wording itself, so a change here
// must be repeated there to keep the messages alike.
std::string requires_text(const std::string& element, const std::string& attribute) {
  return str_cat({"DrawingML ", element, " requires @", attribute});
}

// The value goes last, so its own spaces or colons cannot blur the other parts: "ln", "w" and
// "abc" give "DrawingML ln has invalid @w: abc".
std::string invalid_text(const std::string& element, const std::string& attribute, const std::string& value) {
  return str_cat({"DrawingML ", element, " has invalid @", attribute, ": ", value});
}

}  // namespace

std::string FillError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return oxml_error().to_string();
    case Kind::Colour: return colour_->to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML fill element: ", first()});
    case Kind::MissingAttribute: return requires_text(first(), second());
    case Kind::InvalidAttribute: return invalid_text(first(), second(), third());
    // The stop is kept as a number, not as attribute text, so 100001 is printed in plain decimal
    // after the colon.
    case Kind::GradientStopOutOfRange:
      return str_cat({"DrawingML gradient stop is outside 0 to 100000: ", std::to_string(number_)});
  }
  return {};
}

std::string LineError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return oxml_error().to_string();
    // Nothing is added to say that the fill belongs to a line.
    case Kind::Fill: return fill_->to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML line element: ", first()});
    case Kind::MissingAttribute: return requires_text(first(), second());
    case Kind::InvalidAttribute: return invalid_text(first(), second(), third());
    case Kind::WidthOutOfRange:
      // The upper bound is printed from kMaxLineWidth, so the message follows the constant when it
      // changes.
      return str_cat({"DrawingML line width is outside 0 to ", std::to_string(kMaxLineWidth), ": ",
                      std::to_string(number_)});
  }
  return {};
}

std::string EffectError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return oxml_error().to_string();
    case Kind::Colour: return colour_->to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML effect element: ", first()});
    case Kind::OuterShadowWithoutColour: return "DrawingML outerShdw requires a colour child";
    case Kind::InvalidAttribute: return invalid_text(first(), second(), third());
  }
  return {};
}

std::string TransformError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return oxml_error().to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML transform element: ", first()});
    case Kind::MissingAttribute: return requires_text(first(), second());
    case Kind::InvalidAttribute: return invalid_text(first(), second(), third());
  }
  return {};
}

std::string GeometryError::to_string() const {
  switch (kind_) {
    // Unlike the other classes, this one keeps XML failures as finished text in first(), which
    // lets next_geometry_child report its own "missing closing" message under the same kind.
    case Kind::Xml: return first();
    case Kind::UnexpectedElement: return str_cat({"unexpected custom geometry element: ", first()});
    case Kind::MissingAttribute: return requires_text(first(), second());
    case Kind::InvalidAttribute: return invalid_text(first(), second(), third());
    case Kind::MissingPathList: return "custom geometry requires a path list";
    case Kind::EmptyGuideFormula: return "empty guide formula";
    case Kind::EmptyGuideOperand: return "empty guide operand";
    case Kind::UnknownGuideOperation: return str_cat({"unknown guide operation: ", first()});
    // expected_ and actual_ are used by this kind alone; "pin" with 3 and 2 gives "guide operation
    // pin expects 3 arguments, got 2".
    case Kind::GuideArity:
      return str_cat({"guide operation ", first(), " expects ", std::to_string(expected_), " arguments, got ",
                      std::to_string(actual_)});
    case Kind::NonFiniteValue: return str_cat({"non-finite value: ", first()});
  }
  return {};
}

// Six of the seven kinds only forward to a wrapped error; UnexpectedElement is the one with
// wording of its own, taken from element_.
std::string ShapePropertiesError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return xml_->to_string();
    case Kind::Transform: return transform_->to_string();
    case Kind::Geometry: return geometry_->to_string();
    case Kind::Fill: return fill_->to_string();
    case Kind::Line: return line_->to_string();
    case Kind::Effect: return effect_->to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML shape-properties element: ", element_});
  }
  return {};
}

std::string TextError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return oxml_error().to_string();
    // A colour error can be held directly or inside fill_, and the text is the same either way.
    case Kind::Colour: return colour_->to_string();
    case Kind::Fill: return fill_->to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML text element: ", first()});
    case Kind::MissingAttribute: return requires_text(first(), second());
    case Kind::MissingBodyProperties: return "DrawingML txBody requires bodyPr";
    case Kind::Duplicate: return str_cat({"DrawingML text contains duplicate ", first()});
    case Kind::InvalidAttribute: return invalid_text(first(), second(), third());
  }
  return {};
}

std::string ThemeError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return xml_->to_string();
    case Kind::Colour: return colour_->to_string();
    case Kind::Fill: return fill_->to_string();
    case Kind::Line: return line_->to_string();
    case Kind::Effect: return effect_->to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML theme element: ", first_});
    // first_ is the child that is absent, while for MissingAttribute it is the element that lacks
    // the attribute.
    case Kind::MissingChild: return str_cat({"DrawingML theme requires ", first_});
    case Kind::Duplicate: return str_cat({"DrawingML theme contains duplicate ", first_});
    case Kind::MissingAttribute: return requires_text(first_, second_);
    case Kind::OutOfOrder:
      // The fields are printed in reverse: second_ is the misplaced child and first_ its
      // container, so "clrScheme" and "lt1" give "DrawingML lt1 is out of schema order in
      // clrScheme".
      return str_cat({"DrawingML ", second_, " is out of schema order in ", first_});
  }
  return {};
}

}  // namespace tavro::drawing
