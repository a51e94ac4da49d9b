// GlobalData: the single in-memory home of everything that outlives a scene: the main save
// record, the dress-up save record, the favourite-outfit flags and the loaded string and outfit
// tables. A static class: every operation is class-level and runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/state/flag_id.h"
#include "src/state/global_data_const.h"
#include "src/state/kigae_save_data.h"
#include "src/state/save_data.h"
#include "src/state/tev_json_file.h"
#include "src/state/tev_language.h"

// One row of the outfit table.
struct KigaeData {
  int id = 0;       // outfit id
  int no = 0;       // the outfit's number within its kind
  int flag = 0;     // the progress flag that makes it appear in the game
  int cardNum = 0;  // cards needed
  int coinNum = 0;  // price in coins
};

class GlobalData {
 public:
  GlobalData() = delete;

  static constexpr int kKigaeKinds = 5;

  // Favourite-outfit flags, one bit per outfit id; memory only, filled from the shop server.
  static std::vector<uint8_t> okiniiriFlag;
  static SaveData g_saveData;
  static KigaeSaveData g_kigaeSaveData;
  static std::unique_ptr<TevJsonFile> g_stringDataFile;  // the string table while loading
  static std::unique_ptr<TevJsonFile> g_kigaeFile;       // the outfit table while loading
  static std::unique_ptr<TevJsonFile> g_stringDataFileTaihi;  // kept for language changes
  static std::vector<StringData> g_helpStringData;  // keyed by number
  static std::vector<StringData> g_stringData;      // keyed by id text
  static std::optional<std::array<std::vector<KigaeData>, kKigaeKinds>> g_kigaeData;

  // Records as bytes.
  static std::vector<uint8_t> GetSaveBin();
  static std::vector<uint8_t> GetKigaeSaveBin();
  static std::vector<uint8_t> GetServerSaveBin();
  // Takes a cloud payload: replaces the main record and the owned-outfit flags and shop grid,
  // keeping the account text. False, with both records unchanged, when it is rejected.
  static bool SetServerSaveBin(std::span<const uint8_t> bytes);
  static void SetSaveData(SaveData record) { g_saveData = std::move(record); }
  static void SetSaveKigaeData(KigaeSaveData record) { g_kigaeSaveData = std::move(record); }
  // A new game: bgNo 1, every progress flag and the in-game grid 0; the settings stay.
  static void ResetSaveData() { g_saveData.ResetSaveData(); }
  // No account: IDPass "", every owned outfit and the shop grid 0.
  static void ResetKigaeSaveData() { g_kigaeSaveData.ResetSaveData(); }

  // Settings.
  static void SetBGM(bool on) { g_saveData.bgm = on; }
  static bool GetBGM() { return g_saveData.bgm; }
  static void SetSE(bool on) { g_saveData.se = on; }
  static bool GetSE() { return g_saveData.se; }
  static void SetFps(int fps) { g_saveData.fps = fps; }
  static int GetFps() { return g_saveData.fps; }
  static void SetScriptSkipFlag(bool skip) { g_saveData.scriptSkip = skip; }
  static bool IsScriptSkip() { return g_saveData.scriptSkip; }
  static void SetLangChange(TEV_LANGUAGE lang) { g_saveData.langChange = lang; }
  // The player's language choice. A stored number outside 0..41 (only a damaged file holds
  // one) reads as no choice, -1; the record keeps it until the next choice.
  static TEV_LANGUAGE GetLangChange();
  static bool IsLangChange() { return GetLangChange() != TEV_LANGUAGE_NON; }
  static void SetBgNo(int bgNo) { g_saveData.bgNo = bgNo; }
  static int GetBgNo() { return g_saveData.bgNo; }

  // Progress. There is no clearing of one flag; only ResetSaveData clears them.
  // FLAG_ID_NON reads clear and setting it changes nothing.
  static void SetFlag(FLAG_ID id);
  static bool IsFlag(FLAG_ID id);
  static bool IsAnswerFlag(int no) { return true; }  // both answer sections always open
  static bool IsMemoSaveFlag() { return true; }      // memo saving always available
  // How many of the eleven cards the player holds (0..11).
  static int GetCardNum();
  // The 16-character progress code for the account server.
  static std::string GetNowCode();

  // Dress-up state. Outfit numbers lie in 0..999999; kuma 0..1, kind 0..4.
  static void SetKigaePassID(std::string idPass) { g_kigaeSaveData.IDPass = std::move(idPass); }
  static const std::string& GetKigaePassID() { return g_kigaeSaveData.IDPass; }
  static void ResetKigaeFlag() { g_kigaeSaveData.FlagReset(); }
  static void SetKigaeFlag(int no);
  static bool IsKigaeFlag(int no);
  static void ResetOkiniiriFlag();
  static void SetOkiniiriFlag(int no);
  static void UnsetOkiniiriFlag(int no);
  static bool IsOkiniiriFlag(int no);
  static void SetKigaeNo(int kuma, int kind, int no, bool inGame);
  static int GetKigaeNo(int kuma, int kind, bool inGame);
  // The outfit rows of one kind (0..4); empty before the table has loaded.
  static const std::vector<KigaeData>& GetKigaeData(int kind);

  // Strings and tables.
  // Starts loading the tables "string" and "kigae".
  static void Init();
  // Advances the loading; true once both tables are ready (a table that failed counts as
  // loaded with no data). Called once a frame by the boot scene.
  static bool IsLoad();
  // Switches every string to `lang` (-1: back to the device language) and keeps the choice in
  // the main record; writes no file.
  static void ChangeLanguage(TEV_LANGUAGE lang);
  // The string of that id in the current language; "" when unknown.
  static std::string GetStringData(std::string_view id);
  // The help string with that number; "" when unknown.
  static std::string GetHelpStringData(int id);

  // Builds the two string lists from the kept table in the current language (IsLoad step 1.4;
  // exposed for the table tools and tests).
  static void BuildStringLists(const TevJsonFile& table);
  // Builds the outfit lists from an outfit table (IsLoad step 2.3).
  static void BuildKigaeLists(const TevJsonFile& table);
  // The help number of an id "ST_HELP" + exactly three digits; none for any other id.
  static std::optional<int> HelpNumber(std::string_view id);
};
