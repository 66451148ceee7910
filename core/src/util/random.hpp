#pragma once
#include <cstddef>
#include <string>

namespace vtl {

// 2n lowercase hexadecimal digits from the kernel random source. Throws
// std::runtime_error when the source cannot be read: ids must never repeat.
std::string random_hex(std::size_t bytes);

}  // namespace vtl
