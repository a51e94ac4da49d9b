#include "engine/harness/harness.h"

#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/inspect.h"
#include "engine/core/log.h"
#include "engine/core/parse_int.h"
#include "engine/input/input.h"
#include "engine/platform/backend.h"
#include "engine/render/render.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr int kPrimaryPointer = -1;
constexpr int kDragSteps = 6;
constexpr int kDefaultWithin = 600;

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
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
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

// The number of words each command takes (min, max), and whether it needs frames.
struct CommandShape {
  const char* name;
  size_t minWords, maxWords;  // including the command word
};
constexpr CommandShape kCommands[] = {
    {"frames", 2, 2}, {"tap", 2, 2},        {"drag", 4, 4},       {"key", 2, 2},  {"type", 2, 2},
    {"until", 2, 99}, {"expect", 2, 99},    {"screenshot", 2, 2}, {"dump", 2, 2}, {"quit", 1, 2},
};

const CommandShape* shapeOf(const std::string& word) {
  for (const auto& s : kCommands)
    if (word == s.name) return &s;
  return nullptr;
}

void collectTree(const Node& n, const std::string& scene, json& out) {
  json entry = {{"scene", scene}, {"path", n.path()}, {"active", n.activeInHierarchy()}};
  for (const auto& c : n.components())
    if (auto* i = dynamic_cast<const Inspectable*>(c.get())) i->inspect(entry);
  out.push_back(std::move(entry));
  for (const auto& child : n.children()) collectTree(*child, scene, out);
}

}  // namespace

json dumpWorld(const HarnessHost& host) {
  json scenes = json::array(), tree = json::array();
  for (Scene* s : host.engine->scenes().scenes()) {
    scenes.push_back(s->name());
    for (const auto& r : s->roots()) collectTree(*r, s->name(), tree);
  }
  return {{"scenes", scenes}, {"tree", tree}, {"state", host.state ? host.state() : json::object()}};
}

Result<Harness> Harness::parse(const std::string& text, const std::string& source) {
  Harness h;
  h.source_ = source;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto words = tokenize(line);
    std::string where = source + ":" + std::to_string(number) + ": ";
    if (!words) return Error{where + words.error().message};
    if (words->empty() || words->front().starts_with("#")) continue;
    const CommandShape* shape = shapeOf(words->front());
    if (!shape) return Error{where + "unknown command \"" + words->front() + "\" (see --help)"};
    if (words->size() < shape->minWords || words->size() > shape->maxWords)
      return Error{where + "wrong number of arguments for \"" + words->front() + "\""};
    int n = 0;
    const std::string& cmd = words->front();
    if ((cmd == "frames" && (!parseInt((*words)[1], n) || n < 0)) ||
        (cmd == "drag" && (!parseInt((*words)[2], n) || !parseInt((*words)[3], n))) ||
        (cmd == "quit" && words->size() == 2 && !parseInt((*words)[1], n)))
      return Error{where + "\"" + cmd + "\" needs whole numbers"};
    h.commands_.push_back({number, std::move(words.value())});
  }
  return h;
}

Node* Harness::findNode(HarnessHost& host, const std::string& path) { return host.engine->scenes().findNode(path); }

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
    if (next_ >= commands_.size()) {
      finished_ = true;
      return Step::Quit;
    }
    const Command& c = commands_[next_];
    if (Outcome out = run(c, host)) {
      if (*out == Step::Quit) finished_ = true;
      return *out;
    }
    ++next_;
    counter_ = 0;
  }
  return Step::Quit;
}

