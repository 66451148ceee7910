#pragma once
// What each control of a card sends and what its card shows meanwhile:
// the call, the state the entity should report, and the control's own
// input (a brightness, a colour, a slider's level) as the pending change.
#include <cstdint>
#include <string>

#include "api/records.hpp"
#include "ha/cards/light_model.hpp"
#include "ha/service_calls.hpp"

namespace vtl {

// Every control a card queues a call from.
enum class HaControl : std::uint8_t {
  Power,  // toggle call from the shown state
  Brightness, ColourTemp, Rgb, Preset,
  CoverStep, CoverOpen, CoverStop, CoverClose, CoverPosition,
  ClimateDown, ClimateUp, ClimatePower,
  MediaPrevious, MediaPlayPause, MediaNext, MediaVolume,
  LockPill, FanSpeed, SelectOption, VacuumStart, VacuumStop, VacuumDock,
  ValveOpen, ValveStop, ValveClose, UpdateInstall, Run, NumberValue
};
struct HaControlInput {
  double value = 0;               // slider value, percent, kelvin, climate target
  HaRgb rgb{};                    // colour controls
  const LightPreset* preset = nullptr;
  std::string option;             // a select's choice
};
QueuedHaCall ha_card_call(const HaEntity& entity, HaControl control, const HaControlInput& input = {});

}  // namespace vtl
