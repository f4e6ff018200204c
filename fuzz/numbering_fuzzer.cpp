// Reads bytes that pass the XML gate (as document open requires of every part) as a
// numbering part and checks that writing what was read settles
// (settling_round_trip.h); then edits every level's properties (an indent and a
// justification set, run properties alternately edited and removed) and checks that
// the written part passes the gate and reads back to the edited values. Reading with
// and without the level property memo must agree.
#include <cstdint>
#include <string_view>

#include "oxml/numbering/detail/level_property_memo.h"
#include "oxml/numbering/numbering.h"
#include "oxml/numbering/numbering_writer.h"
#include "settling_round_trip.h"
#include "xml/well_formedness.h"

namespace numbering_fuzzer {

using tavro::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tavro::fuzzing::check_settling_round_trip(bytes, read_numbering_part, write_numbering_part,
                                            [](const CT_Numbering&) {});
  tavro::fuzzing::check_reads_alike<detail::LevelPropertyMemoOff>(bytes, read_numbering_part, write_numbering_part);
  if (size > tavro::fuzzing::kMaxInput || !tavro::xml::check_xml_well_formed(bytes).ok()) return 0;
  auto model = read_numbering_part(bytes);
  if (!model) return 0;
  for (CT_AbstractNum& a : model->abstract_nums) {
    for (size_t k = 0; k < a.levels.size(); ++k) {
      CT_Lvl& l = a.levels[k];
      if (l.p_pr) {
        l.p_pr->ind_left = Twips{720};
        l.p_pr->jc = ST_Jc::Center;
        l.p_pr->jc_token.reset();
      }
      if (l.r_pr && k % 2 == 0) {
        l.r_pr->bold = true;
      } else {
        l.r_pr.reset();
      }
    }
  }
  auto written = write_numbering_part(*model);
  if (!written) return 0;
  check(tavro::xml::check_xml_well_formed(*written).ok());
  auto again = read_numbering_part(*written);
  check(again.ok());
  check(again->abstract_nums.size() == model->abstract_nums.size());
  for (size_t i = 0; i < model->abstract_nums.size(); ++i) {
    const auto& levels = model->abstract_nums[i].levels;
    check(again->abstract_nums[i].levels.size() == levels.size());
    for (size_t k = 0; k < levels.size(); ++k) {
      const CT_Lvl& l = again->abstract_nums[i].levels[k];
      if (levels[k].p_pr) check(l.p_pr && l.p_pr->ind_left == Twips{720} && l.p_pr->jc == ST_Jc::Center);
      if (levels[k].r_pr) check(l.r_pr && l.r_pr->bold == true);
    }
  }
  return 0;
}

}  // namespace numbering_fuzzer
