#pragma once
// A fresh configuration folder for language-pack tests; the process-wide
// pack registry is emptied again afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "i18n/packs.hpp"
#include "support/temp_env.hpp"

namespace vtl::test {

class LangPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    select_lang_pack(std::nullopt);
    reload_lang_packs();
  }
  void TearDown() override {
    select_lang_pack(std::nullopt);
    fs::remove_all(lang_pack_dir());
    reload_lang_packs();
  }
  // Writes <config>/lang/<file>.
  fs::path add_pack(const std::string& file, const std::string& text) {
    fs::path path = lang_pack_dir() / file;
    write_file(path, text);
    return path;
  }

  TempHome home_;
};

}  // namespace vtl::test
