/*
 * Plays a text script against a running engine, frame by frame. The parser checks word counts and
 * whole numbers against the command table before anything runs, so handlers can index their fixed
 * words and convert numbers directly. Each frame the current command's handler is called again and
 * answers with a frame to run, nothing (go on to the next command at once) or the end of the run.
 * Between calls a handler remembers only the frame counter and the point of the last press.
 * Conditions go through their own table when their command runs, and a poll-driven event source
 * connects all this to the game loop.
 */
#include "engine/harness/harness.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/inspect.h"
#include "engine/core/log.h"
#include "engine/core/parse_int.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/platform/services.h"
#include "engine/render/render.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr int kPrimaryPointer = -1;
// Frames of movement between press and release, so a drag takes 8 frames: one press, 6 moves, one
// release.
constexpr int kDragSteps = 6;
// Frames a waiting command allows when it has no "within N".
constexpr int kDefaultWithin = 600;
constexpr int kTapEvery = 10;  // frames from one tap of "tap PATH until" to the next

// Splits a line into words; "double quoted" words may hold spaces and \" or \\ escapes.
Result<std::vector<std::string>> tokenize(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string word;
    // A quote counts only at the start of a word: ab"c d" gives the two words ab"c and d". An
    // empty pair of quotes still makes a word, so an empty argument can be passed.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The character after a backslash is taken as it is, so \n gives the letter n, not a line
        // break.
        if (c == '\\' && i < line.size()) c = line[i++];
        word += c;
      }
      if (!closed) return Error{"unterminated quoted text"};
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}


// Adds a node before its children, inactive nodes included. All inspectable components of a node
// write into the same entry, so their fields sit side by side with "scene", "path" and "active".
void collectTree(const Node& n, const std::string& scene, json& out) {
  json entry = {{"scene", scene}, {"path", n.path()}, {"active", n.activeInHierarchy()}};
  for (const auto& c : n.components())
    if (auto* i = dynamic_cast<const Inspectable*>(c.get())) i->inspect(entry);
  out.push_back(std::move(entry));
  for (const auto& child : n.children()) collectTree(*child, scene, out);
}

}  // namespace

// Without a state callback "state" is an empty object, so the dump has the same three keys either
// way.
json dumpWorld(const HarnessHost& host) {
  json scenes = json::array(), tree = json::array();
  for (Scene* s : host.engine->scenes().scenes()) {
    scenes.push_back(s->name());
    for (const auto& r : s->roots()) collectTree(*r, s->name(), tree);
  }
  return {{"scenes", scenes}, {"tree", tree}, {"state", host.state ? host.state() : json::object()}};
}

// ---------------------------------------------------------------------------------------------
// The keyword tables

struct Harness::CommandSpec {
  const char* name;
  size_t minWords, maxWords;  // including the command word
  uint32_t numbers;           // bit i set: word i, when present, is a whole number
  bool nonNegative;           // ... and not below zero
  const char* usage;
  const char* help;
  // Called once per frame while the command is current; the handler tells the calls apart by
  // counter_.
  Outcome (*run)(Harness&, const Command&, HarnessHost&);
};

// The word count is exact and leaves out a leading "not" and a trailing "within N", which are
// taken off before the test is called.
struct Harness::ConditionSpec {
  const char* name;
  size_t words;  // including the condition word
  const char* usage;
  const char* help;
  // An Error means the condition itself is malformed and ends the run. A plain false is an answer,
  // and `detail` then carries what was seen, for the failure message.
  Result<bool> (*test)(Harness&, std::span<const std::string> w, HarnessHost&, std::string& detail);
};

// Nested in Harness so that the handlers can reach its private members. The handlers have to stand
// above the table that names them, because a static member's initializer sees only what the class
// has declared so far.
struct Harness::Steps {
  static Outcome frame(Harness& h) {
    // Counting here makes counter_ the number of frames the command has already asked for, so its
    // first call sees 0.
    ++h.counter_;
    return Step::RunFrame;
  }

  static Outcome frames(Harness& h, const Command& c, HarnessHost&) {
    // "frames 3" asks for a frame at counts 0, 1 and 2 and ends at 3, in the same call that starts
    // the next command. "frames 0" lets no frame pass.
    return h.counter_ < std::stoi(c.words[1]) ? frame(h) : Outcome{};
  }

