// A text field shows its text through a label of the text subsystem.
#include "engine/text/label.h"
#include "ui_fixture.h"

using namespace engine;
using ui_test::UiTest;

namespace {

TEST_F(UiTest, ATextFieldShowsWhatIsTypedInItsLabelAsPlainText) {
  load(R"({"nodes": [{"name": "Field", "size": [300, 60], "components": [{"type": "RaycastBlocker"},
      {"type": "TextInput", "placeholder": "Field/Hint"}],
    "children": [{"name": "Hint", "components": [{"type": "Label", "text": "Type here"}]},
                 {"name": "Shown", "components": [{"type": "Label"}]}]}]})");
  auto* shown = node("Field/Shown")->getComponent<Label>();
  // The tap gives the field focus; typed text has to have somewhere to go.
  tap({0, 0});
  frame([&](Input& in) { in.text("<b>hi</b> 日本"); });
  EXPECT_EQ(shown->text, "<b>hi</b> 日本");
  EXPECT_FALSE(shown->richText) << "typed tags stay text";
  EXPECT_EQ(node("Field/Hint")->getComponent<Label>()->text, "Type here")
      << "the placeholder is left alone";
  // Backspace must remove a whole character. The last one takes three bytes in UTF-8, so dropping
  // a single byte would leave broken text in the label.
  frame([&](Input& in) { in.keyDown("Backspace"); });
  // The label follows deletions as well as typing, with the tags still shown literally.
  EXPECT_EQ(shown->text, "<b>hi</b> 日");
}

}  // namespace
