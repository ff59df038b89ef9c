#include "platform/storage/keep_aside.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/log/log.h"

namespace rd::storage {

namespace fs = std::filesystem;

namespace {

// Tries this many free numbers before giving up; more means something else writes the folder.
constexpr int kMaxAttempts = 100;
// Numbers above this were not made here (one more per bad file): such names are strays, kept
// but not counted, so the next number can never overflow.
constexpr long kMaxNumber = 999'999'999;

// The numbers of the kept files of `base` in `folder`: 0 for "<base>", N for "<base>.N".
std::vector<long> KeptNumbers(const fs::path& folder, const std::string& base) {
  std::vector<long> numbers;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == base) {
      numbers.push_back(0);
      continue;
    }
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
      continue;
    const char* first = name.data() + base.size() + 1;
    const char* last = name.data() + name.size();
    long n = 0;
    const auto [ptr, err] = std::from_chars(first, last, n);
    if (err == std::errc() && ptr == last && n > 0 && n <= kMaxNumber && *first != '0')
      numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string KeptName(const fs::path& folder, const std::string& base, long number) {
  const std::string name = number == 0 ? base : base + "." + std::to_string(number);
  return (folder / name).string();
}

}  // namespace

Result KeepAside(const std::string& link_or_path, std::string_view suffix, int keep,
                 std::string* kept_as, const WriteOptions& options) {
  SystemCalls& sys = SystemCalls::Or(options.system);
  std::string path;
  if (Result resolved = ResolveLinks(link_or_path, path); !resolved) return resolved;
  const fs::path folder =
      fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  const std::string base = fs::path(path).filename().string() + std::string(suffix);

  std::vector<long> numbers = KeptNumbers(folder, base);
  long number = numbers.empty() ? 0 : numbers.back() + 1;
  std::string target;
  for (int attempt = 0;; ++attempt, ++number) {
    target = KeptName(folder, base, number);
    if (sys.RenameNoReplace(path.c_str(), target.c_str()) == 0) break;
    const int err = errno;
    if (err != EEXIST || attempt + 1 == kMaxAttempts) {
      return Result::Error("cannot move " + path + " to " + target + ": " + std::strerror(err),
                           err);
    }
  }
  // The move is what keeps the player's file; make it survive a power loss like a save.
  SyncFolder(folder.string(), options);
  if (kept_as) *kept_as = target;

  numbers.push_back(number);
  const std::size_t excess = numbers.size() > static_cast<std::size_t>(std::max(keep, 1))
                                 ? numbers.size() - static_cast<std::size_t>(std::max(keep, 1))
                                 : 0;
  for (std::size_t i = 0; i < excess; ++i) {
    const std::string old = KeptName(folder, base, numbers[i]);
    if (sys.Unlink(old.c_str()) != 0) {
      log::Errorf("cannot remove the old kept file {}: {}", old, std::strerror(errno));
    }
  }
  return Result::Ok();
}

}  // namespace rd::storage