  // tap is a drag without movement: press, (moves), release, one frame each.
  // The pointer goes down on the centre of the node the command names.
  static Outcome pressOn(Harness& h, const Command& c, HarnessHost& host) {
    Node* n = h.findNode(host, c.words[1]);
    if (!n) return h.fail(c, "no node \"" + c.words[1] + "\" (a single name finds active nodes only)");
    // With no screenPointOf callback every node counts as not shown, and the command fails.
    auto at = host.screenPointOf ? host.screenPointOf(*n) : std::nullopt;
    if (!at) return h.fail(c, "node \"" + c.words[1] + "\" is not shown by any camera");
    // Kept for the later frames: moves and the release start from this point and do not look the
    // node up again, so it may move or disappear after the press.
    h.dragAt_ = *at;
    host.input->pointerDown(kPrimaryPointer, h.dragAt_);
    return frame(h);
  }
  static Outcome press(Harness& h, const Command& c, HarnessHost& host, int dx, int dy, int moves) {
    // With 6 moves, count 0 presses, 1 to 6 move, 7 releases and 8 ends the command. With 0 moves
    // (a tap), count 0 presses, 1 releases and 2 ends it.
    if (h.counter_ == 0) return pressOn(h, c, host);
    if (h.counter_ <= moves) {
      // Reached only with moves of at least 1, so the division is defined. For a DX of 60 the six
      // moves land at 10, 20, ... 60, and the release repeats the last point.
      float t = static_cast<float>(h.counter_) / moves;
      host.input->pointerMove(kPrimaryPointer, h.dragAt_ + Vec2{dx * t, dy * t});
      return frame(h);
    }
    if (h.counter_ == moves + 1) {
      host.input->pointerUp(kPrimaryPointer, h.dragAt_ + Vec2{static_cast<float>(dx), static_cast<float>(dy)});
      return frame(h);
    }
    return {};
  }
  static Outcome tap(Harness& h, const Command& c, HarnessHost& host) {
    return c.words.size() == 2 ? press(h, c, host, 0, 0, 0) : tapUntil(h, c, host);
  }
  // tap PATH until CONDITION [within N]: the condition is looked at before every tap; while it
  // does not hold, a tap (down, up) and a pause, kTapEvery frames in all, again and again.
  static Outcome tapUntil(Harness& h, const Command& c, HarnessHost& host) {
    // The table admits any count from 2 to 99 words, so the three-word form and a wrong third word
    // are caught here, when the command runs.
    if (c.words[2] != "until" || c.words.size() < 4) return h.fail(c, "usage: tap PATH [until CONDITION [within N]]");
    // Counts 0, 10, 20 ... test the condition and press, 1, 11, 21 ... release, and the rest only
    // let frames pass.
    int step = h.counter_ % kTapEvery;
    if (step == 1) {
      // Released without looking at the condition, so the command cannot succeed or time out with
      // the pointer still down.
      host.input->pointerUp(kPrimaryPointer, h.dragAt_);
      return frame(h);
    }
    if (step != 0) return frame(h);
    Outcome failed;
    // The condition starts at word 3, after "tap PATH until". If it holds at count 0, the node is
    // never tapped.
    if (conditionHolds(h, c, host, 3, true, failed)) return {};
    return failed ? failed : pressOn(h, c, host);
  }
  static Outcome drag(Harness& h, const Command& c, HarnessHost& host) {
    return press(h, c, host, std::stoi(c.words[2]), std::stoi(c.words[3]), kDragSteps);
  }

