// wardrobe-save: prints a save file as JSON and turns such JSON back into the file, with the
// game's own encoders and decoders.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/state/file_io.h"
#include "src/state/global_data_const.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/server_save.h"
#include "src/state/state_json.h"

namespace {

// The byte sizes in this text are typed by hand, while detection takes them from kKinds; a change
// of record size has to be made here as well.
constexpr const char* kUsage = R"(wardrobe-save - show and make the game's save files

Usage:
  wardrobe-save dump [--kind main|kigae|cloud] [--show-secret] FILE
      Decodes FILE and prints the record as JSON. Without --kind the kind follows the file name
      ("save.bin", "kigaeSave.bin") or else its size (77, 125108 or 125121 bytes). The account
      text is masked unless --show-secret is given.
  wardrobe-save encode --kind main|kigae|cloud
      Reads such JSON on standard input and writes the record to standard output.

Exit status: 0 done, 1 the file or the JSON was refused, 2 wrong usage.
)";

enum class Kind { Main, Kigae, Cloud };

struct KindName {
  std::string_view name;
  Kind kind;
  size_t size;
};
// Serves lookup by name and by size. The sizes must differ, since the first row with a matching
// size wins.
constexpr KindName kKinds[] = {
    {"main", Kind::Main, SaveData::SaveDataByteSize()},
    {"kigae", Kind::Kigae, KigaeSaveData::SaveDataByteSize()},
    {"cloud", Kind::Cloud, ServerSave::kByteSize},
};

// The match is exact and case-sensitive; callers turn an empty result into a usage error.
std::optional<Kind> kindFromName(std::string_view name) {
  for (const auto& k : kKinds)
    if (k.name == name) return k.kind;
  return std::nullopt;
}

// The name is tried before the size, so a truncated save.bin still counts as the main kind and
// gets a message about its length instead of an unknown kind. Under another name the size must
// match a row exactly.
std::optional<Kind> kindFromFile(const std::string& path, size_t size) {
  std::string_view file(path);
  if (size_t slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  if (file == GLOBAL_DATA_CONST::SAVE_DATA_FILE_NAME) return Kind::Main;
  if (file == GLOBAL_DATA_CONST::KIGAE_SAVE_DATA_FILE_NAME) return Kind::Kigae;
  for (const auto& k : kKinds)
    if (k.size == size) return k.kind;
  return std::nullopt;
}

// Returns exit status 2, so a caller can report and leave in one return statement. refuse does the
// same with status 1 and without the help text.
int usage(const char* message) {
  std::fprintf(stderr, "wardrobe-save: %s\n\n%s", message, kUsage);
  return 2;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "wardrobe-save: %s\n", message.c_str());
  return 1;
}

// The dump branches use this for a decoder that returns nothing, so that result is always reported
// to the user as a matter of length.
std::string tooShort(const char* what, size_t need, size_t have) {
  return std::string(what) + " rejected: it needs at least " + std::to_string(need) +
         " bytes, the file has " + std::to_string(have);
}

int dump(const std::vector<std::string>& args) {
  std::optional<Kind> kind;
  bool showSecret = false;
  std::optional<std::string> file;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--kind") {
      // The increment steps onto the option's value, so the value is not read again as FILE; it
      // also detects that none follows.
      if (++i == args.size()) return usage("--kind needs main, kigae or cloud");
      kind = kindFromName(args[i]);
      if (!kind) return usage("--kind needs main, kigae or cloud");
    } else if (args[i] == "--show-secret") {
      showSecret = true;
    } else if (!file && (args[i].empty() || args[i][0] != '-' || args[i] == "-")) {
      // An empty argument or a lone "-" is accepted as FILE, but other names with a leading dash
      // are not; such a file can be given as ./-name. A second FILE ends in the error below.
      file = args[i];
    } else {
      return usage(("unexpected argument " + args[i]).c_str());
    }
  }
  if (!file) return usage("dump needs a FILE");
  auto bytes = state::ReadWholeFile(*file);
  if (!bytes) return refuse("cannot read " + *file);
  // Runs after reading because the guess may need the size. An explicit --kind skips it, whatever
  // the file is called.
  if (!kind) kind = kindFromFile(*file, bytes->size());
  if (!kind)
    return refuse("cannot tell the kind of " + *file + " (" + std::to_string(bytes->size()) +
                  " bytes); give --kind");

  nlohmann::json out;
  switch (*kind) {
    case Kind::Main: {
      auto record = SaveData::SaveDataFromByte(*bytes);
      if (!record) return refuse(tooShort("save.bin", SaveData::SaveDataByteSize(), bytes->size()));
      out = state::SaveDataToJson(*record);
      break;
    }
    case Kind::Kigae: {
      auto record = KigaeSaveData::SaveDataFromByte(*bytes);
      if (!record)
        return refuse(
            tooShort("kigaeSave.bin", KigaeSaveData::SaveDataByteSize(), bytes->size()));
      // Only this kind receives showSecret; for the other two the option is accepted but changes
      // nothing.
      out = state::KigaeSaveDataToJson(*record, showSecret);
      break;
    }
    case Kind::Cloud: {
      auto payload = ServerSave::Decode(*bytes);
      if (!payload) return refuse(tooShort("cloud payload", ServerSave::kByteSize, bytes->size()));
      out = state::ServerSaveToJson(*payload);
      break;
    }
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}

// The whole record is built in memory before anything is written, so refused JSON leaves standard
// output empty.
int encode(const std::vector<std::string>& args) {
  std::optional<Kind> kind;
  for (size_t i = 0; i < args.size(); ++i) {
    // A trailing --kind without a value falls through to the "unexpected argument" error. If the
    // option is repeated, the last value wins.
    if (args[i] == "--kind" && i + 1 < args.size()) {
      kind = kindFromName(args[++i]);
      if (!kind) return usage("--kind needs main, kigae or cloud");
    } else {
      return usage(("unexpected argument " + args[i]).c_str());
    }
  }
  if (!kind) return usage("encode needs --kind");
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  // With exceptions off, bad input yields a discarded value, tested next. Comments in the JSON are
  // not accepted.
  nlohmann::json in = nlohmann::json::parse(text, nullptr, false);
  if (in.is_discarded()) return refuse("standard input is not JSON");

  std::vector<uint8_t> bytes;
  switch (*kind) {
    case Kind::Main: {
      auto record = state::SaveDataFromJson(in);
      if (!record) return refuse(record.error().message);
      bytes = SaveData::SaveDataToByte(*record);
      break;
    }
    case Kind::Kigae: {
      auto record = state::KigaeSaveDataFromJson(in);
      if (!record) return refuse(record.error().message);
      bytes = KigaeSaveData::SaveDataToByte(*record);
      break;
    }
    case Kind::Cloud: {
      auto payload = state::ServerSaveFromJson(in);
      if (!payload) return refuse(payload.error().message);
      // The cloud payload combines both records with a version number, and all three come from the
      // JSON.
      bytes = ServerSave::Encode(payload->save, payload->kigae, payload->payloadVersion);
      break;
    }
  }
  // The flush is part of the check: buffered output can fail only at that point, for instance on a
  // full disk.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0)
    return refuse("cannot write standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage("no command");
  std::string command = args.front();
  // Removes the command word so that dump and encode see only their own arguments.
  args.erase(args.begin());
  if (command == "dump") return dump(args);
  if (command == "encode") return encode(args);
  // Requested help goes to standard output with status 0, unlike the same text after an error.
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return usage(("unknown command " + command).c_str());
}
