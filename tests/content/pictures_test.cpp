// The five pictures: each decodes to a full 640 x 480 screen, and stays dark
// where the game prints over it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace fleet {
namespace {

std::vector<uint8_t> file_bytes(const std::string& name) {
  std::ifstream in(testing::source_data_dir() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text cells the game prints over, as rows and columns counted from 1.
struct TextArea {
  int first_row, last_row, first_column, last_column;
};

struct Picture {
  const char* file;
  std::vector<TextArea> printed;
};

const std::vector<Picture>& pictures() {
  static const std::vector<Picture> list = {
      // The menu with its marker, and the credit lines on both sides.
      {"title.jpg", {{22, 28, 30, 48}, {27, 28, 2, 29}, {27, 28, 59, 80}}},
      // The story crawls over every row down to 28.
      {"intro.jpg", {{1, 28, 1, 80}}},
      {"gameover.png", {{1, 1, 1, 80}}},
      {"groombridge.png", {{1, 1, 1, 80}}},
      // "Go to title? y/n" and whatever follows it, below the credits.
      {"credits.jpg", {{28, 28, 15, 50}, {27, 30, 1, 80}}},
  };
  return list;
}

// Shows the picture as the game does: a new picture page, the image put at
// (0, 0).
class ShownPicture {
 public:
  explicit ShownPicture(const std::string& file) {
    Platform& p = hg_.platform;
    p.set_screen_mode(p.create_image(640, 480));
    image_ = p.load_image("data\\" + file);
    if (image_ != -1) p.put_image(0, 0, image_);
  }
  ImageHandle image() const { return image_; }
  const std::vector<ErrorRecord>& errors() const { return hg_.platform.errors(); }

  double mean_brightness(const TextArea& a) const {
    double sum = 0;
    long count = 0;
    for_each_pixel(a, [&](double luma) {
      sum += luma;
      ++count;
    });
    return sum / count;
  }

  double brightest(const TextArea& a) const {
    double most = 0;
    for_each_pixel(a, [&](double luma) { most = std::max(most, luma); });
    return most;
  }

 private:
  template <class F>
  void for_each_pixel(const TextArea& a, F&& visit) const {
    const Page& page = hg_.platform.page();
    for (int y = 16 * (a.first_row - 1); y < 16 * a.last_row; ++y)
      for (int x = 8 * (a.first_column - 1); x < 8 * a.last_column; ++x) {
        const uint32_t rgb = page.rgb(x, y);
        visit(0.299 * ((rgb >> 16) & 255) + 0.587 * ((rgb >> 8) & 255) + 0.114 * (rgb & 255));
      }
  }

  testing::HeadlessGame hg_;
  ImageHandle image_ = -1;
};

TEST(Pictures, EachLoadsAsAFullScreen) {
  for (const Picture& pic : pictures()) {
    SCOPED_TRACE(pic.file);
    const ShownPicture shown(pic.file);
    EXPECT_LT(shown.image(), -1);
    EXPECT_TRUE(shown.errors().empty());
    const std::vector<uint8_t> bytes = file_bytes(pic.file);
    int width = 0, height = 0, components = 0;
    ASSERT_EQ(
        stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components), 1);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
  }
}

// The frame markers of a JPEG, walked segment by segment up to the scan.
std::vector<uint8_t> jpeg_markers(const std::vector<uint8_t>& b) {
  std::vector<uint8_t> markers;
  size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    const uint8_t marker = b[at + 1];
    markers.push_back(marker);
    if (marker == 0xDA) break;  // start of scan: entropy-coded data follows
    at += 2 + (static_cast<size_t>(b[at + 2]) << 8 | b[at + 3]);
  }
  return markers;
}

// Baseline JPEG is what every decoder reads.
TEST(Pictures, JpegsAreBaseline) {
  for (const Picture& pic : pictures()) {
    const std::string file = pic.file;
    if (file.ends_with(".png")) continue;
    SCOPED_TRACE(file);
    const std::vector<uint8_t> b = file_bytes(file);
    ASSERT_GE(b.size(), 4u);
    EXPECT_TRUE(b[0] == 0xFF && b[1] == 0xD8);
    const std::vector<uint8_t> markers = jpeg_markers(b);
    EXPECT_NE(std::find(markers.begin(), markers.end(), 0xC0), markers.end());
    EXPECT_EQ(std::find(markers.begin(), markers.end(), 0xC2), markers.end());
    EXPECT_EQ(markers.back(), 0xDA);
  }
}

// White text on black cells reads anywhere, but the picture should not
// glare around it: where the game prints, the picture is dark.
TEST(Pictures, DarkWhereTheGamePrints) {
  for (const Picture& pic : pictures()) {
    const ShownPicture shown(pic.file);
    for (const TextArea& a : pic.printed) {
      EXPECT_LT(shown.mean_brightness(a), 40.0) << pic.file << " rows " << a.first_row << "-" << a.last_row
                                                << " columns " << a.first_column << "-" << a.last_column;
    }
  }
}

// The credits are written on the picture; the rows the game prints on
// below them hold no lettering, not even a descender.
TEST(Pictures, CreditsLetteringEndsAboveRow27) {
  const ShownPicture shown("credits.jpg");
  EXPECT_LT(shown.brightest({27, 30, 1, 80}), 64.0);
}

}  // namespace
}  // namespace fleet
