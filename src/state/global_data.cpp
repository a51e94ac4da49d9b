/*
 * Holds the live save records and the loaded tables as class-wide state, and serves them as bytes,
 * flags, grid cells and text. Init starts both table loads; IsLoad is then polled until it returns
 * true, building the lists that the string, help and outfit lookups search. The string table stays
 * in memory after that, so ChangeLanguage can rebuild the text without loading again.
 */
#include "src/state/global_data.h"

#include <cassert>

#include "engine/core/log.h"
#include "engine/text/text.h"
#include "src/net/protocol/protocol.h"
#include "src/state/language_columns.h"
#include "src/state/server_save.h"
#include "src/state/tev_main.h"

// 125000 bytes hold 1,000,000 bits, the same range as the owned-outfit flags.
std::vector<uint8_t> GlobalData::okiniiriFlag(KigaeSaveData::kFlagBytes, 0);
SaveData GlobalData::g_saveData;
KigaeSaveData GlobalData::g_kigaeSaveData;
std::unique_ptr<TevJsonFile> GlobalData::g_stringDataFile;
std::unique_ptr<TevJsonFile> GlobalData::g_kigaeFile;
std::unique_ptr<TevJsonFile> GlobalData::g_stringDataFileTaihi;
std::vector<StringData> GlobalData::g_helpStringData;
std::vector<StringData> GlobalData::g_stringData;
// An empty optional means the outfit lists are not built yet; five empty lists mean they were
// built without rows. IsLoad relies on the difference.
std::optional<std::array<std::vector<KigaeData>, GlobalData::kKigaeKinds>> GlobalData::g_kigaeData;

namespace {

// Each of these flags counts as one card in GetCardNum, so the length of this list sets the
// highest count it can return.
constexpr FLAG_ID kCardFlags[] = {
    FLAG_ID_BG010_ITEM_UP2,     FLAG_ID_BG010_ITEM_DOWN2,  FLAG_ID_BG011_ITEM,
    FLAG_ID_BG012_ITEM_UP2,     FLAG_ID_BG012_ITEM_CENTER2, FLAG_ID_BG021_ITEM,
    FLAG_ID_BG030_ITEM,         FLAG_ID_BG035_ITEM_LEFT2,  FLAG_ID_BG035_ITEM_RIGHT2,
    FLAG_ID_BG051_ITEM_UP2,     FLAG_ID_BG051_ITEM_DOWN2,
};
static_assert(std::size(kCardFlags) == 11);

constexpr std::string_view kHelpPrefix = "ST_HELP";

// The in-game grid belongs to the main record and the other one to the dress-up record, so
// resetting one record leaves the other's grid alone.
KigaeGrid& grid(bool inGame) {
  return inGame ? GlobalData::g_saveData.kigae : GlobalData::g_kigaeSaveData.kigae;
}

// Stops a debug build on a bad index. With asserts compiled out, the result makes SetKigaeNo drop
// the write and GetKigaeNo return 0.
bool gridIndexOk(int kuma, int kind) {
  bool ok = kuma >= 0 && kuma < 2 && kind >= 0 && kind < 5;
  assert(ok && "outfit grid index outside 0..1 x 0..4");
  return ok;
}

}  // namespace

std::vector<uint8_t> GlobalData::GetSaveBin() {
  return SaveData::SaveDataToByte(g_saveData);
}

std::vector<uint8_t> GlobalData::GetKigaeSaveBin() {
  return KigaeSaveData::SaveDataToByte(g_kigaeSaveData);
}

std::vector<uint8_t> GlobalData::GetServerSaveBin() {
  return ServerSave::Encode(g_saveData, g_kigaeSaveData);
}

bool GlobalData::SetServerSaveBin(std::span<const uint8_t> bytes) {
  if (bytes.size() < ServerSave::kByteSize) return false;
  auto save = SaveData::SaveDataFromByte(bytes, ServerSave::kOffSave);
  if (!save) return false;
  // Assigned only after decoding has succeeded, so a rejected payload leaves the current record in
  // place.
  g_saveData = std::move(*save);
  KigaeSaveData::SaveFlagOnlyDataFromByte(g_kigaeSaveData, bytes, ServerSave::kOffKigae);
  return true;
}

