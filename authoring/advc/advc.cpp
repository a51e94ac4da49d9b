#include "authoring/advc/advc.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "src/script/adv_data.h"

namespace advc {
namespace {

using engine::Error;

struct Line {
  int number = 0;
  bool indented = false;
  std::vector<std::string> words;  // split on blanks
  std::string text;                // the line without its indentation
};

// The text after the first `n` words of a line, without the blanks that follow them.
std::string restAfter(const std::string& text, size_t n) {
  size_t p = 0;
  for (size_t k = 0; k < n; ++k) {
    p = text.find_first_not_of(" \t", p);
    p = text.find_first_of(" \t", p);
    if (p == std::string::npos) return {};
  }
  p = text.find_first_not_of(" \t", p);
  return p == std::string::npos ? std::string() : text.substr(p);
}

std::vector<Line> splitLines(const std::string& source) {
  std::vector<Line> out;
  std::istringstream in(source);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    ++n;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // " # " starts a comment; a "#" inside a word ("<color=#FF8800>", "No.#3") does not.
    if (size_t p = raw.find(" # "); p != std::string::npos) raw.erase(p);
    if (raw.ends_with(" #")) raw.erase(raw.size() - 2);
    raw.erase(raw.find_last_not_of(" \t") + 1);
    size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '#') continue;
    Line l;
    l.number = n;
    l.indented = start > 0;
    l.text = raw.substr(start);
    std::istringstream words(l.text);
    for (std::string w; words >> w;) l.words.push_back(w);
    out.push_back(std::move(l));
  }
  return out;
}

struct Character {
  int32_t id = 0;
  std::map<std::string, std::string> names;  // language -> display name
  std::map<std::string, int32_t> faces;
  int declaredAt = 0;
};

struct Function {
  int32_t number = 0;
  int args = 0;
};

// A line or a choice text in every language.
using Texts = std::map<std::string, std::string>;

class Compiler {
 public:
  Compiler(std::string file) : file_(std::move(file)) {}

  engine::Result<Compiled> run(const std::string& source) {
    lines_ = splitLines(source);
    for (i_ = 0; i_ < lines_.size();) {
      if (auto s = statement(); !s) return s.error();
    }
    for (const auto& [name, label] : labels_)
      if (!label.defined) return Error{file_ + ":" + std::to_string(label.firstUse) + ": undefined label \"" + name + "\""};
    if (languages_.empty()) return Error{file_ + ": no \"languages\" line"};
    return finish();
  }

 private:
  struct Label {
    int32_t id = 0;
    bool defined = false;
    int firstUse = 0;
  };

  Error error(const Line& l, const std::string& what) const { return Error{file_ + ":" + std::to_string(l.number) + ": " + what}; }

