#pragma once
// Counting the interface cues that reached a fake sound player.
#include <string>
#include <string_view>

#include "support/fake_programs.hpp"

namespace vtl::test {

// How many times `program` was handed the file of `cue` ("notify",
// "click", ...). Players start without waiting, so a click cue is played
// now as a marker first: once its call is recorded, earlier ones are too.
long cue_plays(const FakePrograms& players, const std::string& program, std::string_view cue);

}  // namespace vtl::test
