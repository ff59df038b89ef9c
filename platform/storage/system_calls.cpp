/*
 * Forwards each storage operation to its C library call, leaving the return value and errno as
 * that call set them. Two methods do more: WriteAll loops until every byte is taken, and
 * RenameNoReplace falls back to a test and a rename. WriteAll goes through the virtual Write, so
 * an override sees each piece.
 */
#include "platform/storage/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rd::storage {

int SystemCalls::MakeTemp(char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); }

int SystemCalls::OpenRead(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

ssize_t SystemCalls::Read(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }

ssize_t SystemCalls::Write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

bool SystemCalls::WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = Write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A 10-byte request that takes 4 continues at byte 4 with 6 left.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int SystemCalls::Sync(int fd) { return ::fsync(fd); }

int SystemCalls::Close(int fd) { return ::close(fd); }

int SystemCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }

int SystemCalls::RenameNoReplace(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)  // a C library without it (the browser build's) has no renameat2
  const int r = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
  // Only these two errors reach the fallback; EEXIST must come back as it is, because KeepAside
  // tries its next number on it.
  if (r == 0 || (errno != EINVAL && errno != ENOSYS)) return r;
#endif
  // A file system (or kernel) without the flag: test, then rename. The data folder has one writer, so
  // nothing comes between the two.
  struct stat st;
  // lstat does not follow links, so even a dangling symbolic link at `to` counts as existing and
  // is not replaced.
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from, to);
}

int SystemCalls::Unlink(const char* path) { return ::unlink(path); }

int SystemCalls::OpenFolder(const char* path) {
  return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int SystemCalls::OpenAppend(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0600);
}

int SystemCalls::Stat(int fd, struct stat* out) { return ::fstat(fd, out); }

int SystemCalls::Truncate(int fd, off_t size) { return ::ftruncate(fd, size); }

SystemCalls& SystemCalls::Real() {
  static SystemCalls real;
  return real;
}

}  // namespace rd::storage
