// Save records against memcpy of the same bytes; a crash-safe file job write against a plain
// unflushed write; the string lookup's linear scan against a hash map.
//   bench_state [--benchmark_filter=...]   (files go to $WARDROBE_BENCH_DIR, else /var/tmp)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/platform/paths.h"
#include "src/state/global_data.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/server_save.h"
#include "src/state/tev_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

SaveData sampleSave() {
  SaveData r;
  r.bgNo = 30;
  r.flag.fill(0x5A);
  r.kigae[1][2] = 7;
  return r;
}

KigaeSaveData sampleKigae() {
  KigaeSaveData r;
  r.IDPass = std::string(48, '7');
  for (size_t i = 0; i < r.flag.size(); ++i) r.flag[i] = static_cast<uint8_t>(i * 31);
  return r;
}

void memcpyOf(benchmark::State& state, size_t size) {
  Bytes from(size, 0x5A), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_Memcpy_Save77(benchmark::State& s) { memcpyOf(s, SaveData::SaveDataByteSize()); }
void BM_Memcpy_Kigae125108(benchmark::State& s) { memcpyOf(s, KigaeSaveData::SaveDataByteSize()); }
void BM_Memcpy_Cloud125121(benchmark::State& s) { memcpyOf(s, ServerSave::kByteSize); }

// The same copy into a fresh buffer, as the encoders hand out a new one each time.
void BM_Memcpy_Save77_NewBuffer(benchmark::State& state) {
  Bytes from(SaveData::SaveDataByteSize(), 0x5A);
  for (auto _ : state) {
    Bytes to(from.size());
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// The codec alone, into a buffer the caller owns.
void BM_Save_EncodeInto(benchmark::State& state) {
  SaveData r = sampleSave();
  Bytes to(SaveData::SaveDataByteSize());
  for (auto _ : state) {
    SaveData::SetDataToByte(r, to, 0);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_Save_Encode(benchmark::State& state) {
  SaveData r = sampleSave();
  for (auto _ : state) benchmark::DoNotOptimize(SaveData::SaveDataToByte(r));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SaveData::SaveDataByteSize()));
}

void BM_Save_Decode(benchmark::State& state) {
  Bytes b = SaveData::SaveDataToByte(sampleSave());
  for (auto _ : state) benchmark::DoNotOptimize(SaveData::SaveDataFromByte(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void BM_Kigae_Encode(benchmark::State& state) {
  KigaeSaveData r = sampleKigae();
  for (auto _ : state) benchmark::DoNotOptimize(KigaeSaveData::SaveDataToByte(r));
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * KigaeSaveData::SaveDataByteSize()));
}

void BM_Kigae_Decode(benchmark::State& state) {
  Bytes b = KigaeSaveData::SaveDataToByte(sampleKigae());
  for (auto _ : state) benchmark::DoNotOptimize(KigaeSaveData::SaveDataFromByte(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void BM_Cloud_Encode(benchmark::State& state) {
  SaveData s = sampleSave();
  KigaeSaveData k = sampleKigae();
  for (auto _ : state) benchmark::DoNotOptimize(ServerSave::Encode(s, k));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ServerSave::kByteSize));
}

// Taking a payload into the global records, as the account component does.
void BM_Cloud_Decode(benchmark::State& state) {
  Bytes b = ServerSave::Encode(sampleSave(), sampleKigae());
  for (auto _ : state) benchmark::DoNotOptimize(GlobalData::SetServerSaveBin(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

fs::path benchDir() {
  const char* env = std::getenv("WARDROBE_BENCH_DIR");
  fs::path dir = fs::path(env != nullptr ? env : "/var/tmp") /
                 ("wardrobe-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// One save as the game makes it: a file job, flushed to the disk and renamed over the old file.
void BM_Write_Kigae_FileJob(benchmark::State& state) {
  fs::path dir = benchDir();
  engine::platform::setDataDir(dir);
  Bytes bytes = KigaeSaveData::SaveDataToByte(sampleKigae());
  for (auto _ : state) {
    TevFile job;
    job.SaveFileData("kigaeSave.bin", bytes);
    while (!job.IsEnd()) {
    }
  }
  fs::remove_all(dir);
}

// The baseline: the same bytes written over the file in place, left in the page cache.
void BM_Write_Kigae_PlainUnflushed(benchmark::State& state) {
  fs::path dir = benchDir();
  std::string path = (dir / "kigaeSave.bin").string();
  Bytes bytes = KigaeSaveData::SaveDataToByte(sampleKigae());
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  fs::remove_all(dir);
}

// The string lookup over a table of 2,000 ids: a linear scan keeping the first match, against
// a hash map. Ids are looked up in a fixed spread over the table.
std::vector<std::string> makeIds() {
  std::vector<std::string> ids;
  for (int i = 0; i < 2000; ++i) ids.push_back("ST_GROUP" + std::to_string(i / 100) + "_" +
                                               std::to_string(1000 + i));
  return ids;
}

void BM_GetStringData_LinearScan2000(benchmark::State& state) {
  auto ids = makeIds();
  GlobalData::g_stringData.clear();
  for (const auto& id : ids) GlobalData::g_stringData.push_back({id, -1, "text of " + id});
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GlobalData::GetStringData(ids[i]));
    i = (i + 739) % ids.size();
  }
  GlobalData::g_stringData.clear();
}

void BM_GetStringData_HashMap2000(benchmark::State& state) {
  auto ids = makeIds();
  std::unordered_map<std::string, std::string> map;
  for (const auto& id : ids) map.emplace(id, "text of " + id);
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(ids[i]);
    benchmark::DoNotOptimize(it == map.end() ? std::string() : it->second);
    i = (i + 739) % ids.size();
  }
}

}  // namespace

BENCHMARK(BM_Memcpy_Save77);
BENCHMARK(BM_Memcpy_Save77_NewBuffer);
BENCHMARK(BM_Save_EncodeInto);
BENCHMARK(BM_Save_Encode);
BENCHMARK(BM_Save_Decode);
BENCHMARK(BM_Memcpy_Kigae125108);
BENCHMARK(BM_Kigae_Encode);
BENCHMARK(BM_Kigae_Decode);
BENCHMARK(BM_Memcpy_Cloud125121);
BENCHMARK(BM_Cloud_Encode);
BENCHMARK(BM_Cloud_Decode);
BENCHMARK(BM_Write_Kigae_PlainUnflushed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write_Kigae_FileJob)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetStringData_LinearScan2000);
BENCHMARK(BM_GetStringData_HashMap2000);

BENCHMARK_MAIN();
