#pragma once
// A stand-in for the system calls of file reads and durable writes, for tests of the storage
// and of its users.

#include <cerrno>
#include <string>
#include <vector>

#include "platform/storage/system_calls.h"

namespace rd::storage::test {

// Watches the calls of a durable write in order, and makes the one named `fail_at` fail with
// `err`, as the system would. A failing close still closes: the descriptor is gone whatever
// close() returns.
class RecordingCalls : public SystemCalls {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> folders;  // opened to be synced, in order
  std::string fail_at;
  int err = EIO;

  int OpenRead(const char* path) override {
    return Fails("open") ? -1 : SystemCalls::OpenRead(path);
  }
  ssize_t Read(int fd, void* data, std::size_t size) override {
    return Fails("read") ? -1 : SystemCalls::Read(fd, data, size);
  }
  int MakeTemp(char* pattern) override {
    return Fails("mkstemp") ? -1 : SystemCalls::MakeTemp(pattern);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return Fails("write") ? -1 : SystemCalls::Write(fd, data, size);
  }
  int Sync(int fd) override {
    return Fails(fd == folder_fd_ ? "fsync folder" : "fsync") ? -1 : SystemCalls::Sync(fd);
  }
  int Close(int fd) override {
    const bool folder = fd == folder_fd_;
    if (folder) folder_fd_ = -1;
    const bool fails = Fails(folder ? "close folder" : "close");
    const int r = SystemCalls::Close(fd);
    return fails ? -1 : r;
  }
  int Rename(const char* from, const char* to) override {
    return Fails("rename") ? -1 : SystemCalls::Rename(from, to);
  }
  int RenameNoReplace(const char* from, const char* to) override {
    return Fails("rename no replace") ? -1 : SystemCalls::RenameNoReplace(from, to);
  }
  int Unlink(const char* path) override { return Fails("unlink") ? -1 : SystemCalls::Unlink(path); }
  int OpenFolder(const char* path) override {
    folders.push_back(path);
    if (Fails("open folder")) return -1;
    folder_fd_ = SystemCalls::OpenFolder(path);
    return folder_fd_;
  }
  int OpenAppend(const char* path) override {
    return Fails("open append") ? -1 : SystemCalls::OpenAppend(path);
  }
  int Stat(int fd, struct stat* out) override {
    return Fails("fstat") ? -1 : SystemCalls::Stat(fd, out);
  }
  int Truncate(int fd, off_t size) override {
    return Fails("ftruncate") ? -1 : SystemCalls::Truncate(fd, size);
  }

 private:
  bool Fails(const char* name) {
    calls.push_back(name);
    if (fail_at != name) return false;
    errno = err;
    return true;
  }
  int folder_fd_ = -1;
};

}  // namespace rd::storage::test
