// The blank document: what Document() holds. A package of seven parts with fixed
// content types and relationships, and the models they were written from.
// Tested by tests/cpp/python/blank_document_test.cpp.
//
// Package relationships "rId1" (main part), "rId2" (core properties) and "rId3"
// (application properties); main-part relationships "rId0" (styles), "tavroSettings",
// "tavroTheme" and "tavroFontTable". The builder checks its own package against that
// profile before handing it out.
//
//   auto blank = build_blank_document();  // an error only if the module's own data is broken
#ifndef TAVRO_PYTHON_BLANK_DOCUMENT_H_
#define TAVRO_PYTHON_BLANK_DOCUMENT_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "opc/package.h"

namespace tavro::python {

// The font-table part of the blank document: 205 bytes naming Calibri and Times New Roman.
extern const std::string_view kBlankFontTableXml;

// The blank document, or the message of the internal failure that a broken default
// (a writer refusing its fresh model, a failed self-check) would be.
[[nodiscard]] Result<document::WordDocument, std::string> build_blank_document();

// Checks a package against the blank-document profile: a main part of the document
// class, the seven parts each with its override, exactly 3 package and 4 main-part
// relationships, each relationship type once, without target mode, resolving to its
// stored part. Errors (Other): "fresh Word package class does not match its profile",
// "fresh Word package is missing required part {}", "fresh Word package contains an
// unexpected owned part", "fresh Word package has no main relationships", "fresh Word
// package relationship inventory is incomplete", "fresh Word package relationship {}
// is invalid", "fresh Word relationship targets missing part {}".
[[nodiscard]] Result<void, document::DocumentError> check_blank_package_profile(const opc::Package& package);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_BLANK_DOCUMENT_H_
