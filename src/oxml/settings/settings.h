// The settings part model: CT_Settings (`w:settings`) with document protection
// (CT_DocProtect), the default tab stop, hyphenation, odd and even headers, character
// spacing control, theme font languages, compatibility settings and document variables
// typed, the OfficeMath properties (math_properties.h), and the part's bytes as read. The writer
// is settings_writer.h.
//
// Everything the model does not type survives through `source`: the writer returns it
// unchanged while the typed settings still equal those it was read as, and otherwise
// replaces only the elements of the settings that changed. Invalid values are not
// errors: the setting is absent from the model and its element stays in `source`.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_Settings settings, read_settings_part(bytes));
//
// One pass over the part, linear in its size; `source` is one copy of it.
#ifndef TAVRO_OXML_SETTINGS_SETTINGS_H_
#define TAVRO_OXML_SETTINGS_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/settings/math_properties.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

enum class ST_DocProtect : uint8_t { ReadOnly, Comments, TrackedChanges, Forms };
enum class ST_CryptProv : uint8_t { RsaAes, RsaFull, Custom };
enum class ST_AlgClass : uint8_t { Hash, Custom };
enum class ST_AlgType : uint8_t { TypeAny, Custom };
enum class ST_CharacterSpacing : uint8_t { DoNotCompress, CompressPunctuation, CompressPunctuationAndJapaneseKana };

std::string_view st_doc_protect_token(ST_DocProtect v);
std::string_view st_crypt_prov_token(ST_CryptProv v);
std::string_view st_alg_class_token(ST_AlgClass v);
std::string_view st_alg_type_token(ST_AlgType v);
std::string_view st_character_spacing_token(ST_CharacterSpacing v);

// The attributes of w:documentProtection. `hash` and `salt` are the password verifier
// as read (base64 text); nothing here computes, checks or decodes them.
struct CT_DocProtect {
  static constexpr std::string_view kXmlName = "w:documentProtection";

  ST_DocProtect edit = ST_DocProtect::ReadOnly;   // w:edit, required
  std::optional<bool> formatting;                 // w:formatting
  std::optional<bool> enforcement;                // w:enforcement
  std::optional<ST_CryptProv> crypt_provider_type;    // w:cryptProviderType
  std::optional<ST_AlgClass> crypt_algorithm_class;   // w:cryptAlgorithmClass
  std::optional<ST_AlgType> crypt_algorithm_type;     // w:cryptAlgorithmType
  std::optional<uint32_t> crypt_algorithm_sid;        // w:cryptAlgorithmSid
  std::optional<uint32_t> crypt_spin_count;           // w:cryptSpinCount
  std::optional<std::string> hash;                // w:hash
  std::optional<std::string> salt;                // w:salt

  friend bool operator==(const CT_DocProtect&, const CT_DocProtect&) = default;
};

struct ThemeFontLanguages {
  std::optional<std::string> val;        // w:val
  std::optional<std::string> east_asia;  // w:eastAsia
  std::optional<std::string> bidi;       // w:bidi
  friend bool operator==(const ThemeFontLanguages&, const ThemeFontLanguages&) = default;
};

struct CT_DocVar {
  std::string name;  // w:name
  std::string val;   // w:val
  friend bool operator==(const CT_DocVar&, const CT_DocVar&) = default;
};

struct CT_CompatSetting {
  std::string name;  // w:name
  std::string uri;   // w:uri
  std::string val;   // w:val
  friend bool operator==(const CT_CompatSetting&, const CT_CompatSetting&) = default;
};

// The typed settings. Each singleton is present only when the part held exactly one
// occurrence of its element and that one was valid.
struct SettingsFields {
  std::vector<CT_DocVar> doc_vars;                 // every w:docVars/w:docVar
  std::vector<CT_CompatSetting> compat_settings;   // every w:compat/w:compatSetting
  std::optional<CT_MathPr> math_properties;        // m:mathPr
  std::optional<CT_DocProtect> document_protection;
  std::optional<ThemeFontLanguages> theme_font_lang;
  std::optional<int32_t> default_tab_stop;         // twips
  std::optional<bool> auto_hyphenation;
  std::optional<bool> even_and_odd_headers;
  std::optional<ST_CharacterSpacing> character_spacing_control;

  friend bool operator==(const SettingsFields&, const SettingsFields&) = default;
};

struct CT_Settings : SettingsFields {
  static constexpr std::string_view kXmlName = "w:settings";

  std::optional<std::string> source;  // the part exactly as read
  // The reader made the model from `source`: the typed settings when read are those the
  // source reads as (settings_as_read). They are read again when asked for rather than
  // kept beside the fields: a copy of them (math properties and compatibility settings
  // above all) cost every open as much as their reading, and only a save of an edited
  // model asks.
  bool read_from_source = false;

  friend bool operator==(const CT_Settings&, const CT_Settings&) = default;
};

// The typed settings of `settings` when it was read: those its source reads as, for a
// model the reader made; none for a model made otherwise. Reads the source again.
std::optional<SettingsFields> settings_as_read(const CT_Settings& settings);

// The typed children of w:settings, as the reader and the writer tell them apart.
enum class SettingsChild : uint8_t {
  MathPr, DocumentProtection, ThemeFontLang, AutoHyphenation, EvenAndOddHeaders, DefaultTabStop,
  CharacterSpacingControl, Compat, DocVars, Other
};
inline constexpr size_t kSettingsChildKinds = 9;  // all but Other

// The kind of a root child; `scope` is the child's own. m:mathPr counts only with its
// prefix bound to the OfficeMath namespace.
SettingsChild settings_child_kind(std::string_view qname, const WordPrefixScope& scope);

// Reads the settings part. Errors: Xml (malformed XML), XmlAttr (a malformed attribute
// of w:autoHyphenation, w:evenAndOddHeaders, w:themeFontLang), Utf8, MissingElement
// "settings root" (no element, or a first element other than the Word w:settings),
// and the errors of read_math_properties for an m:mathPr whose m prefix is canonical
// (one where m is bound elsewhere is not modelled and stays in `source`).
[[nodiscard]] Result<CT_Settings, xml::OxmlError> read_settings_part(std::string_view bytes);

// The attributes of a w:documentProtection tag (raw content) under `scope`; none when
// w:edit is missing or not a token, or any attribute present is invalid.
std::optional<CT_DocProtect> read_document_protection(std::string_view tag, const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_SETTINGS_SETTINGS_H_