  // "Ctrl+Shift+Left": the modifiers go down first and up last, around the key.
  static std::vector<std::string> chord(const std::string& word) {
    static constexpr std::pair<const char*, const char*> kAliases[] = {
        {"Ctrl", "Left Ctrl"}, {"Shift", "Left Shift"}, {"Alt", "Left Alt"}};
    std::vector<std::string> keys;
    for (size_t from = 0;;) {
      size_t plus = word.find('+', from);
      keys.push_back(word.substr(from, plus == std::string::npos ? std::string::npos : plus - from));
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
    // A key whose own name holds "+" ("Keypad +") stays whole.
    if (keys.size() < 2 || std::ranges::any_of(keys, &std::string::empty)) return {word};
    // Only real chords get here: "Ctrl+V" becomes "Left Ctrl" and "V", while a single word was
    // returned as written.
    for (auto& k : keys)
      for (auto [alias, name] : kAliases)
        if (k == alias) k = name;
    return keys;
  }

  static Outcome key(Harness& h, const Command& c, HarnessHost& host) {
    // Split again on each call, as nothing is stored between frames; the same word gives the same
    // keys, so the release matches the press.
    std::vector<std::string> keys = chord(c.words[1]);
    if (h.counter_ == 0) {
      for (const auto& k : keys) host.input->keyDown(k);
      return frame(h);
    }
    if (h.counter_ == 1) {
      for (auto k = keys.rbegin(); k != keys.rend(); ++k) host.input->keyUp(*k);
      return frame(h);
    }
    return {};
  }

  static Outcome clipboard(Harness&, const Command& c, HarnessHost&) {
    // Takes no frame, so the next command runs in the same poll.
    platform::setClipboardText(c.words[1]);
    return {};
  }

  static Outcome type(Harness& h, const Command& c, HarnessHost& host) {
    // The frame after the text gives the game a chance to take it in before the next command looks
    // at the result.
    if (h.counter_ == 0) {
      host.input->text(c.words[1]);
      return frame(h);
    }
    return {};
  }

  // The condition in the command's words from `from` on (a waiting command's may end in "within
  // N"): true when it holds; false while it may still come, or with `failed` set when it cannot
  // (a bad condition, an expectation that fails, a wait that ran out).
  static bool conditionHolds(Harness& h, const Command& c, HarnessHost& host, size_t from, bool wait, Outcome& failed) {
    size_t end = c.words.size();
    int within = kDefaultWithin;
    // Needs at least one condition word before "within N". For "until exists Menu within 50",
    // `from` is 1 and `end` drops from 5 to 3, leaving "exists Menu".
    if (wait && end >= from + 3 && c.words[end - 2] == "within") {
      if (!parseInt(c.words[end - 1], within)) {
        failed = h.fail(c, "\"within\" needs a number of frames");
        return false;
      }
      end -= 2;
    }
    std::string detail;
    auto holds = h.evaluate(c.words, from, end, host, detail);
    // A malformed condition fails at once even when waiting, since more frames cannot mend it.
    if (!holds) {
      failed = h.fail(c, holds.error().message);
      return false;
    }
    // Tested before the limit, so "until ... within 50" still succeeds if the condition comes true
    // after exactly 50 frames.
    if (holds.value()) return true;
    std::string why = detail.empty() ? "" : ": " + detail;
    if (!wait) failed = h.fail(c, "expectation failed" + why);
    else if (h.counter_ >= within) failed = h.fail(c, "still false after " + std::to_string(within) + " frames" + why);
    return false;
  }
  static Outcome check(Harness& h, const Command& c, HarnessHost& host, bool wait) {
    Outcome failed;
    if (conditionHolds(h, c, host, 1, wait, failed)) return {};
    // Without waiting, a false condition has always set `failed`, so only "until" gets as far as
    // asking for a frame.
    return failed ? failed : frame(h);
  }
  static Outcome until(Harness& h, const Command& c, HarnessHost& host) { return check(h, c, host, true); }
  static Outcome expect(Harness& h, const Command& c, HarnessHost& host) { return check(h, c, host, false); }

  static Outcome screenshot(Harness& h, const Command& c, HarnessHost& host) {
    // The script runs before the engine's frame, so this is the picture of an earlier one: a
    // prefab instantiated just before does not show until a frame has run.
    const Bitmap& shot = host.backend->lastFrame();
    if (shot.empty()) return h.fail(c, "no frame has been presented yet (run a frame first)");
    if (Status s = savePng(shot, c.words[1]); !s) return h.fail(c, s.error().message);
    return {};
  }

  static Outcome dump(Harness& h, const Command& c, HarnessHost& host) {
    std::ofstream out(c.words[1], std::ios::binary);
    out << dumpWorld(host).dump(2) << "\n";
    // A failed open leaves the stream in a failed state through the writes, so this one check
    // reports it too.
    if (!out) return h.fail(c, "cannot write " + c.words[1]);
    return {};
  }

  static Outcome instantiate(Harness& h, const Command& c, HarnessHost& host) {
    if (auto made = host.engine->scenes().instantiate(c.words[1], nullptr); !made)
      return h.fail(c, made.error().message);
    return {};
  }

  static Outcome quit(Harness& h, const Command& c, HarnessHost&) {
    h.status_ = c.words.size() == 2 ? std::stoi(c.words[1]) : 0;
    // Makes ScriptSource end the run even when running out of commands would not.
    h.quitCommanded_ = true;
    return Step::Quit;
  }

  // Word counts include the command itself. In `numbers`, 0b10 marks word 1 and 0b1100 marks words
  // 2 and 3, the DX and DY of a drag. Commands that take a condition allow up to 99 words, because
  // its length is checked only when it is evaluated.
  static constexpr CommandSpec kCommands[] = {
      {"frames", 2, 2, 0b10, true, "frames N", "run N frames", frames},
      {"tap", 2, 99, 0, false, "tap PATH [until CONDITION [within N]]",
       "press and release the primary pointer on a node's centre; with until, again every 10 frames while CONDITION does not hold (at most N frames, default 600)", tap},
      {"drag", 4, 4, 0b1100, false, "drag PATH DX DY", "press on a node, move by DX, DY screen pixels, release", drag},
      {"key", 2, 2, 0, false, "key NAME", "press and release a key (Return, Backspace, Left, A, Escape, AC Back, Ctrl+V, ...)", key},
      {"clipboard", 2, 2, 0, false, "clipboard TEXT", "put text on the clipboard (as if copied elsewhere)", clipboard},
      {"type", 2, 2, 0, false, "type TEXT", "type text (quote it when it holds spaces)", type},
      {"until", 2, 99, 0, false, "until CONDITION [within N]", "run frames until CONDITION holds (at most N, default 600)", until},
      {"expect", 2, 99, 0, false, "expect CONDITION", "fail unless CONDITION holds now", expect},
      {"screenshot", 2, 2, 0, false, "screenshot FILE.png", "save the last presented frame", screenshot},
      {"dump", 2, 2, 0, false, "dump FILE.json", "write the loaded scenes, the node tree and the game state", dump},
      {"instantiate", 2, 2, 0, false, "instantiate PREFAB", "add a prefab (e.g. prefabs/Menu) to the root scene", instantiate},
      {"quit", 1, 2, 0b10, false, "quit [STATUS]", "end the run", quit},
  };

  static const CommandSpec* command(const std::string& word) {
    for (const auto& s : kCommands)
      if (word == s.name) return &s;
    return nullptr;
  }

  // Serves three keywords, told apart by w[0]. For a missing node "exists" and "active" are false
  // and "inactive" is true.
  static Result<bool> node(Harness& h, std::span<const std::string> w, HarnessHost& host, std::string& detail) {
    Node* node = h.findNode(host, w[1]);
    if (w[0] == "exists") return node != nullptr;
    if (!node) {
      detail = "no node \"" + w[1] + "\"";
      return w[0] == "inactive";
    }
    return node->activeInHierarchy() == (w[0] == "active");
  }

  static Result<bool> scene(Harness&, std::span<const std::string> w, HarnessHost& host, std::string&) {
    return host.engine->scenes().find(w[1]) != nullptr;
  }

  static Result<bool> text(Harness& h, std::span<const std::string> w, HarnessHost& host, std::string& detail) {
    const std::string& op = w[2];
    // Checked before the node is looked up, so a wrong operator ends the run at once instead of
    // waiting for a node to appear.
    if (op != "=" && op != "~") return Error{"\"text\" compares with = or ~"};
    Node* node = h.findNode(host, w[1]);
    if (!node) {
      detail = "no node \"" + w[1] + "\"";
      return false;
    }
    // Reads the same fields that a dump shows, so a node has text here exactly when its entry has
    // a string under "text".
    json entry = json::object();
    for (const auto& c : node->components())
      if (auto* i = dynamic_cast<const Inspectable*>(c.get())) i->inspect(entry);
    if (!entry.contains("text") || !entry["text"].is_string()) {
      detail = "node \"" + w[1] + "\" shows no text";
      return false;
    }
    std::string shown = entry["text"].get<std::string>();
    // Set even when the comparison holds, because under "not" that is the failing case and the
    // message needs the text.
    detail = "text is \"" + shown + "\"";
    return op == "=" ? shown == w[3] : shown.find(w[3]) != std::string::npos;
  }

  static Result<bool> state(Harness&, std::span<const std::string> w, HarnessHost& host, std::string& detail) {
    if (w[2] != "=") return Error{"\"state\" compares with ="};
    json expected;
    try {
      // The word 3 parses as a number and does not equal the text "3"; to compare with that text,
      // the script writes "\"3\"" so that the inner quotes reach the parser.
      expected = json::parse(w[3]);
    } catch (const json::exception&) {
      expected = w[3];  // a bare word compares as text
    }
    json state = host.state ? host.state() : json::object();
    json::json_pointer ptr;
    try {
      // A pointer that is not empty has to begin with "/", otherwise the constructor throws and
      // the condition counts as malformed.
      ptr = json::json_pointer(w[1]);
    } catch (const json::exception& e) {
      return Error{"bad JSON pointer \"" + w[1] + "\""};
    }
    // Has to come before state[ptr], which on a non-const json may add a missing key as null
    // instead of reporting it.
    if (!state.contains(ptr)) {
      detail = "state has no " + w[1];
      return false;
    }
    detail = w[1] + " is " + state[ptr].dump();
    return state[ptr] == expected;
  }

  static Result<bool> clipboardHolds(Harness&, std::span<const std::string> w, HarnessHost&, std::string& detail) {
    if (w[1] != "=") return Error{"\"clipboard\" compares with ="};
    std::string held = platform::clipboardText();
    detail = "the clipboard holds \"" + held + "\"";
    return held == w[2];
  }

  static Result<bool> opened(Harness&, std::span<const std::string> w, HarnessHost&, std::string& detail) {
    std::vector<std::string> all = platform::recordedOpens();
    detail = std::to_string(all.size()) + " opened";
    for (const auto& a : all) detail += " \"" + a + "\"";
    // Matches a whole entry, not a part of one; the detail lists them all so that a near miss can
    // be seen.
    return std::ranges::find(all, w[1]) != all.end();
  }

  static constexpr ConditionSpec kConditions[] = {
      {"exists", 2, "exists PATH", "a node of that path is loaded", node},
      {"active", 2, "active PATH", "... and active in the tree", node},
      {"inactive", 2, "inactive PATH", "it is inactive or missing", node},
      {"scene", 2, "scene NAME", "a scene of that name is loaded", scene},
      {"text", 4, "text PATH = \"TEXT\"", "the node shows that text (~ \"PART\": contains it)", text},
      {"state", 4, "state /json/pointer = VALUE", "the dump's state holds VALUE (JSON, or a bare word)", state},
      {"clipboard", 3, "clipboard = \"TEXT\"", "the clipboard holds that text", clipboardHolds},
      {"opened", 2, "opened \"URL\"", "the run asked the browser for that page (headless runs record it)", opened},
  };

  static const ConditionSpec* condition(const std::string& word) {
    for (const auto& s : kConditions)
      if (word == s.name) return &s;
    return nullptr;
  }
};

// Nothing runs until the whole script has passed, so a misspelt command on the last line stops it
// before the first. Conditions are not looked at here; a mistake in one appears when its command
// is reached.
Result<Harness> Harness::parse(const std::string& text, const std::string& source) {
  Harness h;
  h.source_ = source;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so messages give the line as an editor shows it.
    ++number;
    auto words = tokenize(line);
    std::string where = source + ":" + std::to_string(number) + ": ";
    if (!words) return Error{where + words.error().message};
    // Only the first word decides; a "#" further along the line is an ordinary argument.
    if (words->empty() || words->front().starts_with("#")) continue;
    const CommandSpec* spec = Steps::command(words->front());
    if (!spec) return Error{where + "unknown command \"" + words->front() + "\" (see --help)"};
    if (words->size() < spec->minWords || words->size() > spec->maxWords)
      return Error{where + "wrong number of arguments for \"" + words->front() + "\""};
    for (size_t i = 1; i < words->size(); ++i) {
      int n = 0;
      if (((spec->numbers >> i) & 1u) && (!parseInt((*words)[i], n) || (spec->nonNegative && n < 0)))
        return Error{where + "\"" + words->front() + "\" needs whole numbers"};
    }
    h.commands_.push_back({number, std::move(words.value())});
  }
  return h;
}