Harness::Outcome Harness::run(const Command& c, HarnessHost& host) {
  const std::string& cmd = c.words[0];
  auto frame = [this]() -> Outcome {
    ++counter_;
    return Step::RunFrame;
  };

  if (cmd == "frames") {
    int n = std::stoi(c.words[1]);
    return counter_ < n ? frame() : Outcome{};
  }
  if (cmd == "tap" || cmd == "drag") {
    int dx = cmd == "drag" ? std::stoi(c.words[2]) : 0, dy = cmd == "drag" ? std::stoi(c.words[3]) : 0;
    int moves = cmd == "drag" ? kDragSteps : 0;
    if (counter_ == 0) {
      Node* n = findNode(host, c.words[1]);
      if (!n) return fail(c, "no node \"" + c.words[1] + "\" (a single name finds active nodes only)");
      auto at = host.screenPointOf ? host.screenPointOf(*n) : std::nullopt;
      if (!at) return fail(c, "node \"" + c.words[1] + "\" is not shown by any camera");
      dragAt_ = *at;
      host.input->pointerDown(kPrimaryPointer, dragAt_);
      return frame();
    }
    if (counter_ <= moves) {
      float t = static_cast<float>(counter_) / moves;
      host.input->pointerMove(kPrimaryPointer, dragAt_ + Vec2{dx * t, dy * t});
      return frame();
    }
    if (counter_ == moves + 1) {
      host.input->pointerUp(kPrimaryPointer, dragAt_ + Vec2{static_cast<float>(dx), static_cast<float>(dy)});
      return frame();
    }
    return {};
  }
  if (cmd == "key") {
    if (counter_ == 0) {
      host.input->keyDown(c.words[1]);
      return frame();
    }
    if (counter_ == 1) {
      host.input->keyUp(c.words[1]);
      return frame();
    }
    return {};
  }
  if (cmd == "type") {
    if (counter_ == 0) {
      host.input->text(c.words[1]);
      return frame();
    }
    return {};
  }
  if (cmd == "until" || cmd == "expect") {
    size_t end = c.words.size();
    int within = kDefaultWithin;
    if (cmd == "until" && end >= 4 && c.words[end - 2] == "within") {
      if (!parseInt(c.words[end - 1], within)) return fail(c, "\"within\" needs a number of frames");
      end -= 2;
    }
    std::string detail;
    auto holds = evaluate(c.words, 1, end, host, detail);
    if (!holds) return fail(c, holds.error().message);
    if (holds.value()) return {};
    if (cmd == "expect") return fail(c, "expectation failed" + (detail.empty() ? "" : ": " + detail));
    if (counter_ >= within) return fail(c, "still false after " + std::to_string(within) + " frames" + (detail.empty() ? "" : ": " + detail));
    return frame();
  }
  if (cmd == "screenshot") {
    const Bitmap& shot = host.backend->lastFrame();
    if (shot.empty()) return fail(c, "no frame has been presented yet (run a frame first)");
    if (Status s = savePng(shot, c.words[1]); !s) return fail(c, s.error().message);
    return {};
  }
  if (cmd == "dump") {
    std::ofstream out(c.words[1], std::ios::binary);
    out << dumpWorld(host).dump(2) << "\n";
    if (!out) return fail(c, "cannot write " + c.words[1]);
    return {};
  }
  if (cmd == "quit") {
    status_ = c.words.size() == 2 ? std::stoi(c.words[1]) : 0;
    quitCommanded_ = true;
    return Step::Quit;
  }
  return fail(c, "unknown command");
}

Result<bool> Harness::evaluate(const std::vector<std::string>& w, size_t from, size_t to, HarnessHost& host,
                               std::string& detail) {
  if (from < to && w[from] == "not") {
    auto inner = evaluate(w, from + 1, to, host, detail);
    if (!inner) return inner;
    return !inner.value();
  }
  size_t n = to - from;
  if (n == 0) return Error{"missing condition"};
  const std::string& kind = w[from];
  auto needs = [&](size_t count) -> Status {
    if (n != count) return Error{"condition \"" + kind + "\" takes " + std::to_string(count - 1) + " arguments"};
    return {};
  };
  if (kind == "exists" || kind == "active" || kind == "inactive") {
    if (Status s = needs(2); !s) return s.error();
    Node* node = findNode(host, w[from + 1]);
    if (kind == "exists") return node != nullptr;
    if (!node) {
      detail = "no node \"" + w[from + 1] + "\"";
      return kind == "inactive";
    }
    return node->activeInHierarchy() == (kind == "active");
  }
  if (kind == "scene") {
    if (Status s = needs(2); !s) return s.error();
    return host.engine->scenes().find(w[from + 1]) != nullptr;
  }
  if (kind == "text") {
    if (Status s = needs(4); !s) return s.error();
    const std::string& op = w[from + 2];
    if (op != "=" && op != "~") return Error{"\"text\" compares with = or ~"};
    Node* node = findNode(host, w[from + 1]);
    if (!node) {
      detail = "no node \"" + w[from + 1] + "\"";
      return false;
    }
    json entry = json::object();
    for (const auto& c : node->components())
      if (auto* i = dynamic_cast<const Inspectable*>(c.get())) i->inspect(entry);
    if (!entry.contains("text") || !entry["text"].is_string()) {
      detail = "node \"" + w[from + 1] + "\" shows no text";
      return false;
    }
    std::string text = entry["text"].get<std::string>();
    detail = "text is \"" + text + "\"";
    return op == "=" ? text == w[from + 3] : text.find(w[from + 3]) != std::string::npos;
  }
  if (kind == "state") {
    if (Status s = needs(4); !s) return s.error();
    if (w[from + 2] != "=") return Error{"\"state\" compares with ="};
    json expected;
    try {
      expected = json::parse(w[from + 3]);
    } catch (const json::exception&) {
      expected = w[from + 3];  // a bare word compares as text
    }
    json state = host.state ? host.state() : json::object();
    json::json_pointer ptr;
    try {
      ptr = json::json_pointer(w[from + 1]);
    } catch (const json::exception& e) {
      return Error{"bad JSON pointer \"" + w[from + 1] + "\""};
    }
    if (!state.contains(ptr)) {
      detail = "state has no " + w[from + 1];
      return false;
    }
    detail = w[from + 1] + " is " + state[ptr].dump();
    return state[ptr] == expected;
  }
  return Error{"unknown condition \"" + kind + "\""};
}

}  // namespace engine
