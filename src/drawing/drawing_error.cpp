// Text forms of the DrawingML errors.
// Tested by tests/cpp/drawing/drawing_error_test.cpp.
#include "drawing/drawing_error.h"

#include "core/str_cat.h"

namespace tavro::drawing {

std::string ColourError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return xml_->to_string();
    case Kind::InvalidRgb:
      return str_cat({"DrawingML RGB colour must be exactly six hexadecimal digits: ", first_});
    case Kind::NoConcreteColour: return str_cat({"no concrete colour is available for: ", first_});
    case Kind::MissingAttribute: return str_cat({"DrawingML ", first_, " requires @", second_});
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML colour element: ", first_});
    case Kind::InvalidVal: return str_cat({"DrawingML ", first_, " has invalid @val: ", second_});
  }
  return {};
}

std::string ThemeError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return xml_->to_string();
    case Kind::Colour: return colour_->to_string();
    case Kind::UnexpectedElement: return str_cat({"unexpected DrawingML theme element: ", first_});
    case Kind::MissingChild: return str_cat({"DrawingML theme requires ", first_});
    case Kind::Duplicate: return str_cat({"DrawingML theme contains duplicate ", first_});
    case Kind::MissingAttribute: return str_cat({"DrawingML ", first_, " requires @", second_});
    case Kind::OutOfOrder:
      return str_cat({"DrawingML ", second_, " is out of schema order in ", first_});
  }
  return {};
}

}  // namespace tavro::drawing
