/*
 * Converts the save records to JSON and back. Writing builds the objects directly, with flag bytes
 * turned into lists of the bits that are set. Reading starts from a default record and passes it
 * field by field through a Reader, which overwrites what it finds, leaves absent fields alone and
 * remembers the first error. Reading goes on after such an error, so the from-JSON functions test
 * read.error at the end, before handing the record out. The cloud payload reuses the main record's
 * two functions for its nested "save" object.
 */
#include "src/state/state_json.h"

#include <cstring>
#include <limits>

#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/state/tev_language.h"
#include "src/state/tev_main.h"

namespace state {
using nlohmann::json;

namespace {

json gridToJson(const KigaeGrid& grid) {
  json out = json::array();
  for (const auto& row : grid) out.push_back(json(row));
  return out;
}

// Walks the bits in number order, so the list is sorted by flag number; 20 bytes give bits 0 to
// 159. A bit without a name keeps its number, so reading the list back does not lose it.
json progressFlagsToJson(std::span<const uint8_t> flags) {
  json out = json::array();
  for (int bit = 0; bit < static_cast<int>(flags.size() * 8); ++bit) {
    if (!TevMain::GetBitArray(flags, bit)) continue;
    std::string_view name = FlagIdName(bit);
    if (name.empty())
      out.push_back(bit);
    else
      out.push_back(std::string(name));
  }
  return out;
}

// Bit b of byte i is number i * 8 + b, lowest bit first: byte 2 holding 0x05 gives 16 and 18.
json setBitsToJson(std::span<const uint8_t> flags) {
  json out = json::array();
  for (size_t i = 0; i < flags.size(); ++i) {
    // Eight bytes at a time over the runs of clear flags that fill most of a save's million.
    uint64_t word = 0;
    while (i + 8 <= flags.size() && (std::memcpy(&word, flags.data() + i, 8), word == 0)) i += 8;
    // The skip above can move i to the very end, so the bound is tested again before flags[i] is
    // read.
    if (i >= flags.size() || flags[i] == 0) continue;
    for (int b = 0; b < 8; ++b)
      if ((flags[i] >> b) & 1) out.push_back(static_cast<int>(i * 8) + b);
  }
  return out;
}

// Reading JSON back: each helper answers an error text, empty when the field was fine.
struct Reader {
  const json& in;
  std::string error;

  // Null means there is nothing to read, and the caller's value stays. A key present with JSON
  // null is still returned, so it fails the type checks.
  const json* field(const char* name) {
    if (!in.is_object()) {
      if (error.empty()) error = "the record is not a JSON object";
      return nullptr;
    }
    auto it = in.find(name);
    return it == in.end() ? nullptr : &*it;
  }
  // Later errors are dropped, so the message names the field that failed first in reading order.
  void fail(const char* name, const char* what) {
    if (error.empty()) error = std::string("field \"") + name + "\": " + what;
  }

