// Tested by tests/cpp/python/blank_document_test.cpp.
//
// The builder follows a fixed order, so that the ids come out as they must: the
// package relationship set starts at counter 1 ("rId1" to "rId3"), the main part's set
// is created empty with counter 0, so its first relationship (styles) is "rId0"; the
// other three main-part relationships carry fixed ids.
#include "python/blank_document.h"

#include <array>

#include "core/str_cat.h"
#include "document/ids/identifier_inventory.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "drawing/default_theme.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/docprops/app_properties_writer.h"
#include "oxml/docprops/core_properties_writer.h"
#include "oxml/font_table/font_table.h"
#include "oxml/settings/settings_writer.h"
#include "oxml/styles/default_styles.h"
#include "oxml/styles/styles_writer.h"
#include "opc/relationship_set.h"

namespace tavro::python {

// Builds the package and the models of a new, empty Word document in memory, and checks a package
// against the one fixed shape such a document has. The builder serializes its models into parts,
// adds content types and relationships, and runs the check on its own result before it fills in
// the rest of the document. Both sides share the part names and content types below, and the check
// reads them through tables, so a part or relationship changed on one side must be changed on the
// other or the build fails.
const std::string_view kBlankFontTableXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:font w:name=\"Calibri\"/><w:font w:name=\"Times New Roman\"/></w:fonts>";

namespace {

// Part names are absolute here, as the package stores them; the relationship targets in the
// builder are written relative to their source and must resolve to these.
constexpr std::string_view kMainPart = "/word/document.xml";
constexpr std::string_view kStylesPart = "/word/styles.xml";
constexpr std::string_view kSettingsPart = "/word/settings.xml";
constexpr std::string_view kCorePart = "/docProps/core.xml";
constexpr std::string_view kAppPart = "/docProps/app.xml";
constexpr std::string_view kFontTablePart = "/word/fontTable.xml";

constexpr std::string_view kMainContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr std::string_view kSettingsContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
constexpr std::string_view kFontTableContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";

struct ExpectedPart {
  std::string_view name;
  std::string_view content_type;
};
// The exact set of parts, not a minimum: the check looks up each row and then compares the
// package's counts with the size of this table.
constexpr std::array<ExpectedPart, 7> kParts = {{
    {kMainPart, kMainContentType},
    {kStylesPart, document::kStylesContentType},
    {kSettingsPart, kSettingsContentType},
    {kCorePart, document::kCorePropertiesContentType},
    {kAppPart, document::kAppPropertiesContentType},
    {drawing::kBuiltInThemePartName, drawing::kThemeContentType},
    {kFontTablePart, kFontTableContentType},
}};

// `part` is the absolute name the target must resolve to, not the target as written in the
// relationship.
struct ExpectedRelationship {
  std::string_view type;
  std::string_view part;
};
constexpr std::array<ExpectedRelationship, 3> kPackageRelationships = {{
    {document::kOfficeDocumentRelationshipType, kMainPart},
    {document::kCorePropertiesRelationshipType, kCorePart},
    {document::kAppPropertiesRelationshipType, kAppPart},
}};
// No type may occur twice within a table, since check_relationships refuses a set holding two
// relationships of one expected type. Ids are not listed because they are not checked.
constexpr std::array<ExpectedRelationship, 4> kMainRelationships = {{
    {document::kStylesRelationshipType, kStylesPart},
    {document::kSettingsRelationshipType, kSettingsPart},
    {document::kThemeRelationshipType, drawing::kBuiltInThemePartName},
    {document::kFontTableRelationshipType, kFontTablePart},
}};

document::DocumentError profile_error(std::string message) { return document::DocumentError::other(std::move(message)); }

// Requires `set` to hold exactly the expected relationships, in any order. With the size equal to
// N and each expected type found exactly once, no relationship of another type can be left over.
// `source` is the base that relative targets are resolved against: "/" for the package, the part's
// own name for a part.
template <size_t N>
Result<void, document::DocumentError> check_relationships(const opc::Package& package, std::string_view source,
                                                          const opc::RelationshipSet& set,
                                                          const std::array<ExpectedRelationship, N>& expected) {
  if (set.relationships.size() != N) return Err(profile_error("fresh Word package relationship inventory is incomplete"));
  for (const ExpectedRelationship& want : expected) {
    const opc::Relationship* found = nullptr;
    for (const opc::Relationship& r : set.relationships) {
      if (r.rel_type != want.type) continue;
      // The scan goes on after a match so that a duplicate type is noticed; the message carries
      // the id of the second one.
      if (found != nullptr) return Err(profile_error(str_cat({"fresh Word package relationship ", r.id, " is invalid"})));
      found = &r;
    }
    // Reached when the count is right but a foreign type stands in for an expected one.
    if (found == nullptr) return Err(profile_error("fresh Word package relationship inventory is incomplete"));
    std::string target = opc::resolve_relationship_target(source, found->target);
    // A target mode must be absent altogether; any explicit value fails, whatever it says.
    if (found->target_mode.has_value() || target != want.part) {
      return Err(profile_error(str_cat({"fresh Word package relationship ", found->id, " is invalid"})));
    }
    if (!opc::find_part_entry(package.parts, target)) {
      return Err(profile_error(str_cat({"fresh Word relationship targets missing part ", target})));
    }
  }
  return Ok{};
}

// The body gets section properties and no content. At 1440 twips to the inch, 12240 by 15840 is
// 8.5 by 11 inches, and the side margins leave 12240 - 2 * 1440 = 9360 twips, or 6.5 inches, for
// text.
oxml::DocumentBody blank_body() {
  // A US Letter page with one-inch margins, in twips.
  oxml::CT_SectPr section;
  section.page_width = oxml::Twips{12240};
  section.page_height = oxml::Twips{15840};
  section.orientation = oxml::ST_PageOrientation::Portrait;
  section.margin_top = section.margin_right = section.margin_bottom = section.margin_left = oxml::Twips{1440};
  section.gutter = oxml::Twips{0};
  // Half an inch, so header and footer start inside the one-inch margins.
  section.header_distance = section.footer_distance = oxml::Twips{720};
  oxml::DocumentBody body;
  body.body.section_properties = std::move(section);
  return body;
}

// Swaps the error of a step for a fixed message, which lets steps with different error types share
// the builder's string error. The original error is dropped.
template <class T, class E>
Result<T, std::string> fresh(Result<T, E> result, std::string_view message) {
  if (!result) return Err(std::string(message));
  return std::move(result).value();
}

}  // namespace

// Compares part names, content types and relationships, and returns the first mismatch found. The
// XML of the parts is not compared with anything here.
Result<void, document::DocumentError> check_blank_package_profile(const opc::Package& package) {
  auto main = document::resolve_main_document_part(package);
  if (!main || main->kind != document::MainPartKind::Document) {
    return Err(profile_error("fresh Word package class does not match its profile"));
  }
  for (const ExpectedPart& part : kParts) {
    // The override is looked up without regard to case, but its content type must match exactly.
    auto override_type = opc::find_content_type_entry_ignore_case(package.content_types.overrides, part.name);
    if (!opc::find_part_entry(package.parts, part.name) || !override_type ||
        override_type->content_type != part.content_type) {
      return Err(profile_error(str_cat({"fresh Word package is missing required part ", part.name})));
    }
  }
  // The loop has found all seven distinct names, so equal counts leave no room for others: an
  // eighth part fails even without an override, and so does an override that has no part.
  if (package.parts.size() != kParts.size() || package.content_types.overrides.size() != kParts.size()) {
    return Err(profile_error("fresh Word package contains an unexpected owned part"));
  }
  const opc::RelationshipSet* main_set = opc::part_relationships(package, kMainPart);
  if (main_set == nullptr) return Err(profile_error("fresh Word package has no main relationships"));
  // The main part's set was just found, so a count of one means that no other part, such as the
  // styles, has a set of its own.
  if (package.relationships_by_part.size() != 1) {
    return Err(profile_error("fresh Word package relationship inventory is incomplete"));
  }
  TAVRO_TRY(check_relationships(package, "/", package.package_relationships, kPackageRelationships));
  return check_relationships(package, kMainPart, *main_set, kMainRelationships);
}

// Leaves the package and the models describing the same document. An error from any step ends the
// build and nothing partial is returned.
Result<document::WordDocument, std::string> build_blank_document() {
  document::WordDocument doc;
  // The models.
  doc.body = blank_body();
  doc.styles = oxml::build_default_styles();
  // These three stay local until their parts are written, and are moved into the document only at
  // the end.
  oxml::CT_Settings settings;
  oxml::CoreProperties core;
  oxml::AppProperties app;
  app.application = "tavro";
  app.app_version = "0.13.1";

  // The package with its defaults, the main relationship and two overrides.
  opc::Package& package = doc.package;
  package.package_relationships.next_id = 1;
  package.content_types.defaults.emplace("rels", "application/vnd.openxmlformats-package.relationships+xml");
  package.content_types.defaults.emplace("xml", "application/xml");
  opc::add_relationship(package.package_relationships, document::kOfficeDocumentRelationshipType, "word/document.xml");
  opc::set_override_content_type(package.content_types, kMainPart, std::string(kMainContentType));
  opc::set_override_content_type(package.content_types, kStylesPart, std::string(document::kStylesContentType));

  // The parts, in this order.
  TAVRO_ASSIGN_OR_RETURN(std::string main_xml,
                         fresh(oxml::write_document_part(*doc.body), "fresh Word document model must serialize"));
  opc::put_part(package, kMainPart, std::move(main_xml));
  TAVRO_ASSIGN_OR_RETURN(std::string styles_xml,
                         fresh(oxml::write_styles_part(*doc.styles), "fresh Word styles model must serialize"));
  opc::put_part(package, kStylesPart, std::move(styles_xml));
  TAVRO_ASSIGN_OR_RETURN(std::string settings_xml,
                         fresh(oxml::write_settings_part(settings), "fresh Word settings model must serialize"));
  opc::put_part(package, kSettingsPart, std::move(settings_xml));
  opc::put_part(package, kCorePart, oxml::write_core_properties_part(core));
  opc::put_part(package, kAppPart, oxml::write_app_properties_part(app));
  opc::put_part(package, drawing::kBuiltInThemePartName, std::string(drawing::kBuiltInThemeXml));
  opc::put_part(package, kFontTablePart, std::string(kBlankFontTableXml));

  // The remaining overrides and relationships.
  opc::set_override_content_type(package.content_types, kSettingsPart, std::string(kSettingsContentType));
  opc::set_override_content_type(package.content_types, kFontTablePart, std::string(kFontTableContentType));
  opc::set_override_content_type(package.content_types, drawing::kBuiltInThemePartName,
                                 std::string(drawing::kThemeContentType));
  opc::set_override_content_type(package.content_types, kCorePart, std::string(document::kCorePropertiesContentType));
  opc::set_override_content_type(package.content_types, kAppPart, std::string(document::kAppPropertiesContentType));
  // Call order decides the ids: the main document took "rId1" above, so these get "rId2" and
  // "rId3". The check would not notice a swap, since it compares no ids.
  opc::add_relationship(package.package_relationships, document::kCorePropertiesRelationshipType, "docProps/core.xml");
  opc::add_relationship(package.package_relationships, document::kAppPropertiesRelationshipType, "docProps/app.xml");
  opc::RelationshipSet& main_set = opc::part_relationships_or_insert(package, kMainPart);
  opc::add_relationship(main_set, document::kStylesRelationshipType, "styles.xml");
  // The set is new and has no such ids yet, so these calls add rather than replace, giving the
  // four relationships the check counts.
  opc::replace_relationship_with_id(main_set, "tavroSettings", document::kSettingsRelationshipType, "settings.xml");
  // Resolved against "/word/document.xml", this literal must give the built-in theme's part name;
  // if that constant changes, this has to follow.
  opc::replace_relationship_with_id(main_set, "tavroTheme", document::kThemeRelationshipType, "theme/theme1.xml");
  opc::replace_relationship_with_id(main_set, "tavroFontTable", document::kFontTableRelationshipType, "fontTable.xml");

  // The self-checks and the parsed theme and font table.
  if (!check_blank_package_profile(package)) return Err(std::string("fresh Word-compatible package graph must validate"));
  // Read from the finished package, so it too has to follow the parts.
  TAVRO_ASSIGN_OR_RETURN(doc.identifier_inventory, fresh(document::build_story_identifier_inventory(package),
                                                         "a freshly constructed package has valid identifiers"));
  auto theme = drawing::read_built_in_theme();
  // Unlike the steps that go through fresh(), this one keeps the details of the error in its text.
  if (!theme) return Err(drawing::built_in_theme_invalid_text(theme.error()));
  doc.theme = std::move(theme).value();
  // Parses the same constant that was stored as the part, so model and part agree.
  TAVRO_ASSIGN_OR_RETURN(doc.font_table, fresh(oxml::read_font_table_part(kBlankFontTableXml), "fresh Word font table must parse"));

  // The rest of the document.
  doc.main_part_name = std::string(kMainPart);
  doc.settings = std::move(settings);
  doc.core_properties = std::move(core);
  doc.app_properties = std::move(app);
  // The names tie each model to the part it was written to or read from.
  doc.styles_part_name = std::string(kStylesPart);
  doc.settings_part_name = std::string(kSettingsPart);
  doc.theme_part_name = std::string(drawing::kBuiltInThemePartName);
  doc.font_table_part_name = std::string(kFontTablePart);
  doc.core_properties_part_name = std::string(kCorePart);
  doc.app_properties_part_name = std::string(kAppPart);
  return doc;
}

}  // namespace tavro::python
