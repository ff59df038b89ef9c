#pragma once
// Writes tightly packed RGBA rows (top row first) as a PNG file through SDL2_image.

#include <cstdint>
#include <string>
#include <vector>

namespace rd {

// False with the reason when the file cannot be written.
bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error);

}  // namespace rd