  void int32(const char* name, int32_t& out) {
    const json* v = field(name);
    if (v == nullptr) return;
    if (!v->is_number_integer()) return fail(name, "not an integer");
    // Clamps large unsigned values before the conversion: 18446744073709551615 would otherwise
    // turn into -1 and pass the range test below.
    int64_t x = v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX ? INT64_MAX
                                                                           : v->get<int64_t>();
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
      return fail(name, "outside the 32-bit range");
    out = static_cast<int32_t>(x);
  }
  void boolean(const char* name, bool& out) {
    const json* v = field(name);
    if (v == nullptr) return;
    if (!v->is_boolean()) return fail(name, "not true or false");
    out = v->get<bool>();
  }
  void text(const char* name, std::string& out) {
    const json* v = field(name);
    if (v == nullptr) return;
    if (!v->is_string()) return fail(name, "not a text");
    out = v->get<std::string>();
  }
  // Entries are stored as they pass, so a failure halfway leaves the grid partly changed; the
  // caller has to drop the record on error.
  void grid(const char* name, KigaeGrid& out) {
    const json* v = field(name);
    if (v == nullptr) return;
    if (!v->is_array() || v->size() != 2) return fail(name, "not two rows of five integers");
    for (size_t c = 0; c < 2; ++c) {
      const json& row = (*v)[c];
      if (!row.is_array() || row.size() != 5) return fail(name, "not two rows of five integers");
      for (size_t k = 0; k < 5; ++k) {
        const json& e = row[k];
        if (!e.is_number_integer() || e.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            e.get<int64_t>() > std::numeric_limits<int32_t>::max())
          return fail(name, "entries must be 32-bit integers");
        out[c][k] = static_cast<int32_t>(e.get<int64_t>());
      }
    }
  }
  // A list of bit numbers below `limit`; names are allowed when `named` (progress flags).
  void bits(const char* name, std::span<uint8_t> out, bool named) {
    const json* v = field(name);
    if (v == nullptr) return;
    if (!v->is_array()) return fail(name, "not a list");
    // The list replaces the old flags rather than adding to them: an empty list clears every bit,
    // while a missing field leaves them as they were.
    std::fill(out.begin(), out.end(), 0);
    const int64_t limit = static_cast<int64_t>(out.size()) * 8;
    for (const json& e : *v) {
      // Stays -1 for an entry of another type, or a name where names are not allowed, so the range
      // test below rejects it.
      int64_t bit = -1;
      if (named && e.is_string()) {
        auto id = FlagIdFromName(e.get<std::string>());
        if (!id) return fail(name, "unknown flag name");
        bit = *id;
      } else if (e.is_number_integer()) {
        bit = e.get<int64_t>();
      }
      if (bit < 0 || bit >= limit) return fail(name, "entry is no flag number of this record");
      TevMain::SetBitArray(out, static_cast<int>(bit));
    }
  }
};

}  // namespace

json SaveDataToJson(const SaveData& r) {
  return json{
      {"version", r.version},   {"bgNo", r.bgNo},
      {"flag", progressFlagsToJson(r.flag)},
      {"bgm", r.bgm},           {"se", r.se},
      {"langChange", r.langChange},
      {"scriptSkip", r.scriptSkip},
      {"fps", r.fps},           {"kigae", gridToJson(r.kigae)},
  };
}

json KigaeSaveDataToJson(const KigaeSaveData& r, bool showSecret) {
  json out{{"version", r.version}};
  // An empty text has nothing to hide and is written as it is, so such a record can be read back
  // without showSecret.
  if (showSecret || r.IDPass.empty()) {
    out["IDPass"] = r.IDPass;
  } else {
    out["IDPass"] = kIDPassMask;
    out["IDPassMasked"] = true;
  }
  out["kigae"] = gridToJson(r.kigae);
  out["flag"] = setBitsToJson(r.flag);
  return out;
}

json ServerSaveToJson(const ServerSave& p) {
  return json{
      {"payloadVersion", p.payloadVersion},
      {"save", SaveDataToJson(p.save)},
      {"kigae", gridToJson(p.kigae.kigae)},
      {"flag", setBitsToJson(p.kigae.flag)},
  };
}

engine::Result<SaveData> SaveDataFromJson(const json& in) {
  SaveData r;
  Reader read{in, {}};
  read.int32("version", r.version);
  read.int32("bgNo", r.bgNo);
  read.bits("flag", r.flag, true);
  read.boolean("bgm", r.bgm);
  read.boolean("se", r.se);
  read.int32("langChange", r.langChange);
  read.boolean("scriptSkip", r.scriptSkip);
  read.int32("fps", r.fps);
  read.grid("kigae", r.kigae);
  if (!read.error.empty()) return engine::Error{read.error};
  return r;
}

engine::Result<KigaeSaveData> KigaeSaveDataFromJson(const json& in) {
  KigaeSaveData r;
  Reader read{in, {}};
  bool masked = false;
  read.boolean("IDPassMasked", masked);
  // Stops before IDPass is read; otherwise the mask would be taken for the account text.
  if (masked) return engine::Error{"the account text is masked; dump with --show-secret"};
  read.int32("version", r.version);
  read.text("IDPass", r.IDPass);
  read.grid("kigae", r.kigae);
  read.bits("flag", r.flag, false);
  if (!read.error.empty()) return engine::Error{read.error};
  return r;
}

engine::Result<ServerSave> ServerSaveFromJson(const json& in) {
  ServerSave p;
  Reader read{in, {}};
  read.int32("payloadVersion", p.payloadVersion);
  if (const json* save = read.field("save")) {
    auto decoded = SaveDataFromJson(*save);
    // The prefix tells the nested record's errors from the payload's own, as in: save: field
    // "bgNo": not an integer.
    if (!decoded) return engine::Error{"save: " + decoded.error().message};
    p.save = std::move(decoded.value());
  }
  read.grid("kigae", p.kigae.kigae);
  read.bits("flag", p.kigae.flag, false);
  if (!read.error.empty()) return engine::Error{read.error};
  return p;
}

json GlobalStateToJson() {
  TEV_LANGUAGE lang = TevLanguage::GetLang();
  return json{
      {"save", SaveDataToJson(GlobalData::g_saveData)},
      {"kigaeSave", KigaeSaveDataToJson(GlobalData::g_kigaeSaveData, false)},
      {"language", static_cast<int>(lang)},
      {"languageName", TevLanguage::GetLanguageName()},
  };
}

}  // namespace state
