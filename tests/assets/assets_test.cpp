// Loads by key through the engine's frames: later-frame completion, missing keys, decoding,
// instantiation and release.
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene_manager.h"
#include "tests/assets/asset_fixture.h"

using engine::AssetKind;
using wardrobe_test::AssetFolder;
using wardrobe_test::LogCapture;

namespace {

using AssetsTest = AssetFolder;

// A caller can set onDone after the request without missing it, because completion waits for a
// later frame.
TEST_F(AssetsTest, DataLoadCompletesInALaterFrame) {
  auto h = assets->loadData("string");
  int calls = 0;
  // Adds 1 for a call with done already set and 100 otherwise, so a total of 1 proves both a
  // single call and the right order.
  h->onDone = [&](engine::AssetLoad& l) { calls += l.done ? 1 : 100; };
  EXPECT_FALSE(h->done);
  // Waits for the background work, which rules out that the load is merely slow: it is held back
  // until a frame runs.
  eng->work().drain();  // even with the file read already, the frame of the request passes first
  EXPECT_FALSE(h->done);
  int frames = finish(h);
  EXPECT_GE(frames, 1);
  ASSERT_TRUE(h->done && !h->failed) << h->error;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(h->kind, AssetKind::Table);
  EXPECT_EQ(h->text(), R"([["id","JA","EN"],["ST_A","あ","a"]])");
}

// The key is the file name without folder or ending, and the kind comes from the index.
TEST_F(AssetsTest, EveryDataKindLoadsAsBytes) {
  const std::pair<const char*, AssetKind> cases[] = {
      {"adv1", AssetKind::Binary}, {"Answer1", AssetKind::Prefab}, {"Empty", AssetKind::Scene}};
  for (auto [key, kind] : cases) {
    auto h = assets->loadData(key);
    finish(h);
    ASSERT_FALSE(h->failed) << key << ": " << h->error;
    EXPECT_EQ(h->kind, kind) << key;
    EXPECT_FALSE(h->text().empty()) << key;
  }
}

// Whatever goes wrong, the caller sees the same course: a handle that is not done yet, then
// onDone, then failed with nothing attached.
TEST_F(AssetsTest, FailedLoadsCompleteLaterWithOneLogLine) {
  struct Case {
    const char* what;
    std::function<engine::AssetHandle()> start;
    const char* logged;
  };
  const Case cases[] = {
      {"missing key", [&] { return assets->loadData("text99"); }, "text99"},
      {"picture key used for data", [&] { return assets->loadData("broken"); }, "broken"},
      {"undecodable picture", [&] { return assets->loadTexture("broken"); }, "broken"},
      {"prefab that is a table", [&] { return assets->instantiate("string", nullptr); }, "not a prefab"},
      {"missing clip", [&] { return assets->loadClip("se99"); }, "se99"},
  };
  for (const auto& c : cases) {
    // Opened before the request, so a line logged at once counts too, and set to Info so that an
    // extra line of lower rank would be noticed.
    LogCapture log{engine::log::Level::Info};
    auto h = c.start();
    EXPECT_FALSE(h->done) << c.what;
    bool called = false;
    h->onDone = [&](engine::AssetLoad&) { called = true; };
    int frames = finish(h);
    EXPECT_GE(frames, 1) << c.what;
    EXPECT_TRUE(h->done && h->failed) << c.what;
    EXPECT_TRUE(called) << c.what;
    // The undecodable picture matters most here: its file was read, yet the bytes must not stay on
    // the handle.
    EXPECT_FALSE(h->bytes || h->texture || h->instance) << c.what;
    std::string lines = log.text();
    EXPECT_NE(lines.find(c.logged), std::string::npos) << c.what << ": " << lines;
    // Counts line ends, so a failure reported both where it happens and again on completion would
    // give 2.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << c.what << ": " << lines;
  }
  // Failed loads do not count as loaded, so there is nothing to release for them.
  EXPECT_EQ(assets->loadedCount(), 0);
}

TEST_F(AssetsTest, TextureDecodesWithItsPixels) {
  auto h = assets->loadTexture("chara3");
  finish(h);
  ASSERT_FALSE(h->failed) << h->error;
  ASSERT_TRUE(h->texture);
  EXPECT_EQ(h->texture->width(), 3);
  EXPECT_EQ(h->texture->height(), 2);
  // Texel rows count up from the bottom: the top row of the picture is y = 1.
  EXPECT_EQ(h->texture->getPixel32(0, 1), engine::Color(1, 0, 0, 1).packed());
  EXPECT_EQ(h->texture->getPixel32(2, 1), engine::Color(0, 0, 1, 1).packed());
  EXPECT_EQ(h->texture->getPixel32(1, 0), engine::Color(0, 0, 0, 1).packed());
}

TEST_F(AssetsTest, ClipDecoderRunsOnAWorker) {
  std::thread::id worker;
  assets->setDecoder(AssetKind::Clip, [&](std::span<const uint8_t> bytes, const std::string&)
                                          -> engine::Result<std::shared_ptr<void>> {
    // Written on the worker and read after finish() has seen the load done.
    worker = std::this_thread::get_id();
    return std::shared_ptr<void>(std::make_shared<size_t>(bytes.size()));
  });
  auto h = assets->loadClip("se00_kettei");
  finish(h);
  ASSERT_FALSE(h->failed) << h->error;
  EXPECT_NE(worker, std::this_thread::get_id());
  ASSERT_TRUE(h->object);
  // The object is an untyped pointer, so the reader has to cast it to the type the decoder made,
  // here size_t.
  EXPECT_EQ(*std::static_pointer_cast<size_t>(h->object), h->bytes->size());

  // A clip the decoder refuses is a failed load with the decoder's reason.
  assets->setDecoder(AssetKind::Clip, [](std::span<const uint8_t>, const std::string& name)
                                          -> engine::Result<std::shared_ptr<void>> {
    return engine::Error{name + ": not an Ogg Vorbis stream"};
  });
  LogCapture log{engine::log::Level::Info};
  auto bad = assets->loadClip("se00_kettei");
  finish(bad);
  EXPECT_TRUE(bad->failed);
  EXPECT_FALSE(bad->bytes || bad->object);
  EXPECT_NE(log.text().find("not an Ogg Vorbis stream"), std::string::npos);
}

// The instance can be released by its node or by its handle, and both routes share one record:
// after the first release, either one returns false.
TEST_F(AssetsTest, InstanceArrivesUnderItsParentAndIsReleasedOnce) {
  engine::Node* holder = eng->scenes().findNode("Holder");
  ASSERT_TRUE(holder);
  auto h = assets->instantiate("Answer1", holder);
  finish(h);
  ASSERT_FALSE(h->failed) << h->error;
  engine::Node* answer = h->instance.get();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->parent(), holder);
  EXPECT_TRUE(answer->findChild("Page2"));
  EXPECT_EQ(assets->loadedCount(), 1);

