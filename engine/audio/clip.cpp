#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/output.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

AudioClip::~AudioClip() {
  if (!chunk_) return;
  std::lock_guard lock(audio::deviceMutex());
  // Halts any channel still playing it first.
  Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

Result<AudioClipPtr> decodeAudioClip(std::span<const uint8_t> bytes, const std::string& name) {
  if (bytes.empty()) return Error{name + ": empty file, not a sound"};
  if (bytes.size() > INT_MAX) return Error{name + ": too large for a sound clip"};
  if (Status s = audio::ensureDecoder(); !s) return Error{name + ": cannot decode: " + s.error().message};

  std::lock_guard lock(audio::deviceMutex());
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return Error{name + ": " + SDL_GetError()};
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return Error{name + ": not a sound that can be decoded (" + Mix_GetError() + ")"};

  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  auto clip = AudioClipPtr(new AudioClip());
  clip->name_ = name;
  clip->chunk_ = chunk;
  clip->length_ = frameBytes > 0 && rate > 0 ? static_cast<float>(double(chunk->alen) / frameBytes / rate) : 0.f;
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
  auto clip = decodeAudioClip(bytes, file.string());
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
