#include "engine/app/app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/harness/harness.h"
#include "engine/input/input.h"
#include "engine/net/http.h"
#include "engine/platform/paths.h"
#include "engine/platform/services.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// The longest wait of an idle window, and the longest frame time it backs (the window's
// frameTime clamps a stall there), so no game time is lost while it waits.
constexpr float kIdleWait = 0.1f;

Result<std::string> readScript(const std::string& file) {
  if (file == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    return text.str();
  }
  return readTextFile(file);
}

}  // namespace

std::filesystem::path defaultAssetDir(const char* argv0) {
  if (const char* env = std::getenv("WARDROBE_ASSET_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0);
  return exe.parent_path().parent_path() / "assets";
}

CommandLine parseCommandLine(int argc, char** argv, const std::string& programHelp) {
  CommandLine cl;
  AppOptions& o = cl.options;
  o.assetDir = defaultAssetDir(argv[0]);
  auto usageError = [&](const std::string& why) {
    std::fprintf(stderr, "%s: %s (see --help)\n", argv[0], why.c_str());
    cl.exit = true;
    cl.exitStatus = 2;
    return cl;
  };
  std::string rendererChosen;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* flag) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)flag;
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::printf("%s", programHelp.c_str());
      cl.exit = true;
      return cl;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--data-dir" || a == "--script" || a == "--assets" || a == "--screen" || a == "--frames" ||
               a == "--vsync" || a == "--root" || a == "--renderer") {
      const char* v = value(a.c_str());
      if (!v) return usageError(a + " needs a value");
      std::string s = v;
      if (a == "--data-dir") o.dataDir = s;
      else if (a == "--script") o.script = s;
      else if (a == "--assets") o.assetDir = s;
      else if (a == "--root") o.rootScene = s;
      else if (a == "--renderer") {
        if (s != "gpu" && s != "software") return usageError("--renderer takes gpu or software");
        o.backend.renderer = s == "gpu" ? RendererKind::Gpu : RendererKind::Software;
        rendererChosen = s;
      } else if (a == "--screen") {
        int w = 0, h = 0;
        if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192)
          return usageError("--screen takes WIDTHxHEIGHT, e.g. 1080x1920");
        o.backend.width = w;
        o.backend.height = h;
      } else {
        int n = 0;
        if (std::sscanf(v, "%d", &n) != 1 || n < 0) return usageError(a + " takes a whole number");
        if (a == "--frames") o.frames = n;
        else o.backend.vsyncCount = n;
      }
    } else {
      return usageError("unknown argument \"" + a + "\"");
    }
  }
  if (o.headless && o.script.empty() && !o.frames) return usageError("--headless needs --script FILE or --frames N");
  if (o.headless && rendererChosen == "gpu") return usageError("--renderer gpu needs a window (headless runs draw in software)");
  if (o.headless) o.backend.renderer = RendererKind::Software;
  return cl;
}

struct App::Running {
  std::unique_ptr<Backend> backend;
  Input input;
  platform::SystemClipboard clipboard;
  Display display;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<RenderSystem> renderSystem;
  std::unique_ptr<EventSystem> eventSystem;
  std::unique_ptr<HttpClient> http;  // engine.service<HttpClient>()
  std::unique_ptr<Assets> assets;    // engine.service<Assets>(): loads by key from the asset index
  std::optional<ScriptSource> script;
  std::vector<EventSource*> sources;  // the backend first, then the script
};

App::App(AppOptions options) : options_(std::move(options)) {}

App::~App() { quit(); }

