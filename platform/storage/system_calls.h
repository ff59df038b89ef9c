#pragma once
// The system calls behind reading and durable writing of whole files, behind one small interface so
// a test can see the order they are made in and make any one of them fail. Each member does what
// the POSIX call of the same role does, with the same return value, and leaves errno set when it
// fails. The base class makes the real calls; a test derives from it, records, and calls through.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace rd::storage {

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // mkstemp: creates and opens a uniquely named file from `pattern` (ending in "XXXXXX",
  // replaced in place); returns its descriptor or -1.
  virtual int MakeTemp(char* pattern);
  // Opens an existing file for reading; returns its descriptor or -1.
  virtual int OpenRead(const char* path);
  virtual ssize_t Read(int fd, void* data, std::size_t size);
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  // fsync: flushes the file's data and metadata to the device.
  virtual int Sync(int fd);
  virtual int Close(int fd);
  // rename: replaces `to` when it exists.
  virtual int Rename(const char* from, const char* to);
  // Renames only when `to` does not exist; fails with EEXIST otherwise.
  virtual int RenameNoReplace(const char* from, const char* to);
  virtual int Unlink(const char* path);
  // Opens a folder for reading, to fsync it; returns its descriptor or -1.
  virtual int OpenFolder(const char* path);
  // Opens a file for appending, creating it readable by its owner only. Never waits: a FIFO
  // without a reader fails (ENXIO) and one with a reader opens, so the caller must Stat what it
  // got and refuse what is not a regular file. Returns its descriptor or -1.
  virtual int OpenAppend(const char* path);
  // fstat.
  virtual int Stat(int fd, struct stat* out);
  // ftruncate: cuts the file down to `size` bytes.
  virtual int Truncate(int fd, off_t size);

  // Writes all `size` bytes through Write, retrying interrupted and partial writes; false
  // (errno set) at the first failing call.
  bool WriteAll(int fd, const char* data, std::size_t size);

  // The real calls, shared by every write that names no other.
  static SystemCalls& Real();
  // `system`, or the real calls where it is null (as options that name none).
  static SystemCalls& Or(SystemCalls* system) { return system ? *system : Real(); }
};

}  // namespace rd::storage
