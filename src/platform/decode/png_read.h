/* Decoding a PNG file's bytes through libpng, keeping only the top-left
   part of the picture that the game can show. */
#ifndef FLEET_PLATFORM_PNG_READ_H
#define FLEET_PLATFORM_PNG_READ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum FleetPngOutcome { FLEET_PNG_DECODED, FLEET_PNG_TOO_LARGE, FLEET_PNG_REFUSED };

/* What the picture may take: its largest side, and the top-left part of it
   that is kept. */
struct FleetPngLimits {
  unsigned largest_side;
  unsigned kept_width, kept_height;
};

struct FleetPng {
  enum FleetPngOutcome outcome;
  unsigned width, height;           /* as the header declares them */
  unsigned kept_width, kept_height; /* decoded: the size of pixels */
  uint32_t* pixels;                 /* decoded: 0xFFRRGGBB, row by row; the caller frees it */
  char problem[256];                /* refused: why */
  char damage[128];                 /* decoded: what is wrong with it all the same; empty when whole */
};

/* Reads the header first: a side over largest_side is too large, and nothing
   more is decoded. libpng's errors refuse the picture, except data that ends
   before the last row, which is kept as far as it goes and named in damage;
   its warnings are not printed. */
void fleet_png_decode(const uint8_t* bytes, size_t size, struct FleetPngLimits limits, struct FleetPng* out);

#ifdef __cplusplus
}
#endif

#endif
