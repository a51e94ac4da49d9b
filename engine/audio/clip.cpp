#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cstring>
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

void AudioClip::wait() const {
  if (decoding_.valid()) decoding_.wait();
}

float AudioClip::length() const {
  wait();
  return length_;
}

void* AudioClip::chunk() const {
  wait();
  return chunk_;
}

AudioClip::~AudioClip() {
  wait();
  if (!chunk_) return;
  std::lock_guard lock(audio::deviceMutex());
  // Halts any channel still playing it first.
  Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

void AudioClip::decode(std::span<const uint8_t> bytes, std::string& error) {
  if (Status s = audio::ensureDecoder(); !s) {
    error = name_ + ": cannot decode: " + s.error().message;
    return;
  }
  std::lock_guard lock(audio::deviceMutex());
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = name_ + ": " + SDL_GetError();
    return;
  }
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) {
    error = name_ + ": not a sound that can be decoded (" + Mix_GetError() + ")";
    return;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  chunk_ = chunk;
  length_ = frameBytes > 0 && rate > 0 ? static_cast<float>(double(chunk->alen) / frameBytes / rate) : 0.f;
}

namespace {

Status checkBytes(std::span<const uint8_t> bytes, const std::string& name) {
  if (bytes.empty()) return Error{name + ": empty file, not a sound"};
  if (bytes.size() > INT_MAX) return Error{name + ": too large for a sound clip"};
  return {};
}

bool looksLikeSound(std::span<const uint8_t> b) {
  auto at = [&](size_t i, const char* tag) { return b.size() >= i + 4 && std::memcmp(b.data() + i, tag, 4) == 0; };
  return at(0, "OggS") || (at(0, "RIFF") && at(8, "WAVE"));
}

}  // namespace

Result<AudioClipPtr> decodeAudioClip(std::span<const uint8_t> bytes, const std::string& name) {
  if (Status s = checkBytes(bytes, name); !s) return s.error();
  auto clip = AudioClipPtr(new AudioClip());
  clip->name_ = name;
  std::string error;
  clip->decode(bytes, error);
  if (!error.empty()) return Error{error};
  return clip;
}

Result<AudioClipPtr> decodeAudioClipLater(std::vector<uint8_t> bytes, const std::string& name) {
  if (Status s = checkBytes(bytes, name); !s) return s.error();
  if (!looksLikeSound(bytes)) return Error{name + ": not a sound that can be decoded (neither OGG nor WAV)"};
  auto clip = AudioClipPtr(new AudioClip());
  clip->name_ = name;
  // Not the engine's workers: scene and asset loads must not queue behind the music. The clip
  // waits for the decode before it goes, so the thread's pointer stays good.
  AudioClip* decoding = clip.get();
  auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  try {
    clip->decoding_ = std::async(std::launch::async, [decoding, data] {
                        std::string error;
                        decoding->decode(*data, error);
                        if (!error.empty()) log::error(error, "; the clip plays as silence");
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
