// Content groups: manifest, size query, resumable verified download, cache record, mounting.
//
// Cache layout under CACHE/GROUP/:
//   files/NAME            verified files only (renamed into place after the check)
//   partial/HASH.part     a download in progress, named by its expected hash so a part of an
//                         older version is never continued with newer bytes
//   verified.json         {"complete": bool, "files": [{"name", "size", "sha256", "kind"}]}
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/sha256.h"
#include "engine/core/engine.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/platform/paths.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Upper-case digits are refused because the value is later compared as text with sha256File's
// lower-case output. It also becomes the name of the .part file.
bool isHash(const std::string& h) {
  if (h.size() != 64) return false;
  for (char c : h)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

struct RecordFile {
  uint64_t size = 0;
  std::string sha256;
  AssetKind kind = AssetKind::Binary;
};
// `complete` turns true only once the whole manifest is verified. Records written during a
// download leave it false, and mountCached refuses those.
struct Record {
  bool complete = false;
  std::map<std::string, RecordFile> files;
};

// A file that can't be opened, or text that isn't an object with a "files" array, gives an empty
// record, which callers treat as nothing cached.
Record readRecord(const fs::path& file) {
  Record r;
  std::ifstream in(file);
  if (!in) return r;
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.value("files", nlohmann::json()).is_array()) return r;
  r.complete = doc.value("complete", false);
  for (const auto& f : doc["files"]) {
    if (!f.is_object()) continue;
    std::string name = f.value("name", "");
    auto kind = assetKindFromName(f.value("kind", ""));
    // Names are joined to cache paths, so an unsafe one is dropped, as is an entry of unknown
    // kind. Such a file then counts as not cached.
    if (!isSafeFileName(name) || !kind) continue;
    r.files[name] = {f.value("size", uint64_t{0}), f.value("sha256", ""), *kind};
  }
  return r;
}

// Writes a sibling .tmp file and renames it over the record, so a failed or interrupted write
// leaves the previous record readable.
Status writeRecord(const fs::path& file, const Record& r) {
  nlohmann::json files = nlohmann::json::array();
  for (const auto& [name, f] : r.files) {
    files.push_back({{"name", name}, {"size", f.size}, {"sha256", f.sha256}, {"kind", assetKindName(f.kind)}});
  }
  nlohmann::json doc{{"complete", r.complete}, {"files", files}};
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << doc.dump(1);
    // Flushing before the rename brings out a write error, such as a full disk, while the old
    // record is still in place.
    if (!out.flush()) return Error{"cannot write " + tmp.string()};
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) return Error{"cannot write " + file.string() + ": " + ec.message()};
  return {};
}

// A missing file counts as 0 bytes, so an absent part simply means a download from offset 0.
uint64_t sizeOr0(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

}  // namespace

// One bad entry rejects the whole manifest; a partial list is never returned.
Result<std::vector<GroupFile>> parseGroupManifest(std::string_view text, const std::string& group) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return Error{"manifest of " + group + " is not a JSON object"};
  // A missing "group" becomes null, which differs from the string and so gives the same error.
  if (doc.value("group", nlohmann::json()) != group) {
    return Error{"manifest names another group than " + group};
  }
  auto files = doc.value("files", nlohmann::json());
  if (!files.is_array()) return Error{"manifest of " + group + " has no file list"};
  std::vector<GroupFile> out;
  for (const auto& f : files) {
    // The null defaults make an absent field fail its type check, so the lookups below can rely on
    // the keys. Negative and fractional sizes are refused too.
    if (!f.is_object() || !f.value("name", nlohmann::json()).is_string() ||
        !f.value("size", nlohmann::json()).is_number_unsigned() ||
        !f.value("sha256", nlohmann::json()).is_string()) {
      return Error{"manifest of " + group + ": a file lacks name, size or sha256"};
    }
    GroupFile g{f["name"].get<std::string>(), f["size"].get<uint64_t>(), f["sha256"].get<std::string>()};
    // The name goes into both the cache path and the request URL.
    if (!isSafeFileName(g.name)) return Error{"manifest of " + group + ": unsafe file name \"" + g.name + "\""};
    if (!isHash(g.sha256)) return Error{"manifest of " + group + ": bad hash for " + g.name};
    // The record and the files folder are keyed by name, so two entries with one name would
    // overwrite each other.
    for (const auto& o : out)
      if (o.name == g.name) return Error{"manifest of " + group + ": " + g.name + " listed twice"};
    out.push_back(std::move(g));
  }
  return out;
}

