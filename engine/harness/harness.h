// The automation harness: a small script language that drives the game frame by frame, the
// way a player would (taps, drags, keys, typing), and checks what it shows.
//
// Its commands and conditions, with their usage, are the keyword tables in harness.cpp;
// Harness::usage() prints them (the program's --help). Lines starting with "#" are comments;
// "double quoted" words may hold spaces. A failed expectation, an until that runs out or a
// script error ends the run with status 1, naming the line.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/input/event_source.h"

namespace engine {

class Engine;
class Input;
class Backend;
class Node;

// What the harness needs from the program that runs it.
struct HarnessHost {
  Engine* engine = nullptr;
  Input* input = nullptr;
  Backend* backend = nullptr;
  // A node's centre in screen pixels (top-left origin), if it is shown by some camera.
  std::function<std::optional<Vec2>(Node&)> screenPointOf;
  // The "state" object of a dump.
  std::function<nlohmann::json()> state;
};

// The dump of the loaded scenes: {"scenes": [...], "tree": [{"scene", "path", "active", ...}], "state": {...}}.
nlohmann::json dumpWorld(const HarnessHost& host);

class Harness {
 public:
  struct Command {
    int line = 0;
    std::vector<std::string> words;
  };

  // Parses a script; errors name the source and line.
  static Result<Harness> parse(const std::string& text, const std::string& source);

  enum class Step { RunFrame, Quit };
  // Called once per frame after the backend's events and before Engine::frame: runs commands
  // until one needs a frame to pass. Returns Quit when the script ends or fails.
  Step beforeFrame(HarnessHost& host);

  bool finished() const { return finished_; }
  // 0 when every expectation held (or the status of "quit N"); 1 after a failure.
  int exitStatus() const { return status_; }
  // The failure message ("script.txt:12: ..."), empty when none.
  const std::string& failure() const { return failure_; }
  // True when the script ended with "quit" (not by running out of commands).
  bool quitCommanded() const { return quitCommanded_; }

  // The language's reference (commands, conditions, paths), generated from its keyword tables;
  // programs print it in their --help.
  static std::string usage();

 private:
  struct CommandSpec;
  struct ConditionSpec;
  struct Steps;  // the keyword tables and what each keyword does (harness.cpp)

  using Outcome = std::optional<Step>;  // a step to return, or nothing to go to the next command
  Outcome run(const Command& c, HarnessHost& host);
  Result<bool> evaluate(const std::vector<std::string>& words, size_t from, size_t to, HarnessHost& host, std::string& detail);
  Step fail(const Command& c, const std::string& why);
  Node* findNode(HarnessHost& host, const std::string& path);

  std::string source_;
  std::vector<Command> commands_;
  size_t next_ = 0;
  int counter_ = 0;  // frames or phases spent in the current command
  Vec2 dragAt_;
  bool finished_ = false;
  bool quitCommanded_ = false;
  int status_ = 0;
  std::string failure_;
};

// Plays a script as input, the way a window delivers the player's: each poll runs the script up
// to the command that needs the next frame, and prints the failure (if any) when it ends.
class ScriptSource : public EventSource {
 public:
  // endWhenDone: a script that simply runs out ends the run (headless); otherwise only "quit"
  // and failures do, and the game goes on until the player closes the window.
  ScriptSource(Harness harness, HarnessHost host, bool endWhenDone);
  bool pollEvents(Input& input) override;

  bool finished() const { return harness_.finished(); }
  int exitStatus() const { return harness_.exitStatus(); }

 private:
  Harness harness_;
  HarnessHost host_;
  bool endWhenDone_;
};

}  // namespace engine
