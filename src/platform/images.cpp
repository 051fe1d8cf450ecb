// Pictures: loading files into 32-bit images, copying them onto the shown
// page, releasing them.
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "lodepng.h"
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

// nullopt for anything but a readable regular file (a folder named like a
// picture must not throw out of the reader).
std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  if (size_t(in.gcount()) != size) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<Page> decode_picture(std::span<const uint8_t> bytes) {
  if (is_png(bytes)) return decode_png(bytes);
  return decode_with_stb(bytes);
}

ImageHandle Platform::load_image(std::string_view file) {
  // The game never tests the handle, so a missing or broken picture gives
  // -1 quietly; copying or freeing -1 then does nothing.
  const auto path = map_data_name(file);
  if (!path) return -1;
  auto bytes = read_whole_file(*path);
  if (!bytes) return -1;
  auto picture = decode_picture(*bytes);
  if (!picture) return -1;
  const ImageHandle handle = next_image_--;
  auto page = std::make_unique<Page>(std::move(*picture));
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
