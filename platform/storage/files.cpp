#include "platform/storage/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/log/log.h"

namespace rd::storage {

namespace fs = std::filesystem;

namespace {

Result SystemError(std::string_view what, const std::string& path, int err) {
  return Result::Error(std::string(what) + " " + path + ": " + std::strerror(err), err);
}

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Makes a completed rename durable. The rename is already visible to every reader, so a
// failure here is logged rather than reported: the caller's data is in place.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int err = errno;
    // Some file systems cannot sync a folder at all; that is not news worth logging.
    if (err != EINVAL) rd::log::Errorf("cannot sync folder {}: {}", folder, std::strerror(err));
  }
  if (fd >= 0) ::close(fd);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string PathJoin(std::string_view folder, std::string_view file) {
  return (fs::path(folder) / fs::path(file)).string();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

Result ReadText(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return SystemError("cannot read", path, errno);
  std::string text;
  char buffer[16 * 1024];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) return SystemError("cannot read", path, err);
  out = std::move(text);
  return Result::Ok();
}

Result WriteTextAtomic(const std::string& path, std::string_view text,
                       const WriteOptions& options) {
  const auto fault = [&](WriteStage stage) {
    return options.fault ? options.fault(stage) : Fault::None;
  };
  const auto crashed = [&] { return Result::Error("simulated crash while writing " + path); };

  switch (fault(WriteStage::CreateTemp)) {
    case Fault::Crash:
      return crashed();
    case Fault::Fail:
      return SystemError("cannot create a temporary file beside", path, EACCES);
    case Fault::None:
      break;
  }
  // Beside the target so the final rename stays within one file system.
  std::string temp = path + ".tmp.XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return SystemError("cannot create a temporary file beside", path, errno);

  const auto give_up = [&](std::string_view what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return SystemError(what, path, err);
  };

  const std::size_t half = text.size() / 2;
  switch (fault(WriteStage::Write)) {
    case Fault::Crash:
      WriteAll(fd, text.data(), half);
      ::close(fd);  // the kernel closes a dead process's files
      return crashed();
    case Fault::Fail:
      WriteAll(fd, text.data(), half);
      return give_up("cannot write", ENOSPC);
    case Fault::None:
      break;
  }
  if (!WriteAll(fd, text.data(), text.size())) return give_up("cannot write", errno);

  switch (fault(WriteStage::Sync)) {
    case Fault::Crash:
      ::close(fd);
      return crashed();
    case Fault::Fail:
      return give_up("cannot write", EIO);
    case Fault::None:
      break;
  }
  if (::fsync(fd) != 0) return give_up("cannot write", errno);
  // close() can be the first to report a failed write (network file systems).
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return give_up("cannot write", errno);

  switch (fault(WriteStage::Rename)) {
    case Fault::Crash:
      return crashed();
    case Fault::Fail:
      return give_up("cannot replace", EIO);
    case Fault::None:
      break;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) return give_up("cannot replace", errno);

  switch (fault(WriteStage::SyncFolder)) {
    case Fault::Crash:
      return crashed();
    case Fault::Fail:
      rd::log::Errorf("cannot sync folder {}: {}", FolderOf(path), std::strerror(EIO));
      return Result::Ok();
    case Fault::None:
      break;
  }
  SyncFolder(FolderOf(path));
  return Result::Ok();
}

Result MoveAside(const std::string& path, const std::string& new_path) {
  if (::rename(path.c_str(), new_path.c_str()) != 0) {
    const int err = errno;
    return Result::Error("cannot move " + path + " to " + new_path + ": " + std::strerror(err),
                         err);
  }
  SyncFolder(FolderOf(new_path));
  return Result::Ok();
}

}  // namespace rd::storage
