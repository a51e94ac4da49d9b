// Puts the global game state back to its start-of-program defaults around every test.
#pragma once

#include <gtest/gtest.h>

#include "engine/text/text.h"
#include "src/state/global_data.h"
#include "src/state/tev_language.h"

// Puts the static game state, table loader and language settings back to fixed values before and
// after a test, so nothing carries over between tests. Derived fixtures that override SetUp() or
// TearDown() call these versions themselves.
class GlobalStateTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }

  static void Clear() {
    GlobalData::g_saveData = SaveData{};
    GlobalData::g_kigaeSaveData = KigaeSaveData{};
    GlobalData::ResetOkiniiriFlag();
    GlobalData::g_stringDataFile.reset();
    GlobalData::g_kigaeFile.reset();
    GlobalData::g_stringDataFileTaihi.reset();
    GlobalData::g_stringData.clear();
    GlobalData::g_helpStringData.clear();
    GlobalData::g_kigaeData.reset();
    TevJsonFile::SetTextLoader(nullptr);
    TevLanguage::ChangeLang(TEV_LANGUAGE_NON);
    TevLanguage::SetPlugin(nullptr);
    TevLanguage::SetLocaleSource([] { return std::string("en_US.UTF-8"); });
    // Follows the plugin and locale changes, so the device language is worked out from the new
    // sources.
    TevLanguage::ResetDeviceLanguage();
    engine::text::setDefaultLanguage("");
  }
};