struct ContentGroups::Download {
  GroupHandle op;
  std::vector<GroupFile> files;  // the manifest
  std::vector<size_t> todo;      // indexes of files still to fetch
  size_t next = 0;
  Record record;
  // Counts whole file sizes, including bytes already in a part, so a resumed download starts above
  // zero progress.
  uint64_t total = 0;          // bytes of the files to fetch
  uint64_t finished = 0;       // bytes of the files fetched and verified
  uint64_t currentStart = 0;   // bytes of the current file already on disk when it started
  HttpHandle current;
};

ContentGroups::ContentGroups(Engine& engine, Assets& assets, HttpClient& http, std::string baseUrl,
                             fs::path cacheRoot)
    : engine_(engine),
      assets_(assets),
      http_(http),
      baseUrl_(std::move(baseUrl)),
      cacheRoot_(cacheRoot.empty() ? platform::cacheDir() / "content" : std::move(cacheRoot)),
      alive_(std::make_shared<bool>(true)) {
  // The request URLs append "content/..." directly to the base.
  if (baseUrl_.empty() || baseUrl_.back() != '/') baseUrl_ += '/';
  // Refreshes progress from the request in flight. With total 1000, finished 400, a part of 100
  // and 50 received, it is 0.55; if the server restarted the file, the 100 is left out and it is
  // 0.45.
  hook_ = engine_.addHook(Stage::Completions, [this](Engine&) {
    for (auto& d : active_) {
      if (!d->current) continue;
      uint64_t start = d->current->restarted ? 0 : d->currentStart;
      double done = static_cast<double>(d->finished + start + d->current->received);
      d->op->progress = d->total ? static_cast<float>(std::min(1.0, done / static_cast<double>(d->total))) : 1.0f;
    }
  });
}

// Callbacks that arrive later hold a weak pointer to alive_. Its lock() fails once this object is
// gone, so they return before using `this`.
ContentGroups::~ContentGroups() {
  *alive_ = false;
  engine_.removeHook(hook_);
  for (auto& d : active_)
    if (d->current) http_.cancel(d->current);
}

// The reply callback doesn't capture `this` and may run after the object is gone, so the callers'
// own callbacks check alive_ first. The manifest is capped at 1 MiB.
void ContentGroups::fetchManifest(const std::string& group,
                                  std::function<void(Result<std::vector<GroupFile>>)> done) {
  HttpRequest req;
  req.url = baseUrl_ + "content/" + group + "/manifest.json";
  req.maxBodyBytes = size_t{1} << 20;
  auto reply = http_.send(std::move(req));
  reply->onDone = [group, done](HttpReply& r) {
    if (!r.ok()) return done(Error{"manifest of " + group + ": " + r.error});
    done(parseGroupManifest(r.text(), group));
  };
}

// Only reads the cache and the manifest: nothing is written, and the query isn't entered in
// active_.
GroupHandle ContentGroups::downloadSize(const std::string& group) {
  auto op = std::make_shared<GroupOperation>();
  op->group = group;
  // An empty string means success. The result fields are set before onDone runs, so the callback
  // sees the final state.
  auto finishWith = [op](std::string error) {
    if (!error.empty()) log::warn("content: ", error);
    op->failed = !error.empty();
    op->error = std::move(error);
    op->done = true;
    if (op->onDone) op->onDone(*op);
  };
  if (!isSafeFileName(group)) {
    // Reported through the main-thread queue, so the caller has the handle and can set onDone
    // first.
    engine_.work().postToMain([finishWith, group] { finishWith("bad group name \"" + group + "\""); });
    return op;
  }
  fs::path dir = cacheRoot_ / group;
  std::weak_ptr<bool> alive = alive_;
  fetchManifest(group, [op, dir, finishWith, alive](Result<std::vector<GroupFile>> files) {
    if (!alive.lock()) return;
    if (!files) return finishWith(files.error().message);
    Record record = readRecord(dir / "verified.json");
    uint64_t left = 0;
    for (const auto& f : *files) {
      auto it = record.files.find(f.name);
      // The recorded hash stands in for rehashing the file; the size comparison catches a
      // truncated one.
      if (it != record.files.end() && it->second.sha256 == f.sha256 &&
          sizeOr0(dir / "files" / f.name) == f.size) {
        continue;
      }
      uint64_t part = sizeOr0(dir / "partial" / (f.sha256 + ".part"));
      // A 300-byte part of a 1000-byte file leaves 700. The min keeps the unsigned difference from
      // wrapping when a part is too long.
      left += f.size - std::min(part, f.size);
    }
    op->bytesToDownload = left;
    finishWith({});
  });
  return op;
}

