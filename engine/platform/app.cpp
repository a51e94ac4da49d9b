/*
 * Parses a game program's command line and runs its main loop. parseCommandLine fills the options
 * that runApp turns into a backend, an input, a framebuffer and the engine with its services.
 * After `init` has succeeded, each pass of the loop polls events, lets the harness script act and
 * advances the engine by one frame, whose Present hook hands the framebuffer to the backend. The
 * objects are locals of runApp that refer to one another, so their order of declaration is also
 * their order of lifetime.
 */
#include "engine/platform/app.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/harness/harness.h"
#include "engine/input/input.h"
#include "engine/net/http.h"
#include "engine/platform/paths.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

// "-" reads standard input up to its end, so the run does not start until the writer closes it.
Result<std::string> readScript(const std::string& file) {
  if (file == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    return text.str();
  }
  return readTextFile(file);
}

}  // namespace

// An environment variable that is set but empty counts as unset. Otherwise two levels are taken
// off the executable's path: /opt/game/bin/wardrobe gives /opt/game/assets. `argv0` only serves
// where /proc/self/exe cannot be read.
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
  // Status 2 marks a wrong command line, apart from the 1 that runApp returns for start-up errors.
  auto usageError = [&](const std::string& why) {
    std::fprintf(stderr, "%s: %s (see --help)\n", argv[0], why.c_str());
    cl.exit = true;
    cl.exitStatus = 2;
    return cl;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* flag) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)flag;
      // Advancing the loop's own index consumes the value, so it is not parsed as an option
      // itself, even when it starts with a dash.
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::printf("%s", programHelp.c_str());
      cl.exit = true;
      return cl;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--data-dir" || a == "--script" || a == "--assets" || a == "--screen" || a == "--frames" ||
               a == "--vsync" || a == "--root") {
      const char* v = value(a.c_str());
      if (!v) return usageError(a + " needs a value");
      std::string s = v;
      if (a == "--data-dir") o.dataDir = s;
      else if (a == "--script") o.script = s;
      else if (a == "--assets") o.assetDir = s;
      else if (a == "--root") o.rootScene = s;
      else if (a == "--screen") {
        int w = 0, h = 0;
        // The bounds are checked before anything is stored, so a refused size leaves the defaults
        // of the backend configuration in place.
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
  // Without a window nobody can close the run, so it must bring its own end. This tests whether
  // --frames was given, not its value: --frames 0 passes.
  if (o.headless && o.script.empty() && !o.frames) return usageError("--headless needs --script FILE or --frames N");
  return cl;
}

int runApp(const AppOptions& options, const std::function<Status(Engine&)>& init,
           const std::function<nlohmann::json()>& state) {
  // The script is read and parsed before any backend exists, so a bad one ends the run with status
  // 1 and no window appears.
  std::optional<Harness> harness;
  if (!options.script.empty()) {
    auto text = readScript(options.script);
    if (!text) {
      log::error(text.error().message);
      return 1;
    }
    auto parsed = Harness::parse(text.value(), options.script == "-" ? "<stdin>" : options.script);
    if (!parsed) {
      log::error("script error: ", parsed.error().message);
      return 1;
    }
    harness = std::move(parsed.value());
  }

  // Comes before the engine, its services and `init`, so whatever they look up already uses the
  // chosen directory.
  if (!options.dataDir.empty()) platform::setDataDir(options.dataDir);

  std::unique_ptr<Backend> backend;
  if (options.headless) {
    backend = createHeadlessBackend(options.backend);
  } else {
    auto window = createWindowBackend(options.backend);
    if (!window) {
      log::error(window.error().message, " (use --headless to run without a display)");
      return 1;
    }
    backend = std::move(window.value());
  }

  // The engine gets bare pointers to the input, display and backend. Locals are destroyed in
  // reverse order, so these must stay declared before it to outlive it.
  Input input;
  Display display{Bitmap(options.backend.width, options.backend.height)};
  input.setScreenSize(backend->screenSize());
  Engine engine(EngineConfig{options.assetDir});
  engine.provide(&input);
  engine.provide(&display);
  engine.provide(backend.get());
  engine.addHook(Stage::Present, [&](Engine&) { backend->present(display.framebuffer); });
  RenderSystem renderSystem(engine, display.framebuffer);
  EventSystem eventSystem(engine);
  HttpClient http(engine);  // engine.service<HttpClient>()
  Assets assets(engine);    // engine.service<Assets>(): loads by key from the asset index
  // Clips loaded by key arrive decoded, ready for an AudioSource.
  assets.setDecoder(AssetKind::Clip, [](std::span<const uint8_t> bytes, const std::string& name) -> Result<std::shared_ptr<void>> {
    auto clip = decodeAudioClip(bytes, name);
    if (!clip) return clip.error();
    // The shared_ptr<void> keeps the deleter of the clip's real type, so dropping the type here
    // does not affect its destruction.
    return std::shared_ptr<void>(clip.value());
  });

  // Runs once the services above exist, since `init` may already use them to load the first scene.
  if (Status s = init(engine); !s) {
    log::error(s.error().message);
    return 1;
  }

  HarnessHost host;
  host.engine = &engine;
  host.input = &input;
  host.backend = backend.get();
  host.state = state;
  host.screenPointOf = [&](Node& n) { return eventSystem.screenPointOf(n); };

  int frames = 0;
  for (;;) {
    // Order matters: the input begins its frame, the backend's events go in, the script acts on
    // top of them, and only then does the engine's frame see the result.
    input.beginFrame();
    if (!backend->pollEvents(input)) break;
    if (harness && !harness->finished()) {
      if (harness->beforeFrame(host) == Harness::Step::Quit) {
        if (!harness->failure().empty()) std::fprintf(stderr, "%s\n", harness->failure().c_str());
        // In a window the game goes on after a script that simply ran out, until the player
        // closes it; "quit" and failures end the run.
        if (options.headless || harness->quitCommanded() || !harness->failure().empty()) return harness->exitStatus();
      }
    }
    engine.frame(backend->frameTime());
    // Asked after the frame, so a focus change made during it takes effect at once.
    backend->setTextInput(eventSystem.textInputWanted());
    if (engine.quitRequested()) return engine.quitStatus();
    // Frames are counted from the start, but the limit cannot cut off a running script: with
    // --frames 3 and a script still busy at frame 10, the loop goes on. As the count is raised
    // before the comparison, --frames 0 still runs one frame.
    if (options.frames && ++frames >= *options.frames && (!harness || harness->finished())) break;
  }
  return harness ? harness->exitStatus() : 0;
}

}  // namespace engine