App::Next App::init(const std::function<Status(Engine&)>& init, std::function<nlohmann::json()> state) {
  status_ = 1;  // until the start succeeds
  std::optional<Harness> harness;
  if (!options_.script.empty()) {
    auto text = readScript(options_.script);
    if (!text) {
      log::error(text.error().message);
      return Next::Exit;
    }
    auto parsed = Harness::parse(text.value(), options_.script == "-" ? "<stdin>" : options_.script);
    if (!parsed) {
      log::error("script error: ", parsed.error().message);
      return Next::Exit;
    }
    harness = std::move(parsed.value());
  }

  if (!options_.dataDir.empty()) platform::setDataDir(options_.dataDir);

  auto r = std::make_unique<Running>();
  if (options_.headless) {
    r->backend = createHeadlessBackend(options_.backend);
    platform::setOpenerRecording(true);
  } else {
    auto window = createWindowBackend(options_.backend);
    if (!window) {
      log::error(window.error().message, " (use --headless to run without a display)");
      return Next::Exit;
    }
    r->backend = std::move(window.value());
  }

  Running& run = *r;
  running_ = std::move(r);
  run.display.framebuffer = Bitmap(options_.backend.width, options_.backend.height);
  run.input.setScreenSize(run.backend->screenSize());
  run.engine = std::make_unique<Engine>(EngineConfig{options_.assetDir});
  Engine& engine = *run.engine;
  engine.provide(&run.input);
  engine.provide<Clipboard>(&run.clipboard);
  engine.provide(&run.display);
  engine.provide(run.backend.get());
  // A frame whose picture matches the last one is not presented again.
  engine.addHook(Stage::Present, [&run](Engine& e) {
    if (!run.renderSystem->changedLastFrame()) return;
    run.backend->present(run.display.framebuffer);
    // For bench/startup: the wall clock at the first picture.
    if (e.frameCount() <= 1) {
      log::debug("first frame presented at ", std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch()).count(), " ns");
      // The network stack loads on a worker from here on, off the path to the first picture.
      run.http->prepare();
    }
  });
  run.renderSystem = std::make_unique<RenderSystem>(engine, run.display.framebuffer);
  run.renderSystem->setDevice(run.backend->renderDevice());
  run.renderSystem->setSkipUnchanged(!options_.headless);
  run.eventSystem = std::make_unique<EventSystem>(engine);
  run.http = std::make_unique<HttpClient>(engine);
  run.assets = std::make_unique<Assets>(engine);
  // Clips loaded by key arrive decoded, ready for an AudioSource.
  run.assets->setDecoder(AssetKind::Clip, [](std::span<const uint8_t> bytes, const std::string& name) -> Result<std::shared_ptr<void>> {
    auto clip = decodeAudioClip(bytes, name);
    if (!clip) return clip.error();
    return std::shared_ptr<void>(clip.value());
  });

  if (Status s = init(engine); !s) {
    log::error(s.error().message);
    quit();  // a failed start runs no frames
    return Next::Exit;
  }

  run.sources.push_back(run.backend.get());
  if (harness) {
    HarnessHost host;
    host.engine = &engine;
    host.backend = run.backend.get();
    host.state = [state = std::move(state), render = run.renderSystem.get()] {
      nlohmann::json out = state ? state() : nlohmann::json::object();
      out["renderer"] = render->device().name();
      out["drawCalls"] = render->drawCallsLastFrame();
      return out;
    };
    host.screenPointOf = [events = run.eventSystem.get()](Node& n) { return events->screenPointOf(n); };
    // In a window the game goes on after a script that simply ran out, until the player closes
    // it; "quit" and failures end the run.
    run.script.emplace(std::move(*harness), std::move(host), options_.headless);
    run.sources.push_back(&*run.script);
  }
  status_ = 0;
  return Next::Continue;
}

void App::event(const InputEvent& e) {
  if (!running_) return;
  Input& in = running_->input;
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::PointerDown: in.pointerDown(e.pointerId, e.position); break;
    case K::PointerMove: in.pointerMove(e.pointerId, e.position); break;
    case K::PointerUp: in.pointerUp(e.pointerId, e.position); break;
    case K::PointerCancel: in.pointerCancel(e.pointerId); break;
    case K::Wheel: in.wheel(e.wheel, e.position); break;
    case K::KeyDown: in.keyDown(e.text); break;
    case K::KeyUp: in.keyUp(e.text); break;
    case K::Text: in.text(e.text); break;
  }
}

App::Next App::iterate() {
  if (!running_) return Next::Exit;
  Running& run = *running_;
  for (EventSource* source : run.sources) {
    if (source->pollEvents(run.input)) continue;
    status_ = run.script ? run.script->exitStatus() : 0;
    return Next::Exit;
  }
  if (run.backend->takeBackgroundNotice()) background();
  run.engine->frame(run.backend->frameTime());
  run.backend->setTextInput(run.eventSystem->textInputWanted());
  if (!run.renderSystem->changedLastFrame()) {
    // Nothing new to show: sleep until an event instead of spinning. While work is under way
    // (loads, requests, volume fades) the game still runs every frame period; otherwise it
    // looks again at the longest frame time, so timers in the game's updates keep their pace.
    const AudioMixer* mixer = run.engine->service<AudioMixer>();
    const bool busy = run.engine->work().pending() > 0 || run.http->running() > 0 || (mixer && mixer->fading());
    run.backend->waitForEvents(busy ? run.backend->vsyncCount() / 60.f : kIdleWait);
  }
  // Events pushed through event() between frames belong to the next one.
  run.input.beginFrame();
  if (run.engine->quitRequested()) {
    status_ = run.engine->quitStatus();
    return Next::Exit;
  }
  if (options_.frames && ++frames_ >= *options_.frames && (!run.script || run.script->finished())) {
    status_ = run.script ? run.script->exitStatus() : 0;
    return Next::Exit;
  }
  return Next::Continue;
}

void App::background() { finishWrites("going to the background"); }

void App::finishWrites(const char* when) {
  if (!running_ || !running_->engine) return;
  if (!running_->engine->flush())
    log::error("app: saves still queued after ", Engine::kFlushLimit.count(), " s when ", when,
               "; the newest changes may not be on disk");
}

int App::quit() {
  if (running_) {
    // Nothing the player did is lost: the queued saves are written while the scenes that queued
    // them still exist.
    finishWrites("quitting");
    // Services before the engine they hook into, the engine before the backend it presents to.
    Running& run = *running_;
    run.script.reset();
    run.assets.reset();
    run.http.reset();
    run.eventSystem.reset();
    run.renderSystem.reset();
    run.engine.reset();
    running_.reset();
  }
  return status_;
}

int runApp(const AppOptions& options, const std::function<Status(Engine&)>& init,
           const std::function<nlohmann::json()>& state) {
  App app(options);
  if (app.init(init, state) == App::Next::Continue)
    while (app.iterate() == App::Next::Continue) {
    }
  return app.quit();
}

}  // namespace engine
