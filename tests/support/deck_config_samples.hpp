#pragma once
// A settings record with many computers and binds of every kind, for the
// fuzz test and the benchmark.
#include "config/deck_config.hpp"

namespace vtl::test {

DeckConfig large_deck_config(int hosts, int binds);

}  // namespace vtl::test
