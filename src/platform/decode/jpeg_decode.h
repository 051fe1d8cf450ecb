/* Decoding a JPEG file's bytes through libjpeg. */
#ifndef FLEET_PLATFORM_JPEG_DECODE_H
#define FLEET_PLATFORM_JPEG_DECODE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most scans a progressive picture may have. Encoders write about ten
   and never more than twenty; each scan passes over the whole picture, so a
   file of thousands of tiny scans would take minutes to decode. */
#define FLEET_JPEG_MOST_SCANS 100

enum FleetJpegOutcome { FLEET_JPEG_DECODED, FLEET_JPEG_TOO_LARGE, FLEET_JPEG_REFUSED };

struct FleetJpeg {
  enum FleetJpegOutcome outcome;
  unsigned width, height; /* as the header declares them */
  uint32_t* pixels;       /* decoded: width x height 0xFFRRGGBB, the caller frees it */
  char problem[256];      /* refused: why */
};

/* Reads the header first: a side over largest_side is too large, and nothing
   more is decoded. libjpeg's errors and its limits refuse the picture; its
   warnings are not printed. */
void fleet_jpeg_decode(const uint8_t* bytes, size_t size, unsigned largest_side, struct FleetJpeg* out);

#ifdef __cplusplus
}
#endif

#endif
