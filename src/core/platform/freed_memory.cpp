#include "core/platform/freed_memory.h"

#include <cstdlib>  // which tells the C library (__GLIBC__)
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace korvisto {

void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace korvisto
