// wardrobe-advc: compiles a story-script source into script data and its text table, or a
// condition source into a condition table.
#include <cstdio>
#include <filesystem>
#include <string>

#include "authoring/advc/advc.h"
#include "engine/core/file.h"
#include "engine/core/parse_int.h"
#include "engine/core/scene.h"

namespace {

// Goes to standard output for --help, and to standard error with exit code 2 when the arguments
// are wrong.
constexpr const char* kUsage =
    "usage: wardrobe-advc SOURCE --script OUT.bin --text OUT.json [--arg-range FUNCTION:MIN:MAX]...\n"
    "       wardrobe-advc --conditions SOURCE --out OUT.bin\n"
    "The source language is described in content/scripts/README.md. On any error nothing is\n"
    "written (and stale outputs are removed), and the error names the file and the line.\n"
    "--arg-range: every call of scene function FUNCTION passes a first argument from MIN to MAX.\n";

// FUNCTION:MIN:MAX
bool parseRange(const std::string& text, advc::ArgRange& out) {
  // If there is no first colon, b takes npos as well, so one test covers both. In "12:1:9" the
  // colons are at 2 and 4, which gives function 12 from 1 to 9; a minimum above the maximum is
  // refused.
  size_t a = text.find(':'), b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos) return false;
  return engine::parseInt(text.substr(0, a), out.function) && engine::parseInt(text.substr(a + 1, b - a - 1), out.min) &&
         engine::parseInt(text.substr(b + 1), out.max) && out.min <= out.max;
}

}  // namespace

// Exits with 0 on success, 1 when reading, compiling or writing fails, and 2 for a wrong command
// line.
int main(int argc, char** argv) {
  std::string source, script, text, conditions, out, range;
  std::vector<advc::ArgRange> ranges;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument as the option's value and moves i, so that the loop does not
    // read it again as an option or source.
    auto next = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    // A repeated path option replaces the earlier value, while each --arg-range adds an entry.
    // That entry is created before it is parsed, but a failed parse ends the program before it is
    // used.
    bool ok = true;
    if (a == "--help" || a == "-h") {
      std::printf("%s\nStatements, and the record each writes:\n%s", kUsage, advc::statementHelp().c_str());
      return 0;
    } else if (a == "--script") ok = next(script);
    else if (a == "--text") ok = next(text);
    else if (a == "--conditions") ok = next(conditions);
    else if (a == "--out") ok = next(out);
    else if (a == "--arg-range") ok = next(range) && parseRange(range, ranges.emplace_back());
    else if (source.empty() && !a.starts_with("--")) source = a;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  std::error_code ec;
  // A --conditions value selects this mode, and the script options are then not looked at.
  if (!conditions.empty()) {
    if (out.empty()) return std::fprintf(stderr, "%s", kUsage), 2;
    auto src = engine::readTextFile(conditions);
    // A read error is turned into a failed compile result, so both kinds of failure share the
    // cleanup below.
    auto compiled = src ? advc::compileConditions(src.value(), conditions) : engine::Result<std::vector<uint8_t>>(src.error());
    if (!compiled) {
      // With the error code overload, an output that does not exist yet does not throw.
      std::filesystem::remove(out, ec);
      std::fprintf(stderr, "%s\n", compiled.error().message.c_str());
      return 1;
    }
    if (engine::Status s = engine::replaceFile(out, compiled.value()); !s) {
      std::fprintf(stderr, "%s\n", s.error().message.c_str());
      return 1;
    }
    return 0;
  }
  if (source.empty() || script.empty() || text.empty()) return std::fprintf(stderr, "%s", kUsage), 2;
  auto src = engine::readTextFile(source);
  auto compiled = src ? advc::compileScript(src.value(), source, ranges) : engine::Result<advc::Compiled>(src.error());
  if (!compiled) {
    std::filesystem::remove(script, ec);
    std::filesystem::remove(text, ec);
    std::fprintf(stderr, "%s\n", compiled.error().message.c_str());
    return 1;
  }
  std::string table = compiled->textTable.dump(1) + "\n";
  // Both replacements run while the list is being built, the script first, before either status is
  // tested; the loop reports the first that failed.
  for (engine::Status s : {engine::replaceFile(script, compiled->script), engine::replaceFile(text, table)}) {
    if (!s) {
      std::fprintf(stderr, "%s\n", s.error().message.c_str());
      return 1;
    }
  }
  return 0;
}
