// Test helper; see numbering_test_util.h.
#include "numbering_test_util.h"

#include <algorithm>

namespace tavro::oxml {
namespace {

// The records of the two declarations that the writer always puts on the root; a part
// read back gains them when the source did not make them.
bool is_canonical_root_record(const std::string& entry) {
  return entry == make_binding_record("w", kWordMainNamespace) ||
         entry == make_binding_record("r", kRelationshipsNamespace);
}

template <class Held>  // std::optional or BoxedOptional of a RetainedSource
void sort_source(Held& s) {
  if (!s) return;
  std::vector<std::string> bindings = s->bindings.entries();
  std::erase_if(bindings, is_canonical_root_record);
  std::sort(bindings.begin(), bindings.end());
  s->bindings = std::move(bindings);
}

void sort_level(CT_Lvl& l) {
  sort_source(l.start_source);
  sort_source(l.num_fmt_source);
  sort_source(l.lvl_restart_source);
  sort_source(l.p_style_source);
  sort_source(l.is_lgl_source);
  sort_source(l.suffix_source);
  sort_source(l.lvl_text_source);
  sort_source(l.lvl_jc_source);
  sort_source(l.p_pr_source);
  sort_source(l.r_pr_source);
}

}  // namespace

CT_Numbering with_sorted_scopes(CT_Numbering n) {
  n.root_declares_w = n.root_declares_r = false;
  for (CT_AbstractNum& a : n.abstract_nums) {
    sort_source(a.nsid_source);
    sort_source(a.multi_level_type_source);
    sort_source(a.tmpl_source);
    for (CT_Lvl& l : a.levels) sort_level(l);
  }
  for (CT_Num& num : n.nums) {
    sort_source(num.abstract_num_id_source);
    for (CT_NumLvl& o : num.lvl_overrides) {
      sort_source(o.start_override_source);
      if (o.lvl) sort_level(*o.lvl);
      if (o.as_read && o.as_read->lvl) sort_level(*o.as_read->lvl);
    }
  }
  return n;
}

bool same_numbering_model(const CT_Numbering& a, const CT_Numbering& b) {
  return with_sorted_scopes(a) == with_sorted_scopes(b);
}

WordPrefixScope level_scope_with_x() {
  auto s = extend_namespace_scope(
      "w:lvl xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:x=\"urn:x\"", {});
  return s.ok() ? *s : WordPrefixScope{};
}

}  // namespace tavro::oxml