// Fetches the manifest, sorts its files into verified and still to fetch, then lets nextFile and
// verifyFile alternate until finish ends the operation.
GroupHandle ContentGroups::download(const std::string& group) {
  // One download per group at a time: a second request joins the running one.
  for (const auto& running : active_)
    if (running->op->group == group) return running->op;
  auto d = std::make_shared<Download>();
  d->op = std::make_shared<GroupOperation>();
  d->op->group = group;
  // Entered before any early exit, so a second call can join it and finish has an entry to erase.
  active_.push_back(d);
  if (!isSafeFileName(group)) {
    engine_.work().postToMain([this, d, group, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) finish(d, "bad group name \"" + group + "\"");
    });
    return d->op;
  }
  fs::path dir = cacheRoot_ / group;
  std::error_code ec;
  fs::create_directories(dir / "files", ec);
  fs::create_directories(dir / "partial", ec);
  if (ec) {
    engine_.work().postToMain([this, d, dir, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) finish(d, "cannot create " + dir.string());
    });
    return d->op;
  }
  std::weak_ptr<bool> alive = alive_;
  fetchManifest(group, [this, d, dir, alive](Result<std::vector<GroupFile>> files) {
    if (!alive.lock()) return;
    if (!files) return finish(d, files.error().message);
    d->files = std::move(files.value());
    Record old = readRecord(dir / "verified.json");
    // The new record keeps only the files of this manifest that are verified already.
    for (size_t i = 0; i < d->files.size(); ++i) {
      const GroupFile& f = d->files[i];
      auto it = old.files.find(f.name);
      if (it != old.files.end() && it->second.sha256 == f.sha256 && sizeOr0(dir / "files" / f.name) == f.size) {
        d->record.files[f.name] = it->second;
        continue;
      }
      d->todo.push_back(i);
      d->total += f.size;
    }
    // Stored with `complete` false before the first fetch, so an interrupted update isn't taken by
    // mountCached for a full copy.
    if (Status s = writeRecord(dir / "verified.json", d->record); !s) return finish(d, s.error().message);
    nextFile(d);
  });
  return d->op;
}

void ContentGroups::nextFile(const std::shared_ptr<Download>& d) {
  const std::string& group = d->op->group;
  fs::path dir = cacheRoot_ / group;
  if (d->next == d->todo.size()) {
    d->record.complete = true;
    // The record must be on disk before mounting, since entriesFor reads it back from there.
    if (Status s = writeRecord(dir / "verified.json", d->record); !s) return finish(d, s.error().message);
    // Files of older versions that this manifest no longer lists.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir / "files", ec)) {
      if (!d->record.files.count(entry.path().filename().string())) fs::remove(entry.path(), ec);
    }
    assets_.mountGroup(group, entriesFor(group, d->files));
    return finish(d, {});
  }
  const GroupFile& f = d->files[d->todo[d->next]];
  fs::path part = dir / "partial" / (f.sha256 + ".part");
  uint64_t have = sizeOr0(part);
  std::error_code ec;
  // A part longer than the expected file can't be a prefix of it, so it is dropped.
  if (have > f.size) {
    fs::remove(part, ec);
    have = 0;
  }
  d->currentStart = have;
  // The part is already full length, so only the check remains. An empty file still goes through a
  // request, because verifyFile needs a part on disk to open.
  if (have == f.size && f.size > 0) return verifyFile(d);

  HttpRequest req;
  req.url = baseUrl_ + "content/" + group + "/" + f.name;
  req.downloadTo = part;
  req.resumeFrom = have;
  req.maxBodyBytes = f.size;  // a server sending more than the manifest says is cut off early
  d->current = http_.send(std::move(req));
  std::weak_ptr<bool> alive = alive_;
  d->current->onDone = [this, d, alive, part, name = f.name](HttpReply& r) {
    if (!alive.lock()) return;
    if (!r.ok()) {
      // A refused range means the part is unusable; anything else keeps it for a resume.
      std::error_code ec;
      if (r.status == 416) fs::remove(part, ec);
      return finish(d, "download of " + name + " failed: " + r.error);
    }
    verifyFile(d);
  };
}

