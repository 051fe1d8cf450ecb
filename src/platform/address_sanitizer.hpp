// Whether this build runs under AddressSanitizer, which reserves terabytes
// of address space up front: a limit on address space cannot apply to it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define FLEET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLEET_ADDRESS_SANITIZER 1
#endif
#endif