TEV_LANGUAGE GlobalData::GetLangChange() {
  int lang = g_saveData.langChange;
  // NameOf doubles as the range test: a number without a language name reads as no choice, and the
  // stored value is not altered.
  return TevLanguage::NameOf(lang) ? static_cast<TEV_LANGUAGE>(lang) : TEV_LANGUAGE_NON;
}

void GlobalData::SetFlag(FLAG_ID id) {
  TevMain::SetBitArray(std::span<uint8_t>(g_saveData.flag), id);
}

bool GlobalData::IsFlag(FLAG_ID id) {
  return TevMain::GetBitArray(std::span<const uint8_t>(g_saveData.flag), id);
}

int GlobalData::GetCardNum() {
  int count = 0;
  for (FLAG_ID id : kCardFlags) count += IsFlag(id) ? 1 : 0;
  return count;
}

std::string GlobalData::GetNowCode() {
  return protocol::makeProgressCode({IsFlag(FLAG_ID_CLEAR), IsFlag(FLAG_ID_SCRIPT_SP_003)});
}

void GlobalData::SetKigaeFlag(int no) {
  TevMain::SetBitArray(std::span<uint8_t>(g_kigaeSaveData.flag), no);
}

bool GlobalData::IsKigaeFlag(int no) {
  return TevMain::GetBitArray(std::span<const uint8_t>(g_kigaeSaveData.flag), no);
}

void GlobalData::ResetOkiniiriFlag() {
  okiniiriFlag.assign(KigaeSaveData::kFlagBytes, 0);
}

void GlobalData::SetOkiniiriFlag(int no) {
  TevMain::SetBitArray(std::span<uint8_t>(okiniiriFlag), no);
}

void GlobalData::UnsetOkiniiriFlag(int no) {
  TevMain::UnsetBitArray(std::span<uint8_t>(okiniiriFlag), no);
}

bool GlobalData::IsOkiniiriFlag(int no) {
  return TevMain::GetBitArray(std::span<const uint8_t>(okiniiriFlag), no);
}

void GlobalData::SetKigaeNo(int kuma, int kind, int no, bool inGame) {
  if (!gridIndexOk(kuma, kind)) return;
  grid(inGame)[static_cast<size_t>(kuma)][static_cast<size_t>(kind)] = no;
}

int GlobalData::GetKigaeNo(int kuma, int kind, bool inGame) {
  if (!gridIndexOk(kuma, kind)) return 0;
  return grid(inGame)[static_cast<size_t>(kuma)][static_cast<size_t>(kind)];
}

const std::vector<KigaeData>& GlobalData::GetKigaeData(int kind) {
  // The result is a reference, so the empty answer needs an object that outlives the call.
  static const std::vector<KigaeData> kNone;
  if (!g_kigaeData || kind < 0 || kind >= kKigaeKinds) return kNone;
  return (*g_kigaeData)[static_cast<size_t>(kind)];
}

void GlobalData::Init() {
  g_stringDataFile = std::make_unique<TevJsonFile>("string");
  g_kigaeFile = std::make_unique<TevJsonFile>("kigae");
}