// Hashes, classifies and moves the part on a worker, then updates the record and continues on the
// main thread. The job uses only captured copies and `out`, never the shared Download.
void ContentGroups::verifyFile(const std::shared_ptr<Download>& d) {
  const GroupFile f = d->files[d->todo[d->next]];
  fs::path dir = cacheRoot_ / d->op->group;
  fs::path part = dir / "partial" / (f.sha256 + ".part");
  fs::path target = dir / "files" / f.name;
  struct Outcome {
    std::string error;
    AssetKind kind = AssetKind::Binary;
  };
  auto out = std::make_shared<Outcome>();
  auto job = [out, f, part, target] {
    uint64_t size = 0;
    auto hash = sha256File(part, &size);
    std::error_code ec;
    if (!hash) {
      out->error = hash.error().message;
    } else if (size != f.size || *hash != f.sha256) {
      out->error = f.name + " failed its check (" + std::to_string(size) + " of " +
                   std::to_string(f.size) + " bytes, hash " + (*hash == f.sha256 ? "ok" : "wrong") + ")";
    }
    if (!out->error.empty()) {
      fs::remove(part, ec);  // the next attempt starts this file over
      return;
    }
    std::vector<uint8_t> bytes;
    // Only JSON needs its content read to find the kind; for other files the bytes stay empty and
    // the name decides.
    if (f.name.ends_with(".json")) {
      std::ifstream in(part, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto kind = assetKindForContent(f.name, bytes);
    out->kind = kind.value_or(AssetKind::Binary);
    // The move comes last, after the check has passed, and replaces an older version of the same
    // name.
    fs::rename(part, target, ec);
    if (ec) out->error = "cannot move " + f.name + " into the cache: " + ec.message();
  };
  std::weak_ptr<bool> alive = alive_;
  auto completion = [this, d, out, f, alive] {
    if (!alive.lock()) return;
    // Cleared before `finished` grows, so the progress hook can't count this file twice.
    d->current.reset();
    if (!out->error.empty()) return finish(d, out->error);
    d->record.files[f.name] = {f.size, f.sha256, out->kind};
    // Saved after each file, so a later attempt skips those already verified.
    if (Status s = writeRecord(cacheRoot_ / d->op->group / "verified.json", d->record); !s) {
      return finish(d, s.error().message);
    }
    d->finished += f.size;
    ++d->next;
    nextFile(d);
  };
  engine_.work().post(std::move(job), std::move(completion));
}

// Leaves active_ before onDone runs, so a callback that downloads the same group again starts a
// new operation instead of joining this one. Success sets progress to 1 even when nothing had to
// be fetched.
void ContentGroups::finish(const std::shared_ptr<Download>& d, std::string error) {
  std::erase(active_, d);
  d->current.reset();
  GroupOperation& op = *d->op;
  if (!error.empty()) log::warn("content: ", op.group, ": ", error);
  else op.progress = 1;
  op.failed = !error.empty();
  op.error = std::move(error);
  op.done = true;
  if (op.onDone) op.onDone(op);
}

// Takes kinds from the stored record and skips files it lacks. The key is the stem: "Answer1.json"
// gives "Answer1".
std::vector<AssetEntry> ContentGroups::entriesFor(const std::string& group,
                                                  const std::vector<GroupFile>& files) const {
  Record record = readRecord(cacheRoot_ / group / "verified.json");
  std::vector<AssetEntry> out;
  for (const auto& f : files) {
    auto it = record.files.find(f.name);
    if (it == record.files.end()) continue;
    fs::path file = fs::absolute(cacheRoot_ / group / "files" / f.name);
    out.push_back({fs::path(f.name).stem().string(), it->second.kind, file, f.sha256, group});
  }
  return out;
}

// One file of the wrong size refuses the whole group before anything is mounted. Only sizes are
// compared here; the recorded hashes travel on in the entries.
bool ContentGroups::mountCached(const std::string& group) {
  if (!isSafeFileName(group)) return false;
  fs::path dir = cacheRoot_ / group;
  Record record = readRecord(dir / "verified.json");
  if (!record.complete) return false;
  std::vector<GroupFile> files;
  for (const auto& [name, f] : record.files) {
    if (sizeOr0(dir / "files" / name) != f.size) return false;
    files.push_back({name, f.size, f.sha256});
  }
  assets_.mountGroup(group, entriesFor(group, files));
  return true;
}

}  // namespace engine
