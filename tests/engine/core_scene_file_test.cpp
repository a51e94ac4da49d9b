/*
 * Checks how JSON text turns into a node tree, without an engine running. The helper parses the
 * text and passes the document to a SceneBuilder, and an error from either step comes back in the
 * same Result. One test loads a scene with many kinds of field and compares the nodes, values and
 * references it produced. The parameterised suite feeds in faulty documents and looks for required
 * fragments in the error message.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "test_components.h"

using namespace engine;
using testing_components::Recorder;

namespace {

// `file` is a label for error messages; the JSON itself comes from `text`. A parse error returns
// early, so malformed text does not reach the builder. The builder has no asset folder, so a
// prefab named in a scene cannot be opened.
Result<std::vector<std::shared_ptr<Node>>> build(const std::string& text, const std::string& file = "scenes/Demo.json") {
  auto doc = parseJsonFile(text, file);
  if (!doc) return doc.error();
  return SceneBuilder{}.buildScene(doc.value(), file);
}

TEST(SceneFile, ReadsNodesAndEveryKindOfField) {
  auto roots = build(R"({
    // comments are allowed
    "nodes": [{
      "name": "Root", "position": [10, -20], "rotation": 90, "scale": 2, "size": [100, 50], "pivot": [0, 1],
      "layer": 5,
      "components": [{"type": "Recorder", "tag": "x", "number": 3, "amount": 0.5, "flag": true,
                      "tint": "#FF800040", "offset": [1, 2], "numbers": [1, 2, 3],
                      "other": "Root/Child", "peer": "Root/Child#Recorder", "anyComponent": "Root/Child", "list": ["Root", "Root/Child"]}],
      "children": [{"name": "Child", "active": false, "components": [{"type": "Recorder"}]}]
    }]})");
  ASSERT_TRUE(roots.ok()) << roots.error().message;
  // The nodes are owned by the shared pointers inside `roots`, so this reference and the raw
  // pointers below are valid only while it lives.
  Node& root = *roots.value()[0];
  EXPECT_EQ(root.position, (Vec2{10, -20}));
  // A single number for scale applies to both axes: 2 becomes (2, 2).
  EXPECT_EQ(root.scale, (Vec2{2, 2}));
  EXPECT_EQ(root.pivot, (Vec2{0, 1}));
  EXPECT_EQ(root.layer, 5);
  auto* r = root.getComponent<Recorder>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tag, "x");
  EXPECT_EQ(r->number, 3);
  EXPECT_FLOAT_EQ(r->amount, 0.5f);
  EXPECT_TRUE(r->flag);
  // The digits are red, green, blue, then alpha: FF, 80, 00, 40 are 255, 128, 0, 64.
  EXPECT_EQ(r->tint, Color::rgba8(255, 128, 0, 64));
  EXPECT_EQ(r->numbers, (std::vector<int>{1, 2, 3}));
  Node* child = root.findChild("Child");
  ASSERT_TRUE(child);
  EXPECT_FALSE(child->activeSelf());
  // An inactive node is built like the others and can be the target of a reference. "Root/Child"
  // is resolved although the child is listed after the component that names it.
  EXPECT_EQ(r->other.get(), child);
  EXPECT_EQ(r->peer.get(), child->getComponent<Recorder>());
  EXPECT_EQ(r->anyComponent.get(), child->getComponent<Recorder>()) << "a plain component reference takes the first";
  ASSERT_EQ(r->list.size(), 2u);
  EXPECT_EQ(r->list[0].get(), &root);
  // World transform: the child inherits the parent's rotation and scale.
  child->position = {5, 0};
  // The child's (5, 0) is scaled by 2 to (10, 0), turned by 90 degrees to (0, 10) and moved by the
  // parent's (10, -20), which gives (10, -10). The size and pivot set on the root do not enter
  // into it.
  Vec2 w = child->worldPosition();
  // The rotation goes through floating-point arithmetic, so the result is compared with a
  // tolerance.
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, -10, 1e-4);
}

// `name` becomes the suffix of the gtest name, so it has to be unique and made of letters, digits
// and underscores.
struct BadCase {
  const char* name;
  const char* text;
  std::vector<const char*> mentions;  // the message names the file, the node path, the field
};

class SceneFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(SceneFileErrors, NameTheFileTheNodeAndTheField) {
  auto roots = build(GetParam().text);
  // Fatal on purpose of the loop below: a successful result has no error message to search.
  ASSERT_FALSE(roots.ok());
  // Each fragment is searched for on its own, so their order and the words between them may change
  // without breaking a case.
  for (const char* m : GetParam().mentions) EXPECT_NE(roots.error().message.find(m), std::string::npos) << roots.error().message;
}

// Values are not converted to fit: the string "3" and the fraction 1.5 are both refused for an int
// field. An array error names the element, so the `true` in [1, true] is reported at numbers[1].
// In BadComponentRef the node A/B exists but carries no component. Syntax errors also give the
// line: the doubled comma in Malformed follows one line break, hence "Demo.json:2:".
// NumberTooLarge is valid JSON grammar, but its exponent exceeds the range of a double, and it
// must come back as an error like the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadCase{"UnknownType", R"({"nodes": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
                {"scenes/Demo.json", "\"A/B\"", "unknown component type \"Nope\""}},
        BadCase{"UnknownField", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "colour": 1}]}]})",
                {"scenes/Demo.json", "\"A\"", "Recorder.colour", "unknown field"}},
        BadCase{"TypeMismatch", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "number": "3"}]}]})",
                {"\"A\"", "Recorder.number", "expected an integer, found string"}},
        BadCase{"FractionForInt", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "number": 1.5}]}]})",
                {"Recorder.number", "expected an integer"}},
        BadCase{"BadArrayElement", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "numbers": [1, true]}]}]})",
                {"Recorder.numbers[1]"}},
        BadCase{"BadNodeRef", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "other": "A/Missing"}]}]})",
                {"\"A\"", "Recorder.other", "no node at path \"A/Missing\""}},
        BadCase{"BadComponentRef", R"({"nodes": [{"name": "A", "children": [{"name": "B"}], "components": [{"type": "Recorder", "peer": "A/B"}]}]})",
                {"Recorder.peer", "has no component"}},
        BadCase{"UnknownMethod", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "onPoke": [{"target": "A", "method": "Nope"}]}]}]})",
                {"Recorder.onPoke", "bindable method \"Nope\""}},
        BadCase{"WrongArgument", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "onPoke": [{"target": "A", "method": "PokeWith", "arg": "x"}]}]}]})",
                {"Recorder.onPoke", "takes an int"}},
        BadCase{"BadColour", R"({"nodes": [{"name": "A", "components": [{"type": "Recorder", "tint": "#12"}]}]})",
                {"Recorder.tint", "#RRGGBB"}},
        BadCase{"UnknownNodeKey", R"({"nodes": [{"name": "A", "positon": [0, 0]}]})", {"\"A\"", "unknown node key \"positon\""}},
        BadCase{"NotAScene", R"([1, 2])", {"scenes/Demo.json", "must be an object"}},
        BadCase{"MissingPrefab", R"({"nodes": [{"name": "A", "prefab": "prefabs/Nowhere"}]})", {"\"A\"", "prefabs/Nowhere", "cannot open"}},
        BadCase{"Malformed", "{\"nodes\": [\n  {\"name\": \"A\",,}\n]}", {"scenes/Demo.json:2:", "malformed JSON"}},
        BadCase{"NumberTooLarge", R"({"nodes": [{"name": "A", "rotation": 11e1111111}]})", {"scenes/Demo.json", "malformed JSON", "number overflow"}},
        BadCase{"Truncated", R"({"nodes": [{"name": "A", "comp)", {"scenes/Demo.json:1:", "malformed JSON"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
