// LanguageList: the menu's language setting, shown in the title's menu only (a change in the
// game would leave the open screen in the old language). Its row names the current choice; the
// list offers the device language and each of the 42 languages by its own name, each typeset
// in that language. A choice switches every string at once, relabels the menu and the screen
// under it, and is written to "save.bin" as the main record's language choice. Main thread
// only.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/image_component.h"
#include "engine/text/label.h"

class Menu;

class LanguageList : public engine::Component {
 public:
  // Set in the prefab.
  engine::Ref<Menu> m_menu;
  engine::Ref<engine::Node> m_row;        // the menu's "Language" row
  engine::Ref<engine::Label> m_caption;   // the row's caption
  engine::Ref<engine::Label> m_value;     // the row's value: the current choice
  engine::Ref<engine::Node> m_panel;      // the list
  engine::Ref<engine::Label> m_heading;
  engine::Ref<engine::Image> m_device;    // the device language's button
  engine::Ref<engine::Label> m_deviceText;
  std::vector<engine::Ref<engine::Image>> m_buttons;  // by language number (TEV_LANGUAGE)
  std::vector<engine::Ref<engine::Label>> m_names;    // by language number

  // Shows the row in the title's menu and hides it in the game's.
  void ShowRow(bool visible);
  // Sets the captions in the current language and marks the current choice.
  void ChaneText();

  // Bound in the prefab.
  void Open();
  void Close();
  // Chooses language `lang` (0..41), or the device language for -1.
  void OnLanguage(int lang);

 protected:
  void start() override;
};
