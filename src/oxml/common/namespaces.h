// The namespace URIs the model layer's readers and writers match and declare, in one
// place, so that no two files can spell one differently. The main Word namespace is
// kWordMainNamespace in word_prefix_scope.h; DrawingML's main one is the drawing
// component's (drawing/reader_conventions.h).
#ifndef TAVRO_OXML_COMMON_NAMESPACES_H_
#define TAVRO_OXML_COMMON_NAMESPACES_H_

#include <string_view>

#include "drawing/reader_conventions.h"

namespace tavro::oxml {

inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kMarkupCompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view kWordprocessingDrawingNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view kDrawingMainNamespace = drawing::kDrawingMlNamespace;
inline constexpr std::string_view kDrawingPictureNamespace = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr std::string_view kDrawingChartNamespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view kWordprocessingShapeNamespace =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
// Word's own extensions of the main vocabulary (w14: paragraph ids; w15: comment threads).
inline constexpr std::string_view kWord2010Namespace = "http://schemas.microsoft.com/office/word/2010/wordml";
inline constexpr std::string_view kWord2012Namespace = "http://schemas.microsoft.com/office/word/2012/wordml";

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_NAMESPACES_H_
