// The three standard descriptors of the desktop program.
#pragma once

namespace fleet {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. A
// program started with one of them closed (`last-fleet 2>&-`) would
// otherwise hand that number to the first file or display connection it
// opens, and a notice meant for standard error would be written into it.
// Call it first, before anything opens a file or the display. Returns false
// when a closed descriptor could not be filled.
bool open_missing_standard_descriptors();

}  // namespace fleet
