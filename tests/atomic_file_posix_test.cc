// A write that fails part-way through a large file, shown with a child
// process whose file size limit ends the file early: POSIX processes and
// resource limits, so this runs on Linux only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "large_files.h"
#include "output/atomic_file.h"
#include "table/error.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::entries;
using testing::pattern;
using testing::read_file;
using testing::roots;
using testing::ScratchFolder;

// The message of the Error that `write` throws in a child process whose file
// size limit is `limit` bytes, or "(no error)". Past the limit a write fails
// with EFBIG (SIGXFSZ is ignored), as on a full disk; the limit binds the
// child alone.
std::string error_under_size_limit(std::size_t limit, const std::function<void()>& write) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return "";
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_ends[0]);
    std::string message = testing::error_of([&] {
      const rlimit size_limit{limit, limit};
      if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
        throw Error("cannot lower the file size limit");
      write();
    });
    const bool whole = ::write(pipe_ends[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::_exit(whole ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string message;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process failed";
  return message;
}

// A write that fails in a chunk written on the side, however late in the
// file, fails the whole file: the usual one-line error, and the file that was
// there stays as it was, with nothing beside it. A chunk that fails as the
// last one, with no tail after it, is told by nothing but its own result.
TEST(AtomicFileLarge, AWriteErrorInAnyChunkFailsTheFile) {
  const std::size_t mib = std::size_t{1} << 20;
  const struct {
    const char* what;
    std::size_t size, limit;
  } cases[] = {
      {"the first chunk fails", 4 * mib, 3 * mib},
      {"the second chunk fails, the last", 8 * mib, 6 * mib},
      {"the third chunk fails, the last", 12 * mib, 9 * mib},
      {"the second chunk and the tail fail", 8 * mib + 4097, 6 * mib},
      {"the tail after the first chunk fails", 4 * mib + 5000, 4 * mib + 100},
      {"below the limit: written whole", 5 * mib + 3, 6 * mib},
  };
  for (const fs::path& root : roots()) {
    const ScratchFolder scratch(root);
    const fs::path file = scratch / "export_2026-11.xml";
    for (const auto& c : cases) {
      const std::string bytes = pattern(c.size);
      const bool fails = c.size > c.limit;
      for (bool staged : {false, true}) {
        SCOPED_TRACE(root.string() + ", " + c.what + (staged ? ", staged" : ""));
        write_file_atomically(file.string(), "old\r\n");
        const std::string message = error_under_size_limit(c.limit, [&] {
          if (!staged) return write_file_atomically(file.string(), bytes);
          StagedFiles files;
          files.stage(file.string(), bytes);
          files.put_in_place();
        });
        EXPECT_EQ(message, fails ? file.string() + ": cannot write: File too large" : "(no error)");
        EXPECT_TRUE(read_file(file) == (fails ? "old\r\n" : bytes)) << fs::file_size(file) << " bytes in place";
        EXPECT_EQ(entries(scratch.path()), 1u);
      }
    }
  }
}

}  // namespace
}  // namespace tarvek
