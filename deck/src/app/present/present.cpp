/*
 * Picks the way frames reach the window and names it for output.
 */
#include "app/present/present.hpp"

namespace vtl {

const char* present_way_name(PresentWay way) {
  switch (way) {
    case PresentWay::copy_sub_buffer: return "copy_sub_buffer";
    case PresentWay::kept_frame: return "kept_frame";
    case PresentWay::whole: return "whole";
  }
  return "?";
}

// Forcing whole frames wins over forcing the kept frame, and either wins over a copy the driver
// offers.
PresentWay choose_present_way(bool force_whole, bool force_kept, bool copy_offered) {
  if (force_whole) return PresentWay::whole;
  if (force_kept || !copy_offered) return PresentWay::kept_frame;
  return PresentWay::copy_sub_buffer;
}

}  // namespace vtl
