// libFuzzer target: any bytes as a picture file, through the decoders the
// game loads its pictures with. Each input is decoded or refused with a
// reason, never a crash, a hang or a runaway allocation; a page that comes
// out is whole, within the largest side, and opaque.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/decode/picture_decode.hpp"

using namespace fleet;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// The memory limit the fuzzer runs with (scripts/fuzz) is there to catch a
// decoder running away with memory. AddressSanitizer holds up to 256 MB of
// freed blocks by default, which would fill most of it with pictures
// already released; a smaller hold still catches a use after free.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DecodedPicture picture = decode_picture(std::span(data, size));
  if (!picture.page) {
    check(!picture.problem.empty());
    return 0;
  }
  const Page& page = *picture.page;
  check(page.truecolour);
  check(page.width >= 1 && page.width <= kLargestPictureSide);
  check(page.height >= 1 && page.height <= kLargestPictureSide);
  check(page.argb.size() == size_t(page.width) * size_t(page.height));
  for (uint32_t pixel : page.argb) check(pixel >> 24 == 0xFF);
  return 0;
}
