// Pictures: loading files into 32-bit images, copying them onto the shown
// page, releasing them.
#include <memory>
#include <string>

#include "platform/data_read.hpp"
#include "platform/decode/decoded_apart.hpp"
#include "platform/platform.hpp"
#include "platform/raster.hpp"

namespace fleet {

ImageHandle Platform::load_image(std::string_view file) {
  // The game never tests the handle, so a missing or broken picture gives
  // -1 and no box; copying or freeing -1 then does nothing. The player is
  // told on standard error which picture it was and why.
  const auto not_shown = [&](const std::string& why) {
    notice("picture " + std::string(file) + " not shown: " + why);
    return ImageHandle{-1};
  };
  const auto path = map_data_name(file);
  if (!path) return not_shown("its name leaves the data folder");
  const DataRead read = read_data_file(*path);
  if (read.status != DataRead::Status::Read) return not_shown(data_read_problem(read));
  DecodedPicture picture =
      decode_picture_apart(std::span(reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size()));
  if (!picture.page) return not_shown(picture.problem);
  if (!picture.damage.empty())
    notice("picture " + std::string(file) + " shown as far as it goes: " + picture.damage);
  const ImageHandle handle = next_image_--;
  auto page = std::make_unique<Page>(std::move(*picture.page));
  page->drawn_version = presented_version_ + 1;  // never mistaken for the page presented last
  images_[handle] = std::move(page);
  return handle;
}

void Platform::put_image(double x, double y, ImageHandle image) {
  const auto found = images_.find(image);
  if (found == images_.end()) return;
  auto px = raster::nearest_pixel(x), py = raster::nearest_pixel(y);
  if (px && py) {
    raster::put_picture(page(), *found->second, *px, *py);
    forget_text_drawn_over();
  }
}

void Platform::free_image(ImageHandle image) {
  const auto found = images_.find(image);
  // Freeing the shown page is ignored: it must outlive its showing.
  if (found == images_.end() || found->second.get() == shown_) return;
  images_.erase(found);
  picture_pages_.erase(image);
}

}  // namespace fleet
