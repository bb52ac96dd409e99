// Subsetting with HarfBuzz's subsetter. Renumbered glyphs make small
// programs: a Chinese face keeps tens of thousands of glyph slots otherwise.
#include "platform/fonts.h"

#include <hb-subset.h>

namespace platform {

// On success `newIds` runs parallel to `glyphIds`, duplicates included; on failure both outputs
// are empty.
bool SubsetFont(std::string_view font, std::uint32_t faceIndex, const std::vector<std::uint16_t>& glyphIds,
                bool keepIds, std::string& out, std::vector<std::uint16_t>& newIds) {
  out.clear();
  newIds.clear();
  // The blob borrows `font` uncopied, so those bytes must outlive the face and plan made from it.
  hb_blob_t* blob = hb_blob_create(font.data(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, faceIndex);
  hb_blob_destroy(blob);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  // HarfBuzz answers unusable font data with an empty face, not null, so the glyph count is the
  // test.
  if (input == nullptr || hb_face_get_glyph_count(face) == 0) {
    if (input != nullptr) hb_subset_input_destroy(input);
    hb_face_destroy(face);
    return false;
  }
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  hb_set_add(glyphs, 0);
  for (std::uint16_t id : glyphIds) hb_set_add(glyphs, id);
  // Retained ids leave gaps as empty slots; otherwise glyphs 0, 5 and 900 become 0, 1 and 2,
  // unless related glyphs are pulled in.
  hb_subset_input_set_flags(input, keepIds ? HB_SUBSET_FLAGS_RETAIN_GIDS : HB_SUBSET_FLAGS_DEFAULT);
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face, input);
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  if (plan == nullptr) return false;
  // The map belongs to the plan and must be read before the plan is destroyed.
  const hb_map_t* mapping = hb_subset_plan_old_to_new_glyph_mapping(plan);
  for (std::uint16_t id : glyphIds) {
    hb_codepoint_t renumbered = hb_map_get(mapping, id);
    // An id the font lacks still gets an entry, 0, which keeps the positions aligned.
    newIds.push_back(renumbered == HB_MAP_VALUE_INVALID || renumbered > 0xFFFF ? 0
                                                                              : static_cast<std::uint16_t>(renumbered));
  }
  hb_face_t* subset = hb_subset_plan_execute_or_fail(plan);
  hb_subset_plan_destroy(plan);
  if (subset == nullptr) {
    newIds.clear();
    return false;
  }
  hb_blob_t* result = hb_face_reference_blob(subset);
  unsigned size = 0;
  const char* data = hb_blob_get_data(result, &size);
  if (data != nullptr && size > 0) out.assign(data, size);
  hb_blob_destroy(result);
  hb_face_destroy(subset);
  if (out.empty()) newIds.clear();
  return !out.empty();
}

}  // namespace platform
