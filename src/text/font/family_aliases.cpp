// Tested by tests/cpp/text/font/font_context_test.cpp.
#include "text/font/family_aliases.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace tavro::text {

namespace {

// Builds the ordered list of family names to try from two constant tables: the one row that
// matches the request, then the fallback names not already listed. The lookup is a plain scan, and
// the views it returns point at string literals, so they outlive any caller.
struct AliasRow {
  std::string_view family;
  std::array<std::string_view, 3> list;  // empty names end a shorter list
};

// The scan stops at the first match, so a second row for a family would never be read. Names
// inside a row are not looked up in turn: Impact lists Arial, but Arial's own row is not followed.
constexpr AliasRow kFamilyAliasTable[] = {
    {"Wingdings", {"Wingdings", "Symbol"}},
    {"Symbol", {"Symbol", "DejaVu Sans"}},
    {"Comic Sans MS", {"Comic Sans MS", "Liberation Sans", "DejaVu Sans"}},
    {"Impact", {"Impact", "Liberation Sans", "Arial"}},
    {"Trebuchet MS", {"Trebuchet MS", "Liberation Sans", "DejaVu Sans"}},
    {"Garamond", {"Garamond", "Caladea", "Liberation Serif"}},
    {"Book Antiqua", {"Book Antiqua", "Palatino", "Liberation Serif"}},
    {"Palatino Linotype", {"Palatino Linotype", "Palatino", "Liberation Serif"}},
    {"Georgia", {"Georgia", "Caladea", "Liberation Serif"}},
    {"Verdana", {"Verdana", "Liberation Sans", "DejaVu Sans"}},
    {"Tahoma", {"Tahoma", "Liberation Sans", "Helvetica"}},
    {"Segoe UI", {"Segoe UI", "Carlito", "Liberation Sans"}},
    {"Consolas", {"Consolas", "Liberation Mono", "DejaVu Sans Mono"}},
    {"Courier New", {"Courier New", "Liberation Mono", "Courier"}},
    {"Times New Roman", {"Times New Roman", "Liberation Serif", "Times"}},
    {"Arial", {"Arial", "Liberation Sans", "Helvetica"}},
    {"Cambria Math", {"Cambria Math", "Cambria", "Caladea"}},
    {"Cambria", {"Cambria", "Caladea"}},
    {"Calibri Light", {"Calibri Light", "Carlito"}},
    {"Calibri", {"Calibri", "Carlito"}},
};

constexpr std::string_view kFallbackFamilies[] = {"Carlito",   "Arial",       "Liberation Sans",
                                                  "Helvetica", "DejaVu Sans", "Noto Sans"};

}  // namespace

std::vector<std::string_view> family_substitution_list(std::string_view family) {
  std::vector<std::string_view> out;
  for (const AliasRow& row : kFamilyAliasTable) {
    if (row.family != family) continue;
    for (const std::string_view name : row.list) {
      // A two-name row such as Cambria leaves its third view empty.
      if (!name.empty()) out.push_back(name);
    }
    break;
  }
  for (const std::string_view name : kFallbackFamilies) {
    // Calibri gives Calibri, Carlito, Arial, Liberation Sans, Helvetica, DejaVu Sans, Noto Sans,
    // with Carlito not repeated.
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

}  // namespace tavro::text
