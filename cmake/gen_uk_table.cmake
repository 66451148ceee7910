# Turns the Ukrainian table (one "russian<TAB>ukrainian" row per line, UTF-8)
# into a C++ array of string views. Run with -DIN=<table> -DOUT=<cpp>.
# Everything is done on the whole text: CMake lists would split rows at ';'.
file(READ "${IN}" text)
string(REPLACE "\r" "" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")

if(text MATCHES "(^|\n)[^\t\n]*(\n|$)")
  message(FATAL_ERROR "${IN}: a row without a tab: '${CMAKE_MATCH_0}'")
endif()
if(text MATCHES "[^\n]*\t[^\n]*\t[^\n]*")
  message(FATAL_ERROR "${IN}: a row with more than one tab: '${CMAKE_MATCH_0}'")
endif()
if(text MATCHES "(^|\n)\t|\t(\n|$)")
  message(FATAL_ERROR "${IN}: a row with an empty side near '${CMAKE_MATCH_0}'")
endif()

string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\t" "\", \"" text "${text}")
string(REPLACE "\n" "\"},\n    {\"" text "${text}")

file(WRITE "${OUT}.tmp" "// Generated from ${IN}; edit the table, not this file.
#include \"i18n/uk_table.hpp\"

namespace vtl {

namespace {
constexpr UkRow kRows[] = {
    {\"${text}\"},
};
}  // namespace

std::span<const UkRow> uk_table() { return kRows; }

}  // namespace vtl
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
