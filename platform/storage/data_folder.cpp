/*
 * Turns a given path, or the per-user one SDL supplies, into a usable folder: made absolute,
 * created if missing and cleared of leftover temporary files. ForUser ends in Open, so both routes
 * apply the same steps.
 */
#include "platform/storage/data_folder.h"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <filesystem>
#include <system_error>

#include "platform/log/log.h"

namespace rd::storage {

namespace fs = std::filesystem;

std::optional<DataFolder> DataFolder::Open(std::string_view path, Result* error) {
  const auto fail = [&](Result r) -> std::optional<DataFolder> {
    if (error) *error = std::move(r);
    return std::nullopt;
  };
  if (path.empty()) return fail(Result::Error("no data folder given"));
  // Absolute, so every path the game logs or keeps means the same place whatever the
  // working folder is later.
  std::error_code ec;
  // With working folder /home/u, "a/../data/" becomes "/home/u/data/", and the loop below strips
  // the last slash; its size check keeps a bare "/".
  std::string folder = fs::absolute(fs::path(path), ec).lexically_normal().string();
  if (ec) folder = std::string(path);
  while (folder.size() > 1 && folder.back() == fs::path::preferred_separator) folder.pop_back();

  fs::create_directories(folder, ec);
  std::error_code status;
  // This test decides, not the result of create_directories; the separate `status` keeps that
  // call's error in `ec` for the message.
  if (fs::is_directory(folder, status)) {
    for (const std::string& removed : RemoveStaleTempFiles(folder)) {
      rd::log::Infof("removed {}, a temporary file left by an interrupted save", removed);
    }
    if (error) *error = Result::Ok();
    return DataFolder(std::move(folder));
  }
  if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
  return fail(
      Result::Error("cannot use " + folder + " as the data folder: " + ec.message(), ec.value()));
}

std::optional<DataFolder> DataFolder::ForUser(std::string_view organisation, std::string_view app,
                                              Result* error) {
  const std::string org(organisation);
  const std::string name(app);
  char* pref = SDL_GetPrefPath(org.c_str(), name.c_str());
  if (!pref) {
    if (error) *error = Result::Error(std::string("no per-user data folder: ") + SDL_GetError());
    return std::nullopt;
  }
  // SDL allocated the buffer, so it is copied and then released with SDL_free.
  const std::string path(pref);
  SDL_free(pref);
  return Open(path, error);
}

}  // namespace rd::storage
