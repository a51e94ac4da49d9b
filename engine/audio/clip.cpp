#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/decode.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

void AudioClip::wait() const {
  if (decoding_.valid()) decoding_.wait();
}

float AudioClip::length() const {
  wait();
  return data_ ? float(data_->seconds()) : 0.f;
}

std::shared_ptr<const audio::ClipData> AudioClip::data() const {
  wait();
  return data_;
}

// Voices hold the data they play, so a clip may go while they finish.
AudioClip::~AudioClip() { wait(); }

Result<AudioClipPtr> decodeAudioClip(std::span<const uint8_t> bytes, const std::string& name) {
  auto data = audio::makeClipData(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()), name);
  if (!data) return data.error();
  auto clip = AudioClipPtr(new AudioClip());
  clip->name_ = name;
  clip->data_ = std::move(data.value());
  return clip;
}

Result<AudioClipPtr> decodeAudioClipLater(std::vector<uint8_t> bytes, const std::string& name) {
  if (bytes.empty()) return Error{name + ": empty file, not a sound"};
  if (audio::sniff(bytes) == audio::SoundFormat::Other)
    return Error{name + ": not a sound that can be decoded (neither OGG nor WAV)"};
  auto clip = AudioClipPtr(new AudioClip());
  clip->name_ = name;
  // Not the engine's workers: scene and asset loads must not queue behind the clips. Music
  // only has its headers read there. The clip waits for the thread before it goes, so the
  // thread's pointer stays good.
  AudioClip* decoding = clip.get();
  auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  try {
    clip->decoding_ = std::async(std::launch::async, [decoding, data] {
                        auto decoded = audio::makeClipData(data, decoding->name_);
                        if (decoded) decoding->data_ = std::move(decoded.value());
                        else log::error(decoded.error().message, "; the clip plays as silence");
                      }).share();
  } catch (const std::system_error&) {
    return decodeAudioClip(*data, name);  // no thread to be had: decode here
  }
  return clip;
}

Result<AudioClipPtr> loadAudioClip(const std::filesystem::path& file) {
  // Clips are shared while held; a clip nobody holds is decoded again on the next load.
  static std::mutex cacheMutex;
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  std::string key = file.lexically_normal().string();
  {
    std::lock_guard lock(cacheMutex);
    if (auto it = cache.find(key); it != cache.end())
      if (auto clip = it->second.lock()) return clip;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{file.string() + ": cannot be read"};
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = decodeAudioClipLater(std::move(bytes), file.string());
  if (clip) {
    std::lock_guard lock(cacheMutex);
    cache[key] = clip.value();
  }
  return clip;
}

Status FieldCodec<AudioClipPtr>::read(const nlohmann::json& j, AudioClipPtr& out, LoadContext& ctx) {
  out = nullptr;
  if (j.is_null()) return {};
  if (!j.is_string()) return ctx.error("a clip must be a path relative to the asset folder, or null");
  std::filesystem::path dir = Engine::current() ? Engine::current()->assetDir() : std::filesystem::path();
  auto clip = loadAudioClip(dir / j.get<std::string>());
  // A sound that cannot be decoded must not keep the scene from loading: the source stays silent.
  if (!clip) log::error(ctx.error(clip.error().message).message, "; the clip stays empty");
  else out = clip.value();
  return {};
}

}  // namespace engine
