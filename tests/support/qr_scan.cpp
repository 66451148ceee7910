/*
 * Turns the RGBA pixels into a grey copy, lets ZBar scan it for QR codes alone and copies out the
 * text of each symbol. A short buffer, a failed scan and a picture without codes all give an empty
 * list.
 */
#include "support/qr_scan.hpp"

#include <zbar.h>

#include <memory>

namespace vtl::test {

std::vector<std::string> scan_qr_codes(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::string> found;
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return found;
  // ZBar reads grey levels ("Y800"): the luma of each pixel.
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::uint8_t* p = rgba.data() + i * 4;
    // The weights add up to 1000, so white stays 255; alpha is ignored.
    grey[i] = static_cast<std::uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
  }
  std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
      zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
  // Switching off all symbologies has to come first, as it would also undo the QR setting.
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(zbar::zbar_image_create(),
                                                                                  zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The null cleanup handler leaves the pixels with grey, which ZBar reads in place. It is
  // declared before image and so outlives it.
  zbar::zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
  if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0) return found;
  // Symbols belong to the image, so their text is copied while it exists. The explicit length
  // keeps zero bytes inside a code.
  for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image.get()); s; s = zbar::zbar_symbol_next(s))
    found.emplace_back(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s));
  return found;
}

}  // namespace vtl::test
