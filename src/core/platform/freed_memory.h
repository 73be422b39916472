// Memory that the process freed and the C library keeps for later.
#pragma once

namespace korvisto {

// Hands the memory that every thread of the process freed, and that the C library's allocator
// still keeps, back to the system (glibc's malloc_trim), so that it no longer counts as the
// process's: for the moments after many blocks were freed, such as a run's start after its scan.
// Does nothing with another C library.
void ReturnFreedMemory();

}  // namespace korvisto