std::optional<int> GlobalData::HelpNumber(std::string_view id) {
  // The length test comes first, so the loop sees exactly three characters. "ST_HELP012" passes
  // with 10 characters and builds up 0, 1, 12; "ST_HELP12" fails here.
  if (id.size() != kHelpPrefix.size() + 3 || !id.starts_with(kHelpPrefix)) return std::nullopt;
  int number = 0;
  for (char c : id.substr(kHelpPrefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

void GlobalData::BuildStringLists(const TevJsonFile& table) {
  // Both lists are emptied before anything can return, so a rebuild never mixes two languages, and
  // a table without ids or values leaves them empty.
  g_stringData.clear();
  g_helpStringData.clear();
  auto ids = table.GetIdArray();
  std::string name = TevLanguage::GetLanguageName();
  auto values = table.GetLanguageArray(name);
  // Labels are typeset in the language shown: the table's column, or English in its place.
  int shown = table.GetDataArray(name) ? TevLanguage::GetLang() : TEV_LANGUAGE_EN;
  // A language number without a name would index outside the column table, so English stands in
  // for it. This runs before the early return below, so the typesetting language is set even when
  // there are no strings.
  engine::text::setDefaultLanguage(
      std::string(kLanguageColumns[static_cast<size_t>(TevLanguage::NameOf(shown) ? shown : TEV_LANGUAGE_EN)].code));
  if (!ids || !values) return;
  // ids and values run in parallel: entry r of both comes from the same string, so values must be
  // at least as long as ids.
  for (size_t r = 0; r < ids->size(); ++r) {
    const std::string& id = (*ids)[r];
    // Only "ST_HELP" with exactly three digits is a help string; any other id that starts the
    // same way stays an ordinary string, so a malformed id cannot stop the boot.
    if (auto number = HelpNumber(id))
      g_helpStringData.push_back({id, *number, (*values)[r]});
    else
      g_stringData.push_back({id, -1, (*values)[r]});
  }
}

void GlobalData::BuildKigaeLists(const TevJsonFile& table) {
  // Filled in before the data check, so a table that failed to load still counts as built and
  // IsLoad does not wait for it again.
  g_kigaeData.emplace();
  if (!table.m_data) return;
  const TevJsonTable& rows = *table.m_data;
  // A cell missing from a short row reads as 0. A row without a kind cell therefore gets kind 0
  // and is skipped below.
  auto cell = [](const std::vector<std::string>& row, size_t c) {
    return c < row.size() ? TevMain::TevStringInt(std::string_view(row[c])) : 0;
  };
  // Row 0 is not read as an outfit.
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    int kind = cell(row, 1);
    // The table numbers kinds from 1 and the lists from 0. A row 12, 3, 7, 40, 2, 150 goes into
    // list 2 as id 12, no 7, flag 40, cardNum 2, coinNum 150.
    if (kind < 1 || kind > kKigaeKinds) {
      engine::log::info("kigaeData Kind NG:", kind);
      continue;
    }
    (*g_kigaeData)[static_cast<size_t>(kind - 1)].push_back(
        {cell(row, 0), cell(row, 2), cell(row, 3), cell(row, 4), cell(row, 5)});
  }
}

bool GlobalData::IsLoad() {
  // Two empty lists stand for "strings not built yet". The outfit table is not looked at until the
  // string table has finished reading.
  if (g_stringData.empty() && g_helpStringData.empty()) {
    if (g_stringDataFile) {
      if (!g_stringDataFile->IsReadEnd()) return false;
      // Moving the table leaves g_stringDataFile null, so a later call skips the wait and builds
      // from the kept copy.
      g_stringDataFileTaihi = std::move(g_stringDataFile);
    }
    if (g_stringDataFileTaihi) BuildStringLists(*g_stringDataFileTaihi);
  }
  if (!g_kigaeData) {
    if (g_kigaeFile && !g_kigaeFile->IsReadEnd()) return false;
    if (g_kigaeFile)
      BuildKigaeLists(*g_kigaeFile);
    else
      g_kigaeData.emplace();
    // The rows are now in g_kigaeData and do not depend on the language, so this table, unlike the
    // string table, can be dropped.
    g_kigaeFile.reset();
  }
  return true;
}

void GlobalData::ChangeLanguage(TEV_LANGUAGE lang) {
  // The language must change before the rebuild, because BuildStringLists takes the column name
  // from TevLanguage's current language.
  SetLangChange(lang);
  TevLanguage::ChangeLang(lang);
  if (g_stringDataFileTaihi)
    BuildStringLists(*g_stringDataFileTaihi);
  else {
    // No table is kept yet. With the lists empty, IsLoad builds them in the new language once the
    // table has been read.
    g_stringData.clear();
    g_helpStringData.clear();
  }
}

std::string GlobalData::GetStringData(std::string_view id) {
  // A linear search in table order: if an id occurs twice, the first row wins.
  for (const auto& entry : g_stringData)
    if (entry.id == id) return entry.data;
  return "";
}

std::string GlobalData::GetHelpStringData(int id) {
  for (const auto& entry : g_helpStringData)
    if (entry.helpId == id) return entry.data;
  return "";
}
