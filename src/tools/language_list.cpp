/*
 * Shows the current language choice and applies a new one. The component keeps no copy of the
 * choice: ChaneText redraws the row and the list from GlobalData each time. OnLanguage stores the
 * choice first, then relabels the menu and the screen under it, and asks the menu to save last.
 * One number indexes kLanguageColumns, m_names and m_buttons alike, so the three must keep the
 * same order.
 */
#include "src/tools/language_list.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "src/state/global_data.h"
#include "src/state/language_columns.h"
#include "src/tools/menu.h"
#include "src/tools/scene_call.h"

namespace {

constexpr const char* kCaptionId = "ST_MENU041";  // "Language"
constexpr const char* kDeviceId = "ST_TITLE012";  // "Device language", as the title's switch says
constexpr engine::Color kChosen = engine::Color::rgba8(0xF6, 0xD3, 0x65);

void Show(const engine::Ref<engine::Node>& node, bool visible) {
  if (engine::Node* n = node.get()) n->setActive(visible);
}

void Mark(const engine::Ref<engine::Image>& button, bool chosen) {
  if (engine::Image* image = button.get()) image->color = chosen ? kChosen : engine::Color::white();
}

// The device language's own name, so the entry says what it will switch to.
std::string DeviceName() {
  TEV_LANGUAGE device = TevLanguage::GetOriginalLang();
  std::string name = GlobalData::GetStringData(kDeviceId);
  // A device language without a name gets the plain caption; the check also keeps its number from
  // being used as a table index.
  if (!TevLanguage::NameOf(device)) return name;
  return name + " (" + std::string(kLanguageColumns[static_cast<size_t>(device)].endonym) + ")";
}

}  // namespace

void LanguageList::start() { ChaneText(); }

void LanguageList::ShowRow(bool visible) { Show(m_row, visible); }

void LanguageList::ChaneText() {
  if (engine::Label* caption = m_caption.get()) ParentScene::SetText(*caption, kCaptionId);
  if (engine::Label* heading = m_heading.get()) ParentScene::SetText(*heading, kCaptionId);
  TEV_LANGUAGE chosen = GlobalData::GetLangChange();
  // TEV_LANGUAGE_NON has to be tested before each table access, because it is no valid index into
  // kLanguageColumns.
  if (engine::Label* value = m_value.get()) {
    // Each name is typeset in its own language, whatever the game shows.
    value->language = chosen == TEV_LANGUAGE_NON ? "" : std::string(kLanguageColumns[static_cast<size_t>(chosen)].code);
    value->text = chosen == TEV_LANGUAGE_NON ? GlobalData::GetStringData(kDeviceId)
                                             : std::string(kLanguageColumns[static_cast<size_t>(chosen)].endonym);
  }
  if (engine::Label* device = m_deviceText.get()) device->text = DeviceName();
  Mark(m_device, chosen == TEV_LANGUAGE_NON);
  // Stops at the shorter of the two lists, so the prefab may hold fewer or more labels than there
  // are languages.
  for (size_t i = 0; i < m_names.size() && i < kLanguageColumns.size(); ++i) {
    if (engine::Label* name = m_names[i].get()) {
      name->text = std::string(kLanguageColumns[i].endonym);
      name->language = std::string(kLanguageColumns[i].code);
    }
  }
  // With the device language chosen no index matches, so every language button goes back to white.
  for (size_t i = 0; i < m_buttons.size(); ++i) Mark(m_buttons[i], static_cast<int>(i) == chosen);
}

void LanguageList::Open() {
  Menu* menu = m_menu.get();
  // Outside the menu's waiting phase a tap does nothing and makes no sound.
  if (!menu || menu->m_phase != MENU_WAIT_PHASE) return;
  if (ParentScene* scene = menu->m_scene.get()) scene->KetteiSePlay();
  ChaneText();
  Show(m_panel, true);
}

void LanguageList::Close() {
  if (Menu* menu = m_menu.get())
    if (ParentScene* scene = menu->m_scene.get()) scene->CancelSePlay();
  Show(m_panel, false);
}

void LanguageList::OnLanguage(int lang) {
  // Unknown numbers are refused before they are stored, since ChaneText later indexes the table
  // with the stored value unchecked.
  if (lang != TEV_LANGUAGE_NON && !TevLanguage::NameOf(lang)) {
    engine::log::warn("language list: no language ", lang);
    return;
  }
  Menu* menu = m_menu.get();
  ParentScene* scene = menu ? menu->m_scene.get() : nullptr;
  if (scene) scene->KetteiSePlay();
  // Has to precede the relabelling below, which looks the strings up in the language set here.
  GlobalData::ChangeLanguage(static_cast<TEV_LANGUAGE>(lang));
  // Hidden directly and not through Close, which would play the cancel sound on top of the decide
  // sound.
  Show(m_panel, false);
  if (menu) {
    menu->ChaneText();  // the menu's captions, this list's among them
    // The screen is called by method name, so this class need not know which scene it is. With no
    // scene the call and the warning are both skipped.
    if (scene && !CallBound(scene, "ChangeSetLang"))
      engine::log::warn("language list: the screen under the menu cannot relabel itself");
    // The choice lives in the progress file; without this, quitting would lose it.
    menu->StartSave();
  }
}

WARDROBE_COMPONENT(LanguageList, "LanguageList") {
  t.field("m_menu", &LanguageList::m_menu);
  t.field("m_row", &LanguageList::m_row);
  t.field("m_caption", &LanguageList::m_caption);
  t.field("m_value", &LanguageList::m_value);
  t.field("m_panel", &LanguageList::m_panel);
  t.field("m_heading", &LanguageList::m_heading);
  t.field("m_device", &LanguageList::m_device);
  t.field("m_deviceText", &LanguageList::m_deviceText);
  t.field("m_buttons", &LanguageList::m_buttons);
  t.field("m_names", &LanguageList::m_names);
  t.method("Open", &LanguageList::Open);
  t.method("Close", &LanguageList::Close);
  t.method("OnLanguage", &LanguageList::OnLanguage);
  t.method("ChaneText", &LanguageList::ChaneText);
}
