#include "platform/storage/files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log/log.h"
#include "platform/storage/persist.h"

namespace rd::storage {

namespace fs = std::filesystem;

namespace {

// Where WriteTextAtomic's temporary file for `target` is made; mkstemp fills in the X's.
constexpr std::string_view kTempInfix = ".tmp.";
constexpr std::string_view kTempPattern = "XXXXXX";
// Links followed before giving up, as the system's own limit (ELOOP).
constexpr int kMaxLinks = 40;

Result SystemError(std::string_view what, const std::string& path, int err) {
  return Result::Error(std::string(what) + " " + path + ": " + std::strerror(err), err);
}

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

bool IsTempFileName(std::string_view name) {
  const std::size_t tail = kTempInfix.size() + kTempPattern.size();
  if (name.size() <= tail) return false;
  const std::string_view suffix = name.substr(name.size() - tail);
  if (suffix.substr(0, kTempInfix.size()) != kTempInfix) return false;
  for (const char c : suffix.substr(kTempInfix.size())) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace

void SyncFolder(const std::string& folder, const WriteOptions& options) {
  SystemCalls& sys = SystemCalls::Or(options.system);
  const int fd = sys.OpenFolder(folder.c_str());
  if (fd < 0 || sys.Sync(fd) != 0) {
    const int err = errno;
    // Some file systems cannot sync a folder at all; that is not news worth logging.
    if (err != EINVAL) rd::log::Errorf("cannot sync folder {}: {}", folder, std::strerror(err));
  }
  if (fd >= 0) sys.Close(fd);
}

std::string PathJoin(std::string_view folder, std::string_view file) {
  return (fs::path(folder) / fs::path(file)).string();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

Result ReadText(const std::string& path, std::string& out, SystemCalls* system) {
  SystemCalls& sys = SystemCalls::Or(system);
  const int fd = sys.OpenRead(path.c_str());
  if (fd < 0) return SystemError("cannot read", path, errno);
  std::string text;
  char buffer[16 * 1024];
  int err = 0;
  for (;;) {
    const ssize_t n = sys.Read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  sys.Close(fd);
  if (err != 0) return SystemError("cannot read", path, err);
  out = std::move(text);
  return Result::Ok();
}

Result ResolveLinks(const std::string& path, std::string& out) {
  fs::path current = path;
  for (int followed = 0;; ++followed) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
    if (followed == kMaxLinks) return SystemError("cannot follow the links of", path, ELOOP);
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) return SystemError("cannot follow the link", current.string(), ec.value());
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  out = current.lexically_normal().string();
  return Result::Ok();
}

static Result WriteSteps(const std::string& link_or_path, std::string_view text,
                         const WriteOptions& options) {
  SystemCalls& sys = SystemCalls::Or(options.system);
  const auto fault = [&](WriteStage stage) {
    return options.fault ? options.fault(stage) : Fault::None;
  };
  const auto crashed = [&] {
    return Result::Error("simulated crash while writing " + link_or_path);
  };

  // Renaming over a link would replace the link by a plain file and leave the old record
  // where the link led.
  std::string path;
  if (Result resolved = ResolveLinks(link_or_path, path); !resolved) return resolved;

  switch (fault(WriteStage::CreateTemp)) {
    case Fault::Crash:
      return crashed();
    case Fault::Fail:
      return SystemError("cannot create a temporary file beside", path, EACCES);
    case Fault::None:
      break;
  }
  // Beside the target so the final rename stays within one file system.
  std::string temp = path + std::string(kTempInfix) + std::string(kTempPattern);
  int fd = sys.MakeTemp(temp.data());
  if (fd < 0) return SystemError("cannot create a temporary file beside", path, errno);

  const auto give_up = [&](std::string_view what, int err) {
    if (fd >= 0) sys.Close(fd);
    sys.Unlink(temp.c_str());
    return SystemError(what, path, err);
  };

  const std::size_t half = text.size() / 2;
  switch (fault(WriteStage::Write)) {
    case Fault::Crash:
      sys.WriteAll(fd, text.data(), half);
      sys.Close(fd);  // the kernel closes a dead process's files
      return crashed();
    case Fault::Fail:
      sys.WriteAll(fd, text.data(), half);
      return give_up("cannot write", ENOSPC);
    case Fault::None:
      break;
  }
  if (!sys.WriteAll(fd, text.data(), text.size())) return give_up("cannot write", errno);

  switch (fault(WriteStage::Sync)) {
    case Fault::Crash:
      sys.Close(fd);
      return crashed();
    case Fault::Fail:
      return give_up("cannot write", EIO);
    case Fault::None:
      break;
  }
  if (sys.Sync(fd) != 0) return give_up("cannot write", errno);
  // close() can be the first to report a failed write (network file systems). The descriptor
  // is gone whatever it returns, so it is never closed twice.
  const int closed = sys.Close(fd);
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
  if (sys.Rename(temp.c_str(), path.c_str()) != 0) return give_up("cannot replace", errno);

  switch (fault(WriteStage::SyncFolder)) {
    case Fault::Crash:
      return crashed();
    case Fault::Fail:
      rd::log::Errorf("cannot sync folder {}: {}", FolderOf(path), std::strerror(EIO));
      return Result::Ok();
    case Fault::None:
      break;
  }
  SyncFolder(FolderOf(path), options);
  return Result::Ok();
}

Result WriteTextAtomic(const std::string& link_or_path, std::string_view text,
                       const WriteOptions& options) {
  Result written = WriteSteps(link_or_path, text, options);
  if (written)
    PersistWrite(link_or_path);
  else
    ReportUnwritten(written.message);
  return written;
}

namespace {

// Removes the "<name>.tmp.XXXXXX" regular files directly in `folder`, of every name or, when
// `only_of` is given, of that one.
void RemoveTempFilesIn(const fs::path& folder, const std::string* only_of,
                       std::vector<std::string>& removed) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
    const std::string name = it->path().filename().string();
    if (!IsTempFileName(name)) continue;
    const std::size_t stem = name.size() - kTempInfix.size() - kTempPattern.size();
    if (only_of && std::string_view(name).substr(0, stem) != *only_of) continue;
    std::error_code rm_ec;
    if (fs::remove(it->path(), rm_ec)) {
      removed.push_back(it->path().string());
    } else if (rm_ec) {
      rd::log::Errorf("cannot remove the stale temporary file {}: {}", it->path().string(),
                      rm_ec.message());
    }
  }
}

}  // namespace

std::vector<std::string> RemoveStaleTempFiles(const std::string& folder) {
  std::vector<std::string> removed;
  RemoveTempFilesIn(folder, nullptr, removed);
  // A write through a link makes its temporary file beside the file the link leads to, which
  // may be in another folder: look there too, for that file's own temporary files only.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_symlink(type_ec)) continue;
    std::string target;
    if (!ResolveLinks(it->path().string(), target)) continue;  // a loop: nothing was written
    const fs::path end_path(target);
    const fs::path end_folder = end_path.has_parent_path() ? end_path.parent_path() : ".";
    std::error_code kind_ec;
    const fs::file_status kind = fs::status(end_path, kind_ec);
    // Only a file is written through a link; a link to a folder makes nothing beside it.
    if (fs::exists(kind) && !fs::is_regular_file(kind)) continue;
    std::error_code same_ec;
    if (fs::equivalent(end_folder, folder, same_ec)) continue;  // scanned above
    const std::string name = end_path.filename().string();
    RemoveTempFilesIn(end_folder, &name, removed);
  }
  return removed;
}

Result MoveAside(const std::string& path, const std::string& new_path,
                 const WriteOptions& options) {
  SystemCalls& sys = SystemCalls::Or(options.system);
  if (sys.Rename(path.c_str(), new_path.c_str()) != 0) {
    const int err = errno;
    return Result::Error("cannot move " + path + " to " + new_path + ": " + std::strerror(err),
                         err);
  }
  SyncFolder(FolderOf(new_path), options);
  PersistWrite(new_path);
  return Result::Ok();
}

}  // namespace rd::storage
