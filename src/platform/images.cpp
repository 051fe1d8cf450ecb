// Pictures: loading files into 32-bit images, copying them onto the shown
// page, releasing them.
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "lodepng.h"
#include "platform/data_read.hpp"
#include "platform/picture_decode.hpp"
#include "platform/platform.hpp"
#include "platform/raster.hpp"

namespace fleet {
namespace {

bool is_png(std::span<const uint8_t> b) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

// Red, green, blue, alpha bytes into an opaque page (the game's pictures
// are opaque; a copy never blends).
Page page_from_rgba(const unsigned char* rgba, size_t width, size_t height) {
  Page page = Page::picture(int(width), int(height));
  page.argb.resize(width * height);
  for (size_t i = 0; i < width * height; ++i) {
    const unsigned char* px = rgba + 4 * i;
    page.argb[i] = 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | uint32_t(px[2]);
  }
  return page;
}

// Width and height as the header declares them, read without decoding.
struct DeclaredSize {
  unsigned long width = 0, height = 0;
};

std::optional<DeclaredSize> png_size(std::span<const uint8_t> bytes) {
  LodePNGState state;
  lodepng_state_init(&state);
  unsigned width = 0, height = 0;
  const unsigned failed = lodepng_inspect(&width, &height, &state, bytes.data(), bytes.size());
  lodepng_state_cleanup(&state);
  if (failed) return std::nullopt;
  return DeclaredSize{width, height};
}

std::optional<DeclaredSize> stb_size(std::span<const uint8_t> bytes) {
  if (bytes.size() > size_t(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels))
    return std::nullopt;
  if (width <= 0 || height <= 0) return std::nullopt;
  return DeclaredSize{static_cast<unsigned long>(width), static_cast<unsigned long>(height)};
}

std::optional<Page> decode_png(std::span<const uint8_t> bytes) {
  unsigned char* rgba = nullptr;
  unsigned width = 0, height = 0;
  const unsigned failed = lodepng_decode32(&rgba, &width, &height, bytes.data(), bytes.size());
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(rgba, &std::free);
  if (failed || !rgba || width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
    return std::nullopt;
  return page_from_rgba(rgba, width, height);
}

// stb_image tells the formats apart by their own signatures, so BMP, JPEG
// and everything else go through the one call.
std::optional<Page> decode_with_stb(std::span<const uint8_t> bytes) {
  if (bytes.size() > size_t(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(
      stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4),
      &stbi_image_free);
  if (!rgba || width <= 0 || height <= 0) return std::nullopt;
  return page_from_rgba(rgba.get(), size_t(width), size_t(height));
}

}  // namespace

DecodedPicture decode_picture(std::span<const uint8_t> bytes) {
  const bool png = is_png(bytes);
  const std::optional<DeclaredSize> size = png ? png_size(bytes) : stb_size(bytes);
  if (!size) return {std::nullopt, "not a picture that can be decoded"};
  if (size->width > kLargestPictureSide || size->height > kLargestPictureSide)
    return {std::nullopt, "it declares " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                              " pixels, more than " + std::to_string(kLargestPictureSide) + " on a side"};
  try {
    std::optional<Page> page = png ? decode_png(bytes) : decode_with_stb(bytes);
    if (!page) return {std::nullopt, "not a picture that can be decoded"};
    return {std::move(page), {}};
  } catch (const std::bad_alloc&) {
    // Memory is short, not the picture wrong: the game goes on without it.
    return {std::nullopt, "out of memory while decoding it"};
  }
}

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
      decode_picture(std::span(reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size()));
  if (!picture.page) return not_shown(picture.problem);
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
  if (px && py) raster::put_picture(page(), *found->second, *px, *py);
}

void Platform::free_image(ImageHandle image) {
  const auto found = images_.find(image);
  // Freeing the shown page is ignored: it must outlive its showing.
  if (found == images_.end() || found->second.get() == shown_) return;
  images_.erase(found);
  picture_pages_.erase(image);
}

}  // namespace fleet
