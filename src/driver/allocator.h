// How the process's allocator hands out and takes back memory. A month is
// worked out on one thread while the month before is written on another;
// their large tables and texts come and go in an order that would leave
// holes in a heap that keeps them, so large blocks are mapped on their own.
#pragma once

namespace tarvek {

// Tells the allocator to use one heap for every thread, to map blocks from
// 256 KiB on their own and give them back when freed, and to keep the small
// blocks' freed memory for reuse; call once at program start. Never fails.
void tune_allocator();

}  // namespace tarvek
