// Sound files for the audio tests: WAV written here, OGG made from it by sox (in
// scripts/packages.txt).
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wardrobe_test {

// 16-bit PCM mono: a quiet 440 Hz sine of `seconds` at `rate`.
inline std::vector<uint8_t> wav(double seconds, int rate = 44100) {
  uint32_t frames = static_cast<uint32_t>(std::lround(seconds * rate));
  std::vector<uint8_t> out(44 + size_t(frames) * 2);
  size_t at = 0;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at++] = uint8_t(v >> (8 * i));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out[at++] = uint8_t(t[i]);
  };
  tag("RIFF"); put(36 + frames * 2, 4); tag("WAVE");
  tag("fmt "); put(16, 4); put(1, 2); put(1, 2); put(rate, 4); put(rate * 2, 4); put(2, 2); put(16, 2);
  tag("data"); put(frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) put(uint16_t(int16_t(3000 * std::sin(i * 2 * M_PI * 440 / rate))), 2);
  return out;
}

inline void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The OGG sox makes of `wavBytes`, written to `file` (its folder must exist); empty when sox fails.
inline std::vector<uint8_t> ogg(const std::vector<uint8_t>& wavBytes, const std::filesystem::path& file) {
  std::filesystem::path source = file;
  source.replace_extension(".source.wav");
  writeFile(source, wavBytes);
  std::string cmd = "sox -q " + source.string() + " " + file.string();
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace wardrobe_test
