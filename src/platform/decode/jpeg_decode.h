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

/* The top-left part of a picture that is kept (kKeptPictureWidth and
   kKeptPictureHeight): nothing else of it is ever seen. */
#define FLEET_JPEG_KEPT_WIDTH 640
#define FLEET_JPEG_KEPT_HEIGHT 480

enum FleetJpegOutcome { FLEET_JPEG_DECODED, FLEET_JPEG_TOO_LARGE, FLEET_JPEG_REFUSED };

struct FleetJpeg {
  enum FleetJpegOutcome outcome;
  unsigned width, height;           /* as the header declares them */
  unsigned kept_width, kept_height; /* decoded: the top-left part kept */
  uint32_t* pixels;                 /* decoded: kept_width x kept_height 0xFFRRGGBB, the caller frees it */
  char problem[256];                /* refused: why */
  char damage[256];                 /* decoded: why the picture is not whole, or empty */
};

/* Follows the file's markers first: more than FLEET_JPEG_MOST_SCANS scans,
   scans that would take too long to decode (the work allowed grows with the
   area of largest_side), scans with no data at all, or what libjpeg would
   refuse only once a whole-decoded file's earlier scans are decoded are
   refused before anything is decoded, and so is a side over largest_side. libjpeg's errors
   and its limits refuse the picture; its warnings are not printed, and the
   first that says the data ends early or is corrupt is the damage. */
void fleet_jpeg_decode(const uint8_t* bytes, size_t size, unsigned largest_side, struct FleetJpeg* out);

#ifdef __cplusplus
}
#endif

#endif