Node* Harness::findNode(HarnessHost& host, const std::string& path) { return host.engine->scenes().findNode(path); }

// Records the failure and returns Quit, so a handler can return the call directly. The words are
// joined again without their quotes, as in: demo.txt:12: expect active Menu: expectation failed:
// no node "Menu".
Harness::Step Harness::fail(const Command& c, const std::string& why) {
  std::string text;
  for (const auto& w : c.words) text += (text.empty() ? "" : " ") + w;
  failure_ = source_ + ":" + std::to_string(c.line) + ": " + text + ": " + why;
  status_ = 1;
  finished_ = true;
  return Step::Quit;
}

Harness::Step Harness::beforeFrame(HarnessHost& host) {
  while (!finished_) {
    // Running out of commands leaves the status at 0 and the failure message empty; an empty
    // script ends this way on the first call.
    if (next_ >= commands_.size()) {
      finished_ = true;
      return Step::Quit;
    }
    const Command& c = commands_[next_];
    // A handler that wants a frame leaves next_ where it is, so the same command is called again
    // next time.
    if (Outcome out = run(c, host)) {
      if (*out == Step::Quit) finished_ = true;
      return *out;
    }
    ++next_;
    // Reset together with the step to the next command, since handlers take a count of 0 as their
    // first call.
    counter_ = 0;
  }
  return Step::Quit;
}

