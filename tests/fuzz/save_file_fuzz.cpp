// The save-file reader under arbitrary bytes: whatever the file holds, reading it returns a
// record or a fault with its path, never a crash, a hang or undefined behaviour. A record it
// accepts must survive a save and a reload unchanged, as the next run will read it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "levels/save_data_file.h"
#include "platform/json/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rd::SaveDataWrapper record;
  std::vector<std::string> warnings;
  const rd::json::Result read =
      rd::save_data_file::Decode(text, "save_data.json", record, warnings);
  if (!read) {
    if (read.Describe().empty()) std::abort();  // a fault always says what it is
    return 0;
  }
  if (record.Level < 1) std::abort();

  // The check of the level order against build lists of a few lengths, as content updates
  // shorten and lengthen it.
  for (int scenes : {0, 1, 2, 6, 1000})
    (void)rd::save_data_file::LevelOrderFault(record.levelsData, scenes);

  // What the game writes back, it must read back the same.
  const std::string saved = rd::json::ToText(record, rd::json::Style::Indented);
  rd::SaveDataWrapper again;
  std::vector<std::string> again_warnings;
  if (!rd::save_data_file::Decode(saved, "save_data.json", again, again_warnings)) std::abort();
  if (!again_warnings.empty()) std::abort();
  if (rd::json::ToText(again, rd::json::Style::Compact) !=
      rd::json::ToText(record, rd::json::Style::Compact))
    std::abort();
  return 0;
}