  bool parseInt(const std::string& s, int32_t& out) const {
    try {
      size_t used = 0;
      long long v = std::stoll(s, &used);
      if (used != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
      out = static_cast<int32_t>(v);
      return true;
    } catch (...) {
      return false;
    }
  }

  engine::Status need(const Line& l, size_t count, const char* usage) const {
    if (l.words.size() != count) return error(l, std::string("usage: ") + usage);
    return {};
  }

  engine::Status number(const Line& l, size_t index, int32_t& out) const {
    if (index >= l.words.size() || !parseInt(l.words[index], out))
      return error(l, "\"" + (index < l.words.size() ? l.words[index] : std::string()) + "\" is not a whole number");
    return {};
  }

  void emit(std::initializer_list<int32_t> words) { words_.insert(words_.end(), words); }

  engine::Result<const Character*> character(const Line& l, const std::string& name, bool mustBeLoaded) const {
    auto it = characters_.find(name);
    if (it == characters_.end()) return error(l, "unknown character \"" + name + "\" (define it first)");
    if (mustBeLoaded && !loadedCharacters_.count(name))
      return error(l, "character \"" + name + "\" was never loaded (\"load character " + name + "\" first)");
    return &it->second;
  }

  engine::Result<int32_t> face(const Line& l, const Character& c, const std::string& name) const {
    auto it = c.faces.find(name);
    if (it != c.faces.end()) return it->second;
    int32_t n = 0;
    if (parseInt(name, n) && n >= 1) return n;
    return error(l, "character has no face \"" + name + "\"");
  }

  int32_t labelUse(const Line& l, const std::string& name) {
    auto [it, fresh] = labels_.try_emplace(name);
    if (fresh) {
      it->second.id = static_cast<int32_t>(labels_.size());
      it->second.firstUse = l.number;
    }
    return it->second.id;
  }

  engine::Result<int32_t> flag(const Line& l, const std::string& name) const {
    auto it = flags_.find(name);
    if (it != flags_.end()) return it->second;
    int32_t n = 0;
    if (parseInt(name, n) && n >= 0) return n;
    return error(l, "unknown flag \"" + name + "\" (define flag NAME BIT)");
  }

  // Language lines ("ja TEXT") following the current line; stops at anything else.
  engine::Result<Texts> texts(const Line& owner) {
    Texts out;
    while (i_ < lines_.size() && lines_[i_].indented && lines_[i_].words.size() >= 1 &&
           std::find(languages_.begin(), languages_.end(), lines_[i_].words[0]) != languages_.end()) {
      const Line& l = lines_[i_];
      auto text = lineText(l, restAfter(l.text, 1));
      if (!text) return text.error();
      if (out.count(l.words[0])) return error(l, "a second \"" + l.words[0] + "\" text for the same line");
      out[l.words[0]] = std::move(text.value());
      ++i_;
    }
    for (const auto& lang : languages_)
      if (!out.count(lang)) return error(owner, "the text has no \"" + lang + "\" line");
    return out;
  }

  // A line as the game stores it: "\n" becomes a line break and {base|reading} becomes
  // <ruby=reading>base</ruby>.
  engine::Result<std::string> lineText(const Line& l, const std::string& written) const {
    std::string out;
    for (size_t i = 0; i < written.size(); ++i) {
      char c = written[i];
      if (c == '\\' && i + 1 < written.size() && written[i + 1] == 'n') {
        out += '\n';
        ++i;
      } else if (c == '{') {
        size_t bar = written.find('|', i), close = written.find('}', i);
        if (bar == std::string::npos || close == std::string::npos || bar > close || bar == i + 1 || close == bar + 1)
          return error(l, "ruby is written {base|reading}");
        out += "<ruby=" + written.substr(bar + 1, close - bar - 1) + ">" + written.substr(i + 1, bar - i - 1) + "</ruby>";
        i = close;
      } else if (c == '}') {
        return error(l, "a \"}\" without its \"{\" (ruby is written {base|reading})");
      } else {
        out += c;
      }
    }
    return out;
  }

  int32_t addText(Texts t) {
    lineTexts_.push_back(std::move(t));
    return static_cast<int32_t>(lineTexts_.size());
  }

  engine::Status statement() {
    const Line& l = lines_[i_++];
    if (l.indented) return error(l, "unexpected indented line");
    const std::string& w0 = l.words[0];
    auto w = [&](size_t k) -> const std::string& { return l.words[k]; };

    if (w0 == "languages") {
      if (l.words.size() < 2) return error(l, "usage: languages CODE...");
      for (size_t k = 1; k < l.words.size(); ++k) {
        if (languageColumn(w(k)).empty()) return error(l, "unknown language code \"" + w(k) + "\"");
        languages_.push_back(w(k));
      }
      return {};
    }
    if (w0 == "define") return define(l);
    if (w0 == "load") {
      if (auto s = need(l, 3, "load character NAME | load background NAME"); !s) return s;
      if (w(1) == "character") {
        auto c = character(l, w(2), false);
        if (!c) return c.error();
        loadedCharacters_.insert(w(2));
        emit({ADV_DATA_KIND_LOAD_CHARA, c.value()->id});
        return {};
      }
      if (w(1) == "background") {
        auto it = backgrounds_.find(w(2));
        if (it == backgrounds_.end()) return error(l, "unknown background \"" + w(2) + "\"");
        loadedBackgrounds_.insert(w(2));
        emit({ADV_DATA_KIND_LOAD_BG, it->second});
        return {};
      }
      return error(l, "usage: load character NAME | load background NAME");
    }
    if (w0 == "wait") {
      if (auto s = need(l, 2, "wait load | wait moves"); !s) return s;
      if (w(1) == "load") emit({ADV_DATA_KIND_LOAD_WAIT});
      else if (w(1) == "moves") emit({ADV_DATA_KIND_CHARA_MOVE_WAIT});
      else return error(l, "usage: wait load | wait moves");
      return {};
    }
    if (w0 == "show" && l.words.size() >= 2 && w(1) == "background") {
      if (auto s = need(l, 3, "show background NAME"); !s) return s;
      auto it = backgrounds_.find(w(2));
      if (it == backgrounds_.end()) return error(l, "unknown background \"" + w(2) + "\"");
      if (!loadedBackgrounds_.count(w(2))) return error(l, "background \"" + w(2) + "\" was never loaded");
      emit({ADV_DATA_KIND_BG, it->second});
      return {};
    }
    if (w0 == "show") {
      if (auto s = need(l, 6, "show CHARACTER FACE at X Y"); !s) return s;
      if (w(3) != "at") return error(l, "usage: show CHARACTER FACE at X Y");
      auto c = character(l, w(1), true);
      if (!c) return c.error();
      auto f = face(l, *c.value(), w(2));
      if (!f) return f.error();
      int32_t x, y;
      if (auto s = number(l, 4, x); !s) return s;
      if (auto s = number(l, 5, y); !s) return s;
      emit({ADV_DATA_KIND_CHARA, c.value()->id, f.value(), x, y});
      return {};
    }
    if (w0 == "hide" || w0 == "face") {
      bool isFace = w0 == "face";
      if (auto s = need(l, isFace ? 3 : 2, isFace ? "face CHARACTER FACE" : "hide CHARACTER"); !s) return s;
      auto c = character(l, w(1), true);
      if (!c) return c.error();
      if (!isFace) {
        emit({ADV_DATA_KIND_CHARA_OFF, c.value()->id});
        return {};
      }
      auto f = face(l, *c.value(), w(2));
      if (!f) return f.error();
      emit({ADV_DATA_KIND_CHARA_SET_FACE, c.value()->id, f.value()});
      return {};
    }
    if (w0 == "move" || w0 == "scale") {
      const char* usage = w0 == "move" ? "move CHARACTER to X Y in MS" : "scale CHARACTER SX SY in MS";
      size_t first = w0 == "move" ? 3 : 2;
      if (l.words.size() != first + 4 || (w0 == "move" && w(2) != "to") || w(first + 2) != "in") return error(l, std::string("usage: ") + usage);
      auto c = character(l, w(1), true);
      if (!c) return c.error();
      int32_t x, y, ms;
      if (auto s = number(l, first, x); !s) return s;
      if (auto s = number(l, first + 1, y); !s) return s;
      if (auto s = number(l, first + 3, ms); !s) return s;
      if (w0 == "move") emit({ADV_DATA_KIND_CHARA_MOVE, c.value()->id, ms, x, y});
      else emit({ADV_DATA_KIND_CHARA_SCALE, c.value()->id, ms, x, y});
      return {};
    }
    if (w0 == "rotate") {
      if (l.words.size() != 5 || w(3) != "in") return error(l, "usage: rotate CHARACTER DEGREES in MS");
      auto c = character(l, w(1), true);
      if (!c) return c.error();
      int32_t r, ms;
      if (auto s = number(l, 2, r); !s) return s;
      if (auto s = number(l, 4, ms); !s) return s;
      emit({ADV_DATA_KIND_CHARA_ROT, c.value()->id, ms, r});
      return {};
    }
    if (w0 == "fade") {
      static const std::map<std::string, int32_t> kFades = {
          {"black-out", ADV_BLACK_OUT}, {"black-in", ADV_BLACK_IN}, {"white-out", ADV_WHITE_OUT}, {"white-in", ADV_WHITE_IN}};
      if (auto s = need(l, 3, "fade black-out|black-in|white-out|white-in MS"); !s) return s;
      auto it = kFades.find(w(1));
      if (it == kFades.end()) return error(l, "unknown fade \"" + w(1) + "\" (black-out, black-in, white-out, white-in)");
      int32_t ms;
      if (auto s = number(l, 2, ms); !s) return s;
      emit({ADV_DATA_KIND_BWOI, it->second, ms});
      return {};
    }
    if (w0 == "set" || w0 == "clear") {
      if (auto s = need(l, 2, "set FLAG | clear FLAG"); !s) return s;
      auto f = flag(l, w(1));
      if (!f) return f.error();
      emit({ADV_DATA_KIND_SET_FLAG, f.value(), w0 == "set" ? 1 : 0});
      return {};
    }
    if (w0 == "if") {
      if (l.words.size() != 4 || w(2) != "goto") return error(l, "usage: if FLAG goto LABEL");
      auto f = flag(l, w(1));
      if (!f) return f.error();
      emit({ADV_DATA_KIND_CHECK_FLAG, f.value(), labelUse(l, w(3))});
      return {};
    }
    if (w0 == "goto") {
      if (auto s = need(l, 2, "goto LABEL"); !s) return s;
      emit({ADV_DATA_KIND_MOVE, labelUse(l, w(1))});
      return {};
    }
    if (w0 == "label") {
      if (auto s = need(l, 2, "label NAME"); !s) return s;
      int32_t id = labelUse(l, w(1));
      Label& label = labels_[w(1)];
      if (label.defined) return error(l, "label \"" + w(1) + "\" is defined twice");
      label.defined = true;
      emit({ADV_DATA_KIND_JUMP, id});
      return {};
    }
    if (w0 == "call") {
      if (l.words.size() < 2) return error(l, "usage: call FUNCTION ARG...");
      auto it = functions_.find(w(1));
      if (it == functions_.end()) return error(l, "unknown function \"" + w(1) + "\"");
      int given = static_cast<int>(l.words.size()) - 2;
      if (given != it->second.args)
        return error(l, "function \"" + w(1) + "\" takes " + std::to_string(it->second.args) + " arguments, " +
                            std::to_string(given) + " given");
      std::vector<int32_t> args(given);
      for (int k = 0; k < given; ++k)
        if (auto s = number(l, 2 + k, args[k]); !s) return s;
      emit({ADV_DATA_KIND_FUNCTION, it->second.number, given});
      words_.insert(words_.end(), args.begin(), args.end());
      return {};
    }
    if (w0 == "say" || w0 == "narrate") return say(l);
    return error(l, "unknown statement \"" + w0 + "\"");
  }

  engine::Status define(const Line& l) {
    auto w = [&](size_t k) -> const std::string& { return l.words[k]; };
    if (l.words.size() < 2) return error(l, "usage: define character|background|flag|function ...");
    const std::string& what = w(1);
    auto unique = [&](const std::string& name) -> engine::Status {
      if (characters_.count(name) || backgrounds_.count(name) || flags_.count(name) || functions_.count(name))
        return error(l, "\"" + name + "\" is already defined");
      return {};
    };
    if (what == "character") {
      if (auto s = need(l, 4, "define character NAME ID"); !s) return s;
      if (auto s = unique(w(2)); !s) return s;
      Character c;
      if (auto s = number(l, 3, c.id); !s) return s;
      if (c.id < 0 || c.id > 9999) return error(l, "character ids are 0 to 9999");
      c.declaredAt = l.number;
      while (i_ < lines_.size() && lines_[i_].indented) {
        const Line& sub = lines_[i_++];
        if (sub.words.size() >= 3 && sub.words[0] == "name") {
          if (std::find(languages_.begin(), languages_.end(), sub.words[1]) == languages_.end())
            return error(sub, "language \"" + sub.words[1] + "\" is not in the \"languages\" line");
          c.names[sub.words[1]] = restAfter(sub.text, 2);
        } else if (sub.words.size() == 3 && sub.words[0] == "face") {
          int32_t n;
          if (auto s = number(sub, 2, n); !s) return s;
          if (n < 1) return error(sub, "face numbers start at 1");
          c.faces[sub.words[1]] = n;
        } else {
          return error(sub, "inside a character: \"name LANG TEXT\" or \"face NAME NUMBER\"");
        }
      }
      for (const auto& lang : languages_)
        if (!c.names.count(lang)) return error(l, "character \"" + w(2) + "\" has no \"" + lang + "\" name");
      characters_[w(2)] = std::move(c);
      return {};
    }
    if (what == "background" || what == "flag") {
      if (auto s = need(l, 4, what == "flag" ? "define flag NAME BIT" : "define background NAME ID"); !s) return s;
      if (auto s = unique(w(2)); !s) return s;
      int32_t n;
      if (auto s = number(l, 3, n); !s) return s;
      (what == "flag" ? flags_ : backgrounds_)[w(2)] = n;
      return {};
    }
    if (what == "function") {
      if (l.words.size() != 6 || w(4) != "args") return error(l, "usage: define function NAME NUMBER args COUNT");
      if (auto s = unique(w(2)); !s) return s;
      Function f;
      int32_t args;
      if (auto s = number(l, 3, f.number); !s) return s;
      if (auto s = number(l, 5, args); !s) return s;
      if (args < 0) return error(l, "the argument count cannot be negative");
      f.args = args;
      functions_[w(2)] = f;
      return {};
    }
    return error(l, "usage: define character|background|flag|function ...");
  }

  engine::Status say(const Line& l) {
    int32_t name = 0, voice = 0;
    size_t k = 1;
    if (l.words[0] == "say") {
      if (l.words.size() < 2) return error(l, "usage: say CHARACTER [voice N]");
      auto c = character(l, l.words[1], false);
      if (!c) return c.error();
      name = c.value()->id;
      usedNames_.insert(l.words[1]);
      k = 2;
    }
    if (k < l.words.size()) {
      if (l.words.size() != k + 2 || l.words[k] != "voice") return error(l, "usage: say CHARACTER [voice N] | narrate [voice N]");
      if (auto s = number(l, k + 1, voice); !s) return s;
    }
    auto line = texts(l);
    if (!line) return line.error();
    int32_t text = addText(std::move(line.value()));
    std::vector<std::pair<int32_t, int32_t>> choices;
    while (i_ < lines_.size() && lines_[i_].indented && lines_[i_].words[0] == "choice") {
      const Line& c = lines_[i_++];
      if (c.words.size() != 3 || c.words[1] != "->") return error(c, "a choice needs a target: \"choice -> LABEL\"");
      int32_t jump = labelUse(c, c.words[2]);
      auto t = texts(c);
      if (!t) return t.error();
      choices.push_back({addText(std::move(t.value())), jump});
    }
    if (i_ < lines_.size() && lines_[i_].indented) return error(lines_[i_], "expected a language line or \"choice -> LABEL\"");
    emit({ADV_DATA_KIND_TEXT, name, text, voice, static_cast<int32_t>(choices.size())});
    for (auto [t, j] : choices) emit({t, j});
    return {};
  }

  Compiled finish() {
    Compiled out;
    out.script.reserve(words_.size() * 4);
    for (int32_t v : words_) {
      uint32_t u = static_cast<uint32_t>(v);
      for (int b = 0; b < 4; ++b) out.script.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
    nlohmann::json header = nlohmann::json::array({"id"});
    for (const auto& lang : languages_) header.push_back(languageColumn(lang));
    out.textTable = nlohmann::json::array({header});
    auto row = [&](const std::string& prefix, int32_t id, const Texts& t) {
      char num[8];
      std::snprintf(num, sizeof num, "%04d", id);
      nlohmann::json r = nlohmann::json::array({prefix + num});
      for (const auto& lang : languages_) r.push_back(t.at(lang));
      out.textTable.push_back(std::move(r));
    };
    std::vector<std::pair<int32_t, const Character*>> named;
    for (const auto& [n, c] : characters_)
      if (usedNames_.count(n)) named.push_back({c.id, &c});
    std::sort(named.begin(), named.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto [id, c] : named) row("ST_NAME", id, c->names);
    for (size_t t = 0; t < lineTexts_.size(); ++t) row("ST_TEXT", static_cast<int32_t>(t + 1), lineTexts_[t]);
    return out;
  }

  std::string file_;
  std::vector<Line> lines_;
  size_t i_ = 0;
  std::vector<std::string> languages_;
  std::map<std::string, Character> characters_;
  std::map<std::string, int32_t> backgrounds_, flags_;
  std::map<std::string, Function> functions_;
  std::map<std::string, Label> labels_;
  std::set<std::string> loadedCharacters_, loadedBackgrounds_, usedNames_;
  std::vector<Texts> lineTexts_;
  std::vector<int32_t> words_;
};

}  // namespace

std::string languageColumn(const std::string& code) {
  static const std::map<std::string, std::string> kColumns = {
      {"ja", "JA"}, {"af", "AF"},   {"am", "AM"},   {"it", "IT"},       {"id", "ID_IN"},    {"uk", "UK"}, {"et", "ET"},
      {"nl", "NL "}, {"ca", "CA"},  {"el", "EL"},   {"hr", "HR"},       {"sv", "SV"},       {"zu", "ZU"}, {"es", "ES"},
      {"sk", "SK"}, {"sl", "SL"},   {"sw", "SW"},   {"sr", "SR"},       {"th", "TH"},       {"cs", "CS"}, {"da", "DA"},
      {"de", "DE"}, {"tr", "TR"},   {"no", "NO"},   {"hu", "HU"},       {"hi", "HI"},       {"fil", "FIL"}, {"fi", "FI"},
      {"fr", "FR"}, {"bg", "BG"},   {"pl", "PL"},   {"pt", "PT"},       {"ms", "MS"},       {"lv", "LV"}, {"lt", "LT"},
      {"ro", "RO"}, {"ru", "RU"},   {"en", "EN"},   {"ko", "KO"},       {"zh-hant", "ZH1"}, {"zh-hans", "ZH2"}, {"ar", "AR"},
  };
  auto it = kColumns.find(code);
  return it == kColumns.end() ? std::string() : it->second;
}

engine::Result<Compiled> compileScript(const std::string& source, const std::string& fileName) {
  return Compiler(fileName).run(source);
}

engine::Result<std::vector<uint8_t>> compileConditions(const std::string& source, const std::string& fileName) {
  // when F OP N [and F OP N]... -> RESULT      |      otherwise -> RESULT
  static const std::map<std::string, int32_t> kOps = {
      {"eq", ADV_CONDITION_EQ},       {"not-eq", ADV_CONDITION_NOT_EQ}, {"above", ADV_CONDITION_ABOVE},
      {"above-eq", ADV_CONDITION_ABOVE_EQ}, {"below", ADV_CONDITION_BELOW},   {"below-eq", ADV_CONDITION_BELOW_EQ}};
  std::vector<int32_t> words;
  auto toInt = [](const std::string& s, int32_t& out) {
    try {
      size_t used = 0;
      out = std::stoi(s, &used);
      return used == s.size();
    } catch (...) {
      return false;
    }
  };
  for (const Line& l : splitLines(source)) {
    auto fail = [&](const std::string& what) { return Error{fileName + ":" + std::to_string(l.number) + ": " + what}; };
    const auto& w = l.words;
    if (w.size() < 3 || w[w.size() - 2] != "->") return fail("usage: when F OP N [and F OP N]... -> RESULT | otherwise -> RESULT");
    int32_t result;
    if (!toInt(w.back(), result)) return fail("the result must be a whole number");
    std::vector<int32_t> triples;
    if (w[0] == "otherwise") {
      if (w.size() != 3) return fail("usage: otherwise -> RESULT");
    } else if (w[0] == "when") {
      size_t k = 1;
      while (k + 3 <= w.size() - 2) {
        int32_t f, n;
        auto op = kOps.find(w[k + 1]);
        if (!toInt(w[k], f) || op == kOps.end() || !toInt(w[k + 2], n))
          return fail("a condition is F OP N with OP one of eq, not-eq, above, above-eq, below, below-eq");
        triples.insert(triples.end(), {f, op->second, n});
        k += 3;
        if (k < w.size() - 2) {
          if (w[k] != "and") return fail("conditions are joined with \"and\"");
          ++k;
        }
      }
      if (k != w.size() - 2 || triples.empty()) return fail("usage: when F OP N [and F OP N]... -> RESULT");
    } else {
      return fail("a line starts with \"when\" or \"otherwise\"");
    }
    words.push_back(static_cast<int32_t>(triples.size() / 3));
    words.insert(words.end(), triples.begin(), triples.end());
    words.push_back(result);
  }
  std::vector<uint8_t> out;
  for (int32_t v : words)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
  return out;
}

}  // namespace advc
