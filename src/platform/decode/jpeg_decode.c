/* JPEG pictures through libjpeg. libjpeg reports an error by calling a
   function that must not return; ours jumps back into fleet_jpeg_decode.
   Everything between the two is C, so the jump skips no C++ object. */
#include "platform/decode/jpeg_decode.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* After stdio.h: jpeglib.h needs FILE and size_t declared before it. */
#include <jpeglib.h>

/* Four bytes a pixel that read as 0xFFRRGGBB in this machine's order. */
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define PIXEL_LAYOUT JCS_EXT_ARGB
#else
#define PIXEL_LAYOUT JCS_EXT_BGRA
#endif

#define TEXT_OF(number) #number
#define NUMBER_TEXT(number) TEXT_OF(number)

struct Decoder {
  struct jpeg_decompress_struct cinfo;
  struct jpeg_error_mgr errors;
  struct jpeg_progress_mgr progress;
  jmp_buf refuse;
  struct FleetJpeg* out;
  int scans_counted;
  unsigned long long blocks_scanned, most_blocks_scanned;
};

static struct Decoder* decoder_of(j_common_ptr cinfo) { return (struct Decoder*)cinfo->client_data; }

static void refuse(struct Decoder* d, const char* why) {
  snprintf(d->out->problem, sizeof d->out->problem, "%s", why);
  longjmp(d->refuse, 1);
}

static void refuse_on_error(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  struct Decoder* d = decoder_of(cinfo);
  snprintf(d->out->problem, sizeof d->out->problem, "libjpeg cannot decode it: %s", message);
  longjmp(d->refuse, 1);
}

/* A damaged file can raise a warning for every block; none is printed. */
static void keep_quiet(j_common_ptr cinfo, int level) {
  (void)cinfo;
  (void)level;
}

static void print_nothing(j_common_ptr cinfo) { (void)cinfo; }

/* libjpeg calls this before every row of a scan, the first row of a new
   scan included, and the new scan's layout is known by then. Each scan goes
   through every block of its components, a few dozen nanoseconds each
   whatever the scan holds (an empty refinement or an arithmetic-coded scan
   with no data costs as much as a full one), so the blocks of all scans
   together bound the time a picture takes, and they are counted before
   each scan is decoded. */
static void watch_scans(j_common_ptr common) {
  const j_decompress_ptr cinfo = (j_decompress_ptr)common;
  struct Decoder* d = decoder_of(common);
  if (cinfo->input_scan_number == d->scans_counted) return;
  d->scans_counted = cinfo->input_scan_number;
  if (d->scans_counted > FLEET_JPEG_MOST_SCANS)
    refuse(d, "it has more than " NUMBER_TEXT(FLEET_JPEG_MOST_SCANS) " scans");
  d->blocks_scanned +=
      (unsigned long long)cinfo->MCUs_per_row * cinfo->MCU_rows_in_scan * cinfo->blocks_in_MCU;
  if (d->blocks_scanned > d->most_blocks_scanned) refuse(d, "its scans go over the picture too many times");
}

/* The scans of a picture may go over as many blocks as 32 scans of one
   full-size component of the largest picture: about half a second of
   decoding at worst. libjpeg's progressive script at the largest size uses
   fourteen such scans' worth; a picture of the game's size stops at the
   count of scans long before. */
static unsigned long long most_blocks_scanned(unsigned largest_side) {
  const unsigned long long blocks_across = (largest_side + 7) / 8;
  return 32 * blocks_across * blocks_across;
}

/* A progressive picture's coefficients are held whole until the last scan:
   three full-size components of the largest picture (96 MiB at 4096 pixels
   a side), and libjpeg's buffers beside them. A picture that asks for more
   is refused rather than the memory asked of the system. */
static long most_libjpeg_memory(unsigned largest_side) {
  return 3L * largest_side * largest_side * (long)sizeof(JCOEF) + (32L << 20);
}

static void decode(struct Decoder* d, const uint8_t* bytes, size_t size, unsigned largest_side) {
  struct jpeg_decompress_struct* cinfo = &d->cinfo;
  struct FleetJpeg* out = d->out;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = most_libjpeg_memory(largest_side);
  d->most_blocks_scanned = most_blocks_scanned(largest_side);
  d->progress.progress_monitor = watch_scans;
  cinfo->progress = &d->progress;
  jpeg_mem_src(cinfo, bytes, (unsigned long)size);
  jpeg_read_header(cinfo, TRUE);
  out->width = cinfo->image_width;
  out->height = cinfo->image_height;
  if (out->width > largest_side || out->height > largest_side) {
    out->outcome = FLEET_JPEG_TOO_LARGE;
    return;
  }
  /* libjpeg turns grey, YCbCr and RGB into RGB, but not CMYK. */
  if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
    refuse(d, "a CMYK JPEG, which the game cannot show");
  cinfo->out_color_space = PIXEL_LAYOUT;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != out->width || cinfo->output_height != out->height ||
      cinfo->output_components != 4)
    refuse(d, "libjpeg gave another size than the header's");
  out->pixels = malloc((size_t)out->width * out->height * sizeof *out->pixels);
  if (!out->pixels) refuse(d, "out of memory while decoding it");
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = (JSAMPROW)(out->pixels + (size_t)cinfo->output_scanline * out->width);
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  /* What follows the last row (the end marker, trailing bytes) is not
     read: the picture is whole. */
  out->outcome = FLEET_JPEG_DECODED;
}

void fleet_jpeg_decode(const uint8_t* bytes, size_t size, unsigned largest_side, struct FleetJpeg* out) {
  struct Decoder d;
  memset(&d, 0, sizeof d);
  memset(out, 0, sizeof *out);
  out->outcome = FLEET_JPEG_REFUSED;
  d.out = out;
  d.cinfo.err = jpeg_std_error(&d.errors);
  d.errors.error_exit = refuse_on_error;
  d.errors.emit_message = keep_quiet;
  d.errors.output_message = print_nothing;
  d.cinfo.client_data = &d;
  if (setjmp(d.refuse)) {
    free(out->pixels);
    out->pixels = NULL;
    out->outcome = FLEET_JPEG_REFUSED;
  } else {
    decode(&d, bytes, size, largest_side);
  }
  jpeg_destroy_decompress(&d.cinfo);
}