Harness::Outcome Harness::run(const Command& c, HarnessHost& host) {
  return (*Steps::command(c.words[0])->run)(*this, c, host);  // parse() admits known commands only
}

Result<bool> Harness::evaluate(const std::vector<std::string>& w, size_t from, size_t to, HarnessHost& host,
                               std::string& detail) {
  // Strips one "not" and evaluates the rest, so "not not" cancels out. An error is passed on as it
  // is, never turned into true.
  if (from < to && w[from] == "not") {
    auto inner = evaluate(w, from + 1, to, host, detail);
    if (!inner) return inner;
    return !inner.value();
  }
  size_t n = to - from;
  if (n == 0) return Error{"missing condition"};
  const ConditionSpec* spec = Steps::condition(w[from]);
  if (!spec) return Error{"unknown condition \"" + w[from] + "\""};
  // The exact count is what lets the tests index their words without checking.
  if (n != spec->words)
    return Error{"condition \"" + w[from] + "\" takes " + std::to_string(spec->words - 1) + " arguments"};
  return (*spec->test)(*this, std::span(w).subspan(from, n), host, detail);
}

std::string Harness::usage() {
  std::string text = "Automation script, one command per line (\"#\" starts a comment):\n";
  for (const CommandSpec& c : Steps::kCommands) {
    std::string line = std::string("  ") + c.usage;
    // Pads the usage to 30 columns so that the help texts line up; a longer one gets a single
    // space instead.
    line.resize(std::max<size_t>(line.size() + 1, 30), ' ');
    text += line + c.help + "\n";
  }
  text += "Conditions (each may start with \"not\"):\n";
  for (const ConditionSpec& c : Steps::kConditions) {
    std::string line = std::string("  ") + c.usage;
    line.resize(std::max<size_t>(line.size() + 1, 30), ' ');
    text += line + c.help + "\n";
  }
  text +=
      "PATH names nodes from a scene root separated by \"/\"; a single name finds the first active\n"
      "node of that name. A failed expect, an until that runs out or a script error ends the run\n"
      "with status 1 and names the line and the reason.\n";
  return text;
}

ScriptSource::ScriptSource(Harness harness, HarnessHost host, bool endWhenDone)
    : harness_(std::move(harness)), host_(std::move(host)), endWhenDone_(endWhenDone) {}

bool ScriptSource::pollEvents(Input& input) {
  // Reached when the script has run out but the game goes on. The caller has to stop at the first
  // false, because polls after the end return true.
  if (harness_.finished()) return true;
  // Set before the script runs, as taps, drags, keys and typing all write to this input.
  host_.input = &input;
  if (harness_.beforeFrame(host_) == Harness::Step::RunFrame) return true;
  // Printed once, since a finished script returns above.
  if (!harness_.failure().empty()) std::fprintf(stderr, "%s\n", harness_.failure().c_str());
  // False ends the run: after a failure, after "quit", or when the script ran out and endWhenDone
  // is set.
  return !(endWhenDone_ || harness_.quitCommanded() || !harness_.failure().empty());
}

}  // namespace engine
