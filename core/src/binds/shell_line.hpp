#pragma once
// One command line through "sh -c", waited for, on a worker thread.
#include <string>

#include "util/result.hpp"

namespace vtl {

// Standard input is empty; each output stream keeps its first 1 MiB. Exit 0
// gives the trimmed standard output; otherwise the trimmed standard error,
// or "код {}" (-1 for a signal) when it is empty. A start failure reads
// "{} (os error {})".
Result<std::string> run_shell_line(const std::string& line);

}  // namespace vtl
