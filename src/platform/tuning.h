// Every tuning knob of the program in one place: sizes, counts and
// thresholds chosen for speed or memory, none of which changes an output
// byte. Each says why it has its value; measure with ./bench.sh before
// changing one.
#pragma once

#include <chrono>
#include <cstddef>

namespace tarvek {

// Reading the inputs

// Balance files read at once, each on a thread of its own, while the main
// thread joins them in order: the machines this runs on have two cores.
inline constexpr std::size_t kFilesReadAtATime = 2;
// An input file, or an XML file counted back, is read in pieces of this
// size: few read calls, and the memory of one piece whatever the size of the
// file.
inline constexpr std::size_t kReadPieceBytes = std::size_t{1} << 20;
// A text column remembers its recent texts in 2^7 = 128 slots: enough that
// the fourteen period keys of a year do not evict each other.
inline constexpr unsigned kRecentTextBits = 7;
// Rows estimated from a file's first piece get a sixteenth to spare: lines
// differ in length along a file by a percent or so, and a column that
// outgrows its room near the end is copied whole into fresh memory.
inline constexpr std::size_t kRowEstimateSpareShare = 16;
// Before the balance files are read, their rows are estimated (for the room
// of their amounts) from this many bytes of the first: some thousand lines,
// within a few percent of the file's density. The whole first piece took
// milliseconds more, the mapping of its buffer most of them, while no file
// was being read yet.
inline constexpr std::size_t kRowEstimateSampleBytes = std::size_t{128} << 10;
// The first balance file's text columns get room for twice the rows the
// other files' bytes suggest: lines differ in length from file to file, and
// room never written costs address space only.
inline constexpr std::size_t kJoinedTextRoomFactor = 2;
// The amounts of all balance rows get room for a tenth more rows than the
// first file's line density suggests, for the same reason.
inline constexpr std::size_t kAmountRoomPercent = 110;

// Reading the outputs again

// tarvek-explain reads the lines of a few rows of an input file again in
// pieces of the input reader's size: the rows it shows may stand anywhere
// in a file of hundreds of megabytes.
inline constexpr std::size_t kExplainPieceBytes = kReadPieceBytes;
// tarvek-status reads a month's files in pieces of this size: a report of a
// dealer group can hold hundreds of megabytes, a log is a few kilobytes.
inline constexpr std::size_t kStatusPieceBytes = std::size_t{1} << 20;

// Threads

// Months are worked out on one thread per core the process may use, unless
// --threads says how many: a month's work is all computation over tables in
// memory, and a second thread on one core only takes turns with the first.
// The run's writing goes on beside them, and waits for the disk.
inline constexpr std::size_t kThreadsPerUsableCore = 1;
// Months worked out ahead of the month being written, at most (and no more
// than the threads): each holds its plan (working table, report texts) until
// it is written, and each lane past the first its own copy of the balance
// rows' account and period columns.
inline constexpr std::size_t kMonthsAheadAtMost = 1;
// Customer folders exported at once by the batch start, unless --jobs says
// how many: one after the other, each with every thread.
inline constexpr std::size_t kDefaultJobs = 1;

// Tables

// Texts are kept in blocks of this size: most texts are short, so a block
// holds thousands of them and costs one allocation.
inline constexpr std::size_t kTextBlockBytes = std::size_t{64} << 10;
// Group keys of up to this many bits (the account kinds and classes) are
// ordered by counting, with a table of at most 2^16 counts, rather than by
// sorting.
inline constexpr unsigned kCountedKeyBits = 16;
// Combinations of up to this many possible values (makes times sites) are
// told apart by a table of one flag each (16 MiB at most), rather than by a
// hash set.
inline constexpr std::size_t kFlagTableLimit = std::size_t{1} << 24;

// Writing the outputs

// A text made whole grows in steps of this size, which stay in the cache
// until they are written.
inline constexpr std::size_t kTextStepBytes = std::size_t{64} << 10;
// A text written as it is made goes to its file in pieces of this size.
inline constexpr std::size_t kSinkPieceBytes = std::size_t{128} << 10;
// A writer that escapes or quotes texts keeps the form of each distinct text
// of a column (output/text_forms.h) while the column's pool holds at most
// this many texts per cell and kTextFormsSpareTexts more: a pool shared with
// far larger columns would cost a form slot per text that this column never
// writes.
inline constexpr std::size_t kTextFormsPerCell = 2;
inline constexpr std::size_t kTextFormsSpareTexts = 1024;
// A file's bytes from this offset on are written past the page cache: each
// file is flushed at once anyway, and on a virtual machine the copy into
// fresh page-cache pages costs several times the disk write itself. The
// bytes before it go through the cache as they come, without the chunk
// buffers, which a smaller file would map and clear for nothing.
inline constexpr std::size_t kDirectFrom = std::size_t{1} << 20;
// Writes past the cache go from page-aligned memory in whole multiples of
// the largest logical block size of common disks.
inline constexpr std::size_t kDirectAlign = 4096;
// Writes past the cache go in chunks of this size, one on its way to the
// disk while the next fills: large enough that the disk waits little.
inline constexpr std::size_t kDirectChunk = std::size_t{4} << 20;
// A file that puts more than this many bytes into its chunk buffers has
// them filled whole: their untouched pages are asked for as huge pages, a
// few faults instead of a thousand. A smaller rest touches only the small
// pages it needs.
inline constexpr std::size_t kHugePagesFrom = std::size_t{64} << 10;

// Memory

// One heap for all threads: a month is worked out on one thread while the
// month before is written on another, and a second thread's own heap would
// keep its blocks apart from the memory the main thread frees and reuses.
inline constexpr int kAllocatorHeaps = 1;
// Blocks from this size on are mapped on their own, so that each goes back
// whole when freed and leaves no hole that a larger one does not fit. The
// columns of a month's working table (some hundred kilobytes each) count:
// from the heap, they leave holes that grow the process month by month.
inline constexpr std::size_t kMapBlocksFrom = std::size_t{256} << 10;
// A larger input maps its blocks from a larger size, its bytes over this
// share: a dealer group's columns are megabytes each, and mapping each afresh
// costs a page fault per page every month (a fifth of a group's wall time).
// A typical dealer's input stays at kMapBlocksFrom.
inline constexpr std::size_t kMapBlocksInputShare = 64;
// Up to this size: a larger block from the heap may leave a hole that only a
// block as large fits again.
inline constexpr std::size_t kMapBlocksAtMostFrom = std::size_t{4} << 20;
// The heap keeps up to this much freed memory of small blocks for reuse
// instead of giving it back to the system.
inline constexpr std::size_t kKeepFreedHeapBytes = std::size_t{256} << 20;
// Before the inputs are read, the heap is grown at once by this share of
// their bytes (in percent), as huge pages: the files' columns as they are
// read, the run's small blocks and the months' columns below the mapping
// size land there. Twice the input holds the amounts, the joined key
// columns and the columns of the two files being read: a typical dealer
// then takes a fifth of the page faults and 0.84 times the wall time of a
// room of 100% with the columns mapped (150%: 0.87 times), a dealer group
// the same wall time.
inline constexpr std::size_t kHeapRoomInputPercent = 200;
// At most this much, whatever the input.
inline constexpr std::size_t kHeapRoomAtMost = std::size_t{1} << 30;
// Past that room, the heap grows by this much more than a request needs: a
// month's small blocks then land in room that the months before it have
// touched already. One huge page: 8 MiB held more memory for no gain.
inline constexpr std::size_t kHeapGrowthPadBytes = std::size_t{2} << 20;

// Runs side by side

// A run that waits for another run's folder lock says so once it has waited
// this long: a wait too short to notice passes without a word.
inline constexpr std::chrono::milliseconds kLockWaitNoticeAfter{1000};
// Until then it asks for the lock again at this interval: a hundred cheap
// calls a second, and the lock is taken within a hundredth of its release.
inline constexpr std::chrono::milliseconds kLockRetryInterval{10};

// A piece written as it is made comes from the heap, where the next file's
// piece finds the same block again instead of pages the system must map
// and clear.
static_assert(kSinkPieceBytes < kMapBlocksFrom);
// So does the sample that the rows are estimated from.
static_assert(kRowEstimateSampleBytes < kMapBlocksFrom);
// Chunks written past the cache are whole blocks.
static_assert(kDirectChunk % kDirectAlign == 0);

}  // namespace tarvek
