/*
 * Hands the text to libqrencode and copies the symbol it returns into a grid that no longer
 * depends on the library's memory.
 */
#include "util/qr_code.hpp"

#include <qrencode.h>

#include <memory>
#include <string>

namespace vtl {

std::optional<QrGrid> qr_encode(std::string_view text) {
  const std::string bytes(text);
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (!code || code->width <= 0) return std::nullopt;
  QrGrid grid;
  grid.size = code->width;
  grid.dark.resize(static_cast<std::size_t>(grid.size) * static_cast<std::size_t>(grid.size));
  // Only the lowest bit of each byte tells dark from light; the others describe the module's role.
  for (std::size_t i = 0; i < grid.dark.size(); ++i) grid.dark[i] = (code->data[i] & 1) != 0;
  return grid;
}

}  // namespace vtl