  EXPECT_TRUE(assets->releaseInstance(answer));
  EXPECT_FALSE(assets->releaseInstance(answer));  // already released
  EXPECT_FALSE(assets->release(h));
  // The node leaves the tree by the end of this frame. After that the handle's reference reads as
  // empty instead of dangling.
  eng->frame(1.0f / 60);
  EXPECT_EQ(holder->findChild("Answer1"), nullptr);
  EXPECT_FALSE(h->instance);
  EXPECT_EQ(assets->loadedCount(), 0);
}

TEST_F(AssetsTest, ReleaseRefusesWhatItDidNotLoad) {
  engine::Node* holder = eng->scenes().findNode("Holder");
  EXPECT_FALSE(assets->releaseInstance(holder));  // from the scene, not from an asset load
  EXPECT_FALSE(assets->releaseInstance(nullptr));
  EXPECT_FALSE(assets->release(nullptr));

  auto pending = assets->loadData("string");
  // Refusing has no side effect: the load is not cancelled and finishes normally below.
  EXPECT_FALSE(assets->release(pending));  // not finished yet
  finish(pending);
  auto failed = assets->loadData("nothing");
  finish(failed);
  EXPECT_FALSE(assets->release(failed));

  // Just the finished "string" load counts, not the failed one.
  EXPECT_EQ(assets->loadedCount(), 1);
  EXPECT_TRUE(assets->release(pending));
  // Release empties the handle itself, so a caller that still holds it no longer has the bytes.
  EXPECT_FALSE(pending->bytes);
  EXPECT_FALSE(assets->release(pending));
  EXPECT_EQ(assets->loadedCount(), 0);

  // An instance whose tree was destroyed by someone else is not released again.
  auto h = assets->instantiate("chara3", holder);
  finish(h);
  ASSERT_TRUE(h->instance);
  // Destroyed directly, past the service, so the handle is the one thing still pointing to the
  // load. The frame lets the destruction take effect before release is tried.
  h->instance->destroy();
  eng->frame(1.0f / 60);
  EXPECT_FALSE(assets->release(h));
}

TEST_F(AssetsTest, InstanceWithoutParentBecomesARootAndAGoneParentFailsTheLoad) {
  auto root = assets->instantiate("chara3", nullptr);
  finish(root);
  ASSERT_FALSE(root->failed) << root->error;
  EXPECT_EQ(root->instance->parent(), nullptr);
  EXPECT_EQ(eng->scenes().findNode("chara3"), root->instance.get());

  engine::Node* holder = eng->scenes().findNode("Holder");
  auto h = assets->instantiate("Answer1", holder);
  // The parent goes away between request and completion. The load must notice this and fail, not
  // attach to a dead node or fall back to making a root.
  holder->destroy();
  finish(h);
  EXPECT_TRUE(h->failed);
  EXPECT_FALSE(h->instance);
  EXPECT_EQ(eng->scenes().findNode("Answer1"), nullptr);
}

// The request is still open when the service goes away, so its pending work must not touch the
// service afterwards.
TEST_F(AssetsTest, LoadsOutlivingTheServiceDoNotComplete) {
  auto h = assets->loadData("string");
  assets.reset();
  for (int i = 0; i < 5; ++i) eng->frame(1.0f / 60);
  // The first frames may pass before the file is read. Draining makes sure the read is over, and
  // the last frame gives a late completion its chance to show up.
  eng->work().drain();
  eng->frame(1.0f / 60);
  EXPECT_FALSE(h->done);
}

}  // namespace
