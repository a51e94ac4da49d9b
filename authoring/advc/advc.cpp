/*
 * Turns a line-based story source into binary records and a table of texts, and condition lines
 * into a condition table. splitLines cuts the source into numbered lines. Compiler walks them once
 * with a shared cursor, finds the entry of kForms that fits each statement and calls its handler,
 * which may also consume the indented lines below. Handlers check names against what earlier lines
 * declared and append to one word list; the first error ends the run. Labels are the exception:
 * they may be used before their definition and are checked after the last line. finish then builds
 * the bytes and rows.
 */
#include "authoring/advc/advc.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/parse_int.h"
#include "src/script/adv_schema.h"
#include "src/state/language_columns.h"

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
  // Only the blanks before the rest are dropped; those inside it stay, so "name en Old  Man" with
  // n = 2 gives "Old  Man". A line with nothing after its n words gives an empty string.
  size_t p = 0;
  for (size_t k = 0; k < n; ++k) {
    p = text.find_first_not_of(" \t", p);
    p = text.find_first_of(" \t", p);
    if (p == std::string::npos) return {};
  }
  p = text.find_first_not_of(" \t", p);
  return p == std::string::npos ? std::string() : text.substr(p);
}

// For example "  ja Hi # note" becomes an indented line with the text "ja Hi" and the words "ja"
// and "Hi".
std::vector<Line> splitLines(const std::string& source) {
  std::vector<Line> out;
  std::istringstream in(source);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    // Counts blank and comment lines too, so that the numbers in error messages match the source
    // file.
    ++n;
    // Must come before the checks below, which look at the end of the line: with a CRLF ending the
    // "\r" would hide a closing " #" or trailing blanks.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // " # " starts a comment; a "#" inside a word ("<color=#FF8800>", "No.#3") does not.
    if (size_t p = raw.find(" # "); p != std::string::npos) raw.erase(p);
    // A "#" that ends the line has no blank after it, so the search for " # " misses it.
    if (raw.ends_with(" #")) raw.erase(raw.size() - 2);
    // On a line of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased and then skipped below.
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

// What a call is checked against and written with: the scene function's number and the exact count
// of arguments it takes.
struct Function {
  int32_t number = 0;
  int args = 0;
};

// A line or a choice text in every language.
using Texts = std::map<std::string, std::string>;

// Holds the state of one compilation: the cursor, the declared names and the output so far. run()
// adds to that state without resetting it, so each source needs a fresh object.
class Compiler {
 public:
  Compiler(std::string file, std::vector<ArgRange> ranges) : file_(std::move(file)), ranges_(std::move(ranges)) {}

  engine::Result<Compiled> run(const std::string& source) {
    lines_ = splitLines(source);
    // No increment here: statement() moves the cursor past its own line, and handlers move it past
    // the indented lines they read.
    for (i_ = 0; i_ < lines_.size();) {
      if (auto s = statement(); !s) return s.error();
    }
    // Only now is every label definition known, since a jump may come before its label. The error
    // points at the first use, the one place an undefined label has.
    for (const auto& [name, label] : labels_)
      if (!label.defined) return Error{file_ + ":" + std::to_string(label.firstUse) + ": undefined label \"" + name + "\""};
    if (languages_.empty()) return Error{file_ + ": no \"languages\" line"};
    return finish();
  }

 private:
  // Created by the first mention of a name, whether a jump or the definition; "defined" turns true
  // only at the "label" statement.
  struct Label {
    int32_t id = 0;
    bool defined = false;
    int firstUse = 0;
  };

  Error error(const Line& l, const std::string& what) const { return Error{file_ + ":" + std::to_string(l.number) + ": " + what}; }

  // "Loaded" follows the order of the source, not of play: a load on any earlier line counts, and
  // jumps are not followed. The returned pointer stays valid while other characters are added,
  // because map nodes do not move.
  engine::Result<const Character*> character(const Line& l, const std::string& name, bool mustBeLoaded) const {
    auto it = characters_.find(name);
    if (it == characters_.end()) return error(l, "unknown character \"" + name + "\" (define it first)");
    if (mustBeLoaded && !loadedCharacters_.count(name))
      return error(l, "character \"" + name + "\" was never loaded (\"load character " + name + "\" first)");
    return &it->second;
  }

  // Declared names come before plain numbers: if a character declares "face 2 5", then "2" means
  // face 5, while an undeclared "3" is taken as face 3.
  engine::Result<int32_t> face(const Line& l, const Character& c, const std::string& name) const {
    auto it = c.faces.find(name);
    if (it != c.faces.end()) return it->second;
    int32_t n = 0;
    if (engine::parseInt(name, n) && n >= 1) return n;
    return error(l, "character has no face \"" + name + "\"");
  }

  // Ids count up from 1 in order of first mention, since the size is read after the insertion. If
  // "goto end" comes first, "end" gets 1, and the later "label end" finds the same 1.
  int32_t labelUse(const Line& l, const std::string& name) {
    auto [it, fresh] = labels_.try_emplace(name);
    if (fresh) {
      it->second.id = static_cast<int32_t>(labels_.size());
      it->second.firstUse = l.number;
    }
    return it->second.id;
  }

  // As with faces, a defined name wins, and otherwise a number from 0 up is used directly as the
  // flag.
  engine::Result<int32_t> flag(const Line& l, const std::string& name) const {
    auto it = flags_.find(name);
    if (it != flags_.end()) return it->second;
    int32_t n = 0;
    if (engine::parseInt(name, n) && n >= 0) return n;
    return error(l, "unknown flag \"" + name + "\" (define flag NAME BIT)");
  }

  // Language lines ("ja TEXT") following the current line; stops at anything else.
  engine::Result<Texts> texts(const Line& owner) {
    // The cursor already stands after the owner's line. Languages may come in any order, each
    // once; with "ja" and "en" declared, a lone "ja" line is an error reported at the owner, not
    // at the line where reading stopped.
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
    // For example "{ab|cd}" has its bar at 3 and its close at 6, so it becomes
    // "<ruby=cd>ab</ruby>". Both parts are copied as they stand, so "\n" is not converted inside
    // the braces.
    std::string out;
    for (size_t i = 0; i < written.size(); ++i) {
      char c = written[i];
      if (c == '\\' && i + 1 < written.size() && written[i + 1] == 'n') {
        out += '\n';
        ++i;
      } else if (c == '{') {
        size_t bar = written.find('|', i), close = written.find('}', i);
        // Base and reading must both be non-empty, and the bar must lie before the closing brace,
        // or the substr lengths below would be wrong.
        if (bar == std::string::npos || close == std::string::npos || bar > close || bar == i + 1 || close == bar + 1)
          return error(l, "ruby is written {base|reading}");
        out += "<ruby=" + written.substr(bar + 1, close - bar - 1) + ">" + written.substr(i + 1, bar - i - 1) + "</ruby>";
        // Goes to the closing brace; the loop's increment then steps over it, so it does not reach
        // the stray "}" error.
        i = close;
      } else if (c == '}') {
        return error(l, "a \"}\" without its \"{\" (ruby is written {base|reading})");
      } else {
        out += c;
      }
    }
    return out;
  }

  // Returns the new size, so text numbers start at 1; finish() must number its ST_TEXT rows the
  // same way or records would point at the wrong text.
  int32_t addText(Texts t) {
    lineTexts_.push_back(std::move(t));
    return static_cast<int32_t>(lineTexts_.size());
  }

  // The words of a line that matched a statement form: the author's words in form order (a
  // tail's words last) and, for those the form takes as numbers, their values.
  struct Args {
    // The two vectors run in parallel and leave out the fixed words: "move hero to 10 20 in 500"
    // gives hero, 10, 20, 500, so the duration is num(3).
    std::vector<std::string> words;
    std::vector<int32_t> numbers;  // 0 for the words that are not numbers
    size_t size() const { return words.size(); }
    const std::string& operator[](size_t k) const { return words[k]; }
    int32_t num(size_t k) const { return numbers[k]; }
  };

  struct Form {
    const char* usage;
    int32_t record;  // the record kind the statement writes; 0 for declarations
    engine::Status (Compiler::*compile)(const Line&, const Args&);
  };
  // The array's size is known only after its definition below the class, so code inside the class
  // goes through forms(). The friend needs access because Form is private.
  static const Form kForms[];
  static std::span<const Form> forms();
  friend std::string advc::statementHelp();

  // Whether the line has the form's shape; the form's words are as kForms describes them. A
  // number that does not parse is an error once the shape fits.
  std::optional<engine::Result<Args>> match(const Line& l, const Form& form) const {
    // There are three outcomes: no value when the shape differs, so the caller can try the next
    // form; an error when the shape fits but a number does not parse; and otherwise the arguments.
    std::istringstream tokens(form.usage);
    std::vector<std::string> t;
    for (std::string w; tokens >> w;) t.push_back(w);
    Args a;
    // Keeps the first bad number instead of failing at once, since a later word may still show
    // that the line belongs to another form. It points into the line's own words, which outlive
    // this call.
    const std::string* bad = nullptr;
    auto take = [&](const std::string& placeholder, const std::string& word) {
      int32_t n = 0;
      if (isNumber(placeholder) && !engine::parseInt(word, n) && !bad) bad = &word;
      a.words.push_back(word);
      a.numbers.push_back(n);
    };
    size_t k = 0;
    for (; k < t.size(); ++k) {
      std::string tok = t[k];
      // For "[ARG...]" the dots start at 4 and the bracket is skipped, leaving "ARG"; for
      // "CODE..." they also start at 4 and leave "CODE". The tail takes all remaining words, so it
      // can only be the last token of a form.
      if (size_t dots = tok.find("..."); dots != std::string::npos) {  // the last token: "W..." or "[W...]"
        bool optional = tok.front() == '[';
        std::string placeholder = tok.substr(optional ? 1 : 0, dots - (optional ? 1 : 0));
        if (!optional && k >= l.words.size()) return std::nullopt;
        for (; k < l.words.size(); ++k) take(placeholder, l.words[k]);
        break;
      }
      if (k >= l.words.size()) return std::nullopt;
      if (isPlaceholder(tok)) take(tok, l.words[k]);
      else if (l.words[k] != tok) return std::nullopt;
    }
    // Words left over mean another shape; this is how "say hero voice 3" passes over "say
    // CHARACTER" and reaches the form with a voice.
    if (k != l.words.size()) return std::nullopt;
    if (bad) return engine::Result<Args>(error(l, "\"" + *bad + "\" is not a whole number"));
    return engine::Result<Args>(std::move(a));
  }

  // Any lower-case letter makes a token a fixed word, so a placeholder in kForms must be upper
  // case throughout.
  static bool isPlaceholder(const std::string& tok) {
    return std::all_of(tok.begin(), tok.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
  }
  // A new numeric placeholder in kForms must also be listed here; otherwise its word is never
  // parsed and num() gives 0 for it.
  static bool isNumber(const std::string& placeholder) {
    static const std::set<std::string> kNumbers = {"X", "Y", "SX", "SY", "MS", "DEGREES", "N", "ID", "BIT", "NUMBER", "COUNT", "ARG"};
    return kNumbers.count(placeholder) > 0;
  }

  engine::Status statement() {
    // Moves on before the handler runs, so handlers find the cursor at the line below their own.
    // Indented lines that a handler leaves unread end up here and are rejected on the next line.
    const Line& l = lines_[i_++];
    if (l.indented) return error(l, "unexpected indented line");
    std::string usage;
    for (const Form& form : forms()) {
      std::string_view first(form.usage);
      if (first.substr(0, first.find(' ')) != l.words[0]) continue;
      // The first form that fits wins. The outer test asks whether the shape fits, the inner one
      // whether its numbers parsed.
      if (auto m = match(l, form)) {
        if (!*m) return m->error();
        // Must be set before the handler runs, since emit() takes the record kind from it.
        current_ = &form;
        return (this->*form.compile)(l, m->value());
      }
      // Collects each form with the same first word, so "show hero" answers with both "show" forms
      // joined by " | ".
      usage += (usage.empty() ? "" : " | ") + std::string(form.usage);
    }
    if (usage.empty()) return error(l, "unknown statement \"" + l.words[0] + "\"");
    return error(l, "usage: " + usage);
  }

  // Writes a record of the kind the current statement's form names.
  void emit(std::initializer_list<int32_t> fields, std::span<const int32_t> tail = {}) {
    // Since the kind comes from the form, one handler can serve several statements, as bare() does
    // for "wait load" and "wait moves".
    AppendAdvRecord(words_, static_cast<ADV_DATA_KIND>(current_->record), fields, tail);
  }

  // The order given here becomes the order of the columns in the text table.
  engine::Status languages(const Line& l, const Args& a) {
    for (const auto& code : a.words) {
      if (LanguageOfCode(code) < 0) return error(l, "unknown language code \"" + code + "\"");
      languages_.push_back(code);
    }
    return {};
  }

  // Characters, backgrounds, flags and functions share one set of names. Labels are kept apart, so
  // a label may have the same name as a character.
  engine::Status unique(const Line& l, const std::string& name) const {
    if (characters_.count(name) || backgrounds_.count(name) || flags_.count(name) || functions_.count(name))
      return error(l, "\"" + name + "\" is already defined");
    return {};
  }

  engine::Status defineCharacter(const Line& l, const Args& a) {
    if (auto s = unique(l, a[0]); !s) return s;
    Character c;
    c.id = a.num(1);
    // The upper limit keeps the number in an ST_NAME row id at four digits.
    if (c.id < 0 || c.id > 9999) return error(l, "character ids are 0 to 9999");
    c.declaredAt = l.number;
    // Takes all indented lines below, so a line that is neither a name nor a face is an error
    // here. A repeated "name" for the same language, or a repeated face name, replaces the earlier
    // one.
    while (i_ < lines_.size() && lines_[i_].indented) {
      const Line& sub = lines_[i_++];
      if (sub.words.size() >= 3 && sub.words[0] == "name") {
        if (std::find(languages_.begin(), languages_.end(), sub.words[1]) == languages_.end())
          return error(sub, "language \"" + sub.words[1] + "\" is not in the \"languages\" line");
        // Keeps the name as written, several words included; the "\n" and ruby forms of lineText
        // are not applied to names.
        c.names[sub.words[1]] = restAfter(sub.text, 2);
      } else if (sub.words.size() == 3 && sub.words[0] == "face") {
        int32_t n;
        if (!engine::parseInt(sub.words[2], n)) return error(sub, "\"" + sub.words[2] + "\" is not a whole number");
        if (n < 1) return error(sub, "face numbers start at 1");
        c.faces[sub.words[1]] = n;
      } else {
        return error(sub, "inside a character: \"name LANG TEXT\" or \"face NAME NUMBER\"");
      }
    }
    for (const auto& lang : languages_)
      if (!c.names.count(lang)) return error(l, "character \"" + a[0] + "\" has no \"" + lang + "\" name");
    characters_[a[0]] = std::move(c);
    return {};
  }

  engine::Status defineNumber(const Line& l, const Args& a) {
    // The word after "define" is a fixed one, so it is missing from the arguments and is read from
    // the line itself to choose the map.
    if (auto s = unique(l, a[0]); !s) return s;
    (l.words[1] == "flag" ? flags_ : backgrounds_)[a[0]] = a.num(1);
    return {};
  }

  engine::Status defineFunction(const Line& l, const Args& a) {
    if (auto s = unique(l, a[0]); !s) return s;
    if (a.num(2) < 0) return error(l, "the argument count cannot be negative");
    functions_[a[0]] = Function{a.num(1), a.num(2)};
    return {};
  }

  engine::Status loadCharacter(const Line& l, const Args& a) {
    auto c = character(l, a[0], false);
    if (!c) return c.error();
    // Marks the character for the statements that follow; show, hide, face, move, scale and rotate
    // refuse one that is not marked.
    loadedCharacters_.insert(a[0]);
    emit({c.value()->id});
    return {};
  }

  engine::Status loadBackground(const Line& l, const Args& a) {
    auto it = backgrounds_.find(a[0]);
    if (it == backgrounds_.end()) return error(l, "unknown background \"" + a[0] + "\"");
    loadedBackgrounds_.insert(a[0]);
    emit({it->second});
    return {};
  }

  engine::Status bare(const Line&, const Args&) {
    emit({});
    return {};
  }

  engine::Status showBackground(const Line& l, const Args& a) {
    auto it = backgrounds_.find(a[0]);
    if (it == backgrounds_.end()) return error(l, "unknown background \"" + a[0] + "\"");
    // Checked apart from the definition, so that the message tells an unknown name from a missing
    // load.
    if (!loadedBackgrounds_.count(a[0])) return error(l, "background \"" + a[0] + "\" was never loaded");
    emit({it->second});
    return {};
  }

  engine::Status showCharacter(const Line& l, const Args& a) {
    auto c = character(l, a[0], true);
    if (!c) return c.error();
    auto f = face(l, *c.value(), a[1]);
    if (!f) return f.error();
    emit({c.value()->id, f.value(), a.num(2), a.num(3)});
    return {};
  }

  engine::Status hide(const Line& l, const Args& a) {
    auto c = character(l, a[0], true);
    if (!c) return c.error();
    emit({c.value()->id});
    return {};
  }

  engine::Status setFace(const Line& l, const Args& a) {
    auto c = character(l, a[0], true);
    if (!c) return c.error();
    auto f = face(l, *c.value(), a[1]);
    if (!f) return f.error();
    emit({c.value()->id, f.value()});
    return {};
  }

  // move CHARACTER to X Y in MS, scale CHARACTER SX SY in MS: the same record shape.
  engine::Status change(const Line& l, const Args& a) {
    auto c = character(l, a[0], true);
    if (!c) return c.error();
    // The record puts the duration before the target values: "move hero to 10 20 in 500" writes
    // id, 500, 10, 20.
    emit({c.value()->id, a.num(3), a.num(1), a.num(2)});
    return {};
  }

  engine::Status rotate(const Line& l, const Args& a) {
    auto c = character(l, a[0], true);
    if (!c) return c.error();
    // Duration first here as well: "rotate hero 90 in 500" writes id, 500, 90.
    emit({c.value()->id, a.num(2), a.num(1)});
    return {};
  }

  engine::Status fade(const Line& l, const Args& a) {
    static const std::map<std::string, int32_t> kFades = {
        {"black-out", ADV_BLACK_OUT}, {"black-in", ADV_BLACK_IN}, {"white-out", ADV_WHITE_OUT}, {"white-in", ADV_WHITE_IN}};
    auto it = kFades.find(a[0]);
    if (it == kFades.end()) return error(l, "unknown fade \"" + a[0] + "\" (black-out, black-in, white-out, white-in)");
    emit({it->second, a.num(1)});
    return {};
  }

  engine::Status setFlag(const Line& l, const Args& a) {
    auto f = flag(l, a[0]);
    if (!f) return f.error();
    // "set" and "clear" write the same record kind and differ only in this last value.
    emit({f.value(), l.words[0] == "set" ? 1 : 0});
    return {};
  }

  engine::Status ifFlag(const Line& l, const Args& a) {
    auto f = flag(l, a[0]);
    if (!f) return f.error();
    emit({f.value(), labelUse(l, a[1])});
    return {};
  }

  engine::Status gotoLabel(const Line& l, const Args& a) {
    emit({labelUse(l, a[0])});
    return {};
  }

  engine::Status label(const Line& l, const Args& a) {
    // Returns the id that earlier jumps already carry, or makes a new one. The entry therefore
    // exists before the duplicate check, which must test "defined" and not mere presence.
    int32_t id = labelUse(l, a[0]);
    Label& label = labels_[a[0]];
    if (label.defined) return error(l, "label \"" + a[0] + "\" is defined twice");
    label.defined = true;
    emit({id});
    return {};
  }

  engine::Status call(const Line& l, const Args& a) {
    auto it = functions_.find(a[0]);
    if (it == functions_.end()) return error(l, "unknown function \"" + a[0] + "\"");
    // The function's name is the first argument word, so it is not counted, and its 0 in the
    // numbers is skipped below.
    int given = static_cast<int>(a.size()) - 1;
    if (given != it->second.args)
      return error(l, "function \"" + a[0] + "\" takes " + std::to_string(it->second.args) + " arguments, " +
                          std::to_string(given) + " given");
    std::vector<int32_t> args(a.numbers.begin() + 1, a.numbers.end());
    // Ranges go by function number, so two names defined with the same number share them. Only the
    // first argument is checked, and a call without arguments passes.
    for (const ArgRange& r : ranges_)
      if (r.function == it->second.number && !args.empty() && (args[0] < r.min || args[0] > r.max))
        return error(l, "function \"" + a[0] + "\" (" + std::to_string(r.function) + ") takes " + std::to_string(r.min) +
                            " to " + std::to_string(r.max) + ", not " + std::to_string(args[0]));
    emit({it->second.number, given}, args);
    return {};
  }

  // say CHARACTER [voice N], narrate [voice N]: a line, its language lines and its choices.
  engine::Status say(const Line& l, const Args& a) {
    // Both stay 0 when absent: narrate has no name, and the voice is optional.
    int32_t name = 0, voice = 0;
    size_t k = 0;
    if (l.words[0] == "say") {
      auto c = character(l, a[0], false);
      if (!c) return c.error();
      name = c.value()->id;
      // Only characters that speak get an ST_NAME row in finish(). Speaking does not require the
      // character to be loaded.
      usedNames_.insert(a[0]);
      k = 1;
    }
    // The voice follows the character in "say" but comes first in "narrate", so k is 1 or 0; "say
    // hero voice 12" reads it at index 1.
    if (k < a.size()) voice = a.num(k);
    auto line = texts(l);
    if (!line) return line.error();
    // Added before the choices are read, so the numbers follow the source: with four texts so far,
    // the line is 5 and its two choices are 6 and 7.
    int32_t text = addText(std::move(line.value()));
    std::vector<int32_t> choices;  // (text, jump) pairs
    // Language lines after a "choice" belong to that choice, so the line's own texts must come
    // before its first choice.
    while (i_ < lines_.size() && lines_[i_].indented && lines_[i_].words[0] == "choice") {
      const Line& c = lines_[i_++];
      if (c.words.size() != 3 || c.words[1] != "->") return error(c, "a choice needs a target: \"choice -> LABEL\"");
      int32_t jump = labelUse(c, c.words[2]);
      auto t = texts(c);
      if (!t) return t.error();
      choices.insert(choices.end(), {addText(std::move(t.value())), jump});
    }
    if (i_ < lines_.size() && lines_[i_].indented) return error(lines_[i_], "expected a language line or \"choice -> LABEL\"");
    // The vector holds two values a choice, so two choices give a count of 2 and a tail of four
    // words.
    emit({name, text, voice, static_cast<int32_t>(choices.size() / 2)}, choices);
    return {};
  }

  Compiled finish() {
    Compiled out;
    out.script = AdvBytesOf(words_);
    nlohmann::json header = nlohmann::json::array({"id"});
    for (const auto& lang : languages_) header.push_back(languageColumn(lang));
    out.textTable = nlohmann::json::array({header});
    auto row = [&](const std::string& prefix, int32_t id, const Texts& t) {
      char num[8];
      // Pads to four digits: text 12 becomes "ST_TEXT0012".
      std::snprintf(num, sizeof num, "%04d", id);
      nlohmann::json r = nlohmann::json::array({prefix + num});
      for (const auto& lang : languages_) r.push_back(t.at(lang));
      out.textTable.push_back(std::move(r));
    };
    // The map is ordered by source name, so the speakers are gathered and sorted by id to put the
    // name rows in id order.
    std::vector<std::pair<int32_t, const Character*>> named;
    for (const auto& [n, c] : characters_)
      if (usedNames_.count(n)) named.push_back({c.id, &c});
    std::sort(named.begin(), named.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto [id, c] : named) row("ST_NAME", id, c->names);
    for (size_t t = 0; t < lineTexts_.size(); ++t) row("ST_TEXT", static_cast<int32_t>(t + 1), lineTexts_[t]);
    return out;
  }

  std::string file_;
  std::vector<ArgRange> ranges_;
  std::vector<Line> lines_;
  // Index of the next unread line, shared by statement() and the handlers that read indented
  // lines.
  size_t i_ = 0;
  std::vector<std::string> languages_;
  std::map<std::string, Character> characters_;
  std::map<std::string, int32_t> backgrounds_, flags_;
  std::map<std::string, Function> functions_;
  std::map<std::string, Label> labels_;
  std::set<std::string> loadedCharacters_, loadedBackgrounds_, usedNames_;
  std::vector<Texts> lineTexts_;
  std::vector<int32_t> words_;
  const Form* current_ = nullptr;
};

// Every statement, in the order --help lists them. Lower-case words are written as they stand,
// upper-case ones are the author's: those isNumber names are whole numbers; a last "W..."
// takes one or more words, "[W...]" any number.
const Compiler::Form Compiler::kForms[] = {
    {"languages CODE...", 0, &Compiler::languages},
    {"define character NAME ID", 0, &Compiler::defineCharacter},
    {"define background NAME ID", 0, &Compiler::defineNumber},
    {"define flag NAME BIT", 0, &Compiler::defineNumber},
    {"define function NAME NUMBER args COUNT", 0, &Compiler::defineFunction},
    {"load background NAME", ADV_DATA_KIND_LOAD_BG, &Compiler::loadBackground},
    {"load character NAME", ADV_DATA_KIND_LOAD_CHARA, &Compiler::loadCharacter},
    {"wait load", ADV_DATA_KIND_LOAD_WAIT, &Compiler::bare},
    {"show background NAME", ADV_DATA_KIND_BG, &Compiler::showBackground},
    {"show CHARACTER FACE at X Y", ADV_DATA_KIND_CHARA, &Compiler::showCharacter},
    {"say CHARACTER", ADV_DATA_KIND_TEXT, &Compiler::say},
    {"say CHARACTER voice N", ADV_DATA_KIND_TEXT, &Compiler::say},
    {"narrate", ADV_DATA_KIND_TEXT, &Compiler::say},
    {"narrate voice N", ADV_DATA_KIND_TEXT, &Compiler::say},
    {"label NAME", ADV_DATA_KIND_JUMP, &Compiler::label},
    {"goto LABEL", ADV_DATA_KIND_MOVE, &Compiler::gotoLabel},
    {"fade KIND MS", ADV_DATA_KIND_BWOI, &Compiler::fade},
    {"move CHARACTER to X Y in MS", ADV_DATA_KIND_CHARA_MOVE, &Compiler::change},
    {"hide CHARACTER", ADV_DATA_KIND_CHARA_OFF, &Compiler::hide},
    {"face CHARACTER FACE", ADV_DATA_KIND_CHARA_SET_FACE, &Compiler::setFace},
    {"set FLAG", ADV_DATA_KIND_SET_FLAG, &Compiler::setFlag},
    {"clear FLAG", ADV_DATA_KIND_SET_FLAG, &Compiler::setFlag},
    {"if FLAG goto LABEL", ADV_DATA_KIND_CHECK_FLAG, &Compiler::ifFlag},
    {"call FUNCTION [ARG...]", ADV_DATA_KIND_FUNCTION, &Compiler::call},
    {"wait moves", ADV_DATA_KIND_CHARA_MOVE_WAIT, &Compiler::bare},
    {"rotate CHARACTER DEGREES in MS", ADV_DATA_KIND_CHARA_ROT, &Compiler::rotate},
    {"scale CHARACTER SX SY in MS", ADV_DATA_KIND_CHARA_SCALE, &Compiler::change},
};

std::span<const Compiler::Form> Compiler::forms() { return kForms; }

}  // namespace

std::string languageColumn(const std::string& code) {
  int lang = LanguageOfCode(code);
  return lang < 0 ? std::string() : std::string(kLanguageColumns[static_cast<size_t>(lang)].column);
}

std::string statementHelp() {
  std::string out;
  for (const auto& form : Compiler::forms()) {
    std::string line = "  " + std::string(form.usage);
    // Pads so that the kind name starts after 42 characters: "  wait load" has 11 and gets 31
    // blanks. Declarations write no record and so show no kind.
    if (form.record) line += std::string(std::max<size_t>(2, 42 - line.size()), ' ') + AdvSchemaOf(form.record)->kindName;
    out += line + "\n";
  }
  return out;
}

engine::Result<Compiled> compileScript(const std::string& source, const std::string& fileName,
                                       const std::vector<ArgRange>& ranges) {
  return Compiler(fileName, ranges).run(source);
}

engine::Result<std::vector<uint8_t>> compileConditions(const std::string& source, const std::string& fileName) {
  // when F OP N [and F OP N]... -> RESULT      |      otherwise -> RESULT
  static const std::map<std::string, int32_t> kOps = {
      {"eq", ADV_CONDITION_EQ},       {"not-eq", ADV_CONDITION_NOT_EQ}, {"above", ADV_CONDITION_ABOVE},
      {"above-eq", ADV_CONDITION_ABOVE_EQ}, {"below", ADV_CONDITION_BELOW},   {"below-eq", ADV_CONDITION_BELOW_EQ}};
  // Each source line adds its number of conditions, three words for each of them, and the result.
  // "when 3 eq 1 and 4 above 2 -> 7" writes 2, then 3, ADV_CONDITION_EQ, 1, then 4,
  // ADV_CONDITION_ABOVE, 2, then 7; "otherwise -> 0" writes 0 and 0.
  std::vector<int32_t> words;
  auto toInt = [](const std::string& s, int32_t& out) { return engine::parseInt(s, out); };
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
      // The last two words are "->" and the result, so conditions must end before size - 2. In the
      // ten-word example above that limit is 8, and k goes 1, 5, 8.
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
      // Catches words that do not fill a whole condition, as in "when 3 eq -> 1", and a "when"
      // with no condition at all.
      if (k != w.size() - 2 || triples.empty()) return fail("usage: when F OP N [and F OP N]... -> RESULT");
    } else {
      return fail("a line starts with \"when\" or \"otherwise\"");
    }
    words.push_back(static_cast<int32_t>(triples.size() / 3));
    words.insert(words.end(), triples.begin(), triples.end());
    words.push_back(result);
  }
  return AdvBytesOf(words);
}

}  // namespace advc
