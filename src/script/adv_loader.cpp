/*
 * Turns the words of script files into record objects, string lists and condition groups.
 * ParseAdvScript measures each record with AdvRecordLength, checks that it fits, then either calls
 * a load action or lets builderOf pick the build instance for its class. The condition reader
 * follows the same pattern: measure, check, then read, stopping at the first damaged group with a
 * message in `problem`. Because build does no bounds checks of its own, it relies on that order.
 */
#include "src/script/adv_loader.h"

#include <cctype>
#include <tuple>

namespace {

// Builds a kept record from its words (already known to be whole), field by field as the
// schema lays them out; the choice pairs or argument words follow the count.
template <class T>
std::unique_ptr<ADV_DATA_CLASS> build(std::span<const int32_t> w) {
  auto r = std::make_unique<T>();
  constexpr const AdvRecordSchema& schema = T::kSchema;
  std::array<int32_t, 4> values{};
  // Index of the first word after the fixed ones. For the text record 3, 1, 2, 0, 2, 10, 5, 11, 6
  // it is 5, the count is 2, and the choices are (10, 5) and (11, 6).
  size_t n = 0, tail = schema.fixedWords();
  int32_t count = 0;
  for (size_t k = 0; k < schema.fieldCount; ++k) {
    int32_t word = w[1 + k];
    switch (schema.field[k].word) {
      case AdvWord::kValue: values[n++] = word; break;
      // Wrapping, so that a damaged INT32_MIN stays itself instead of overflowing.
      case AdvWord::kNegated: values[n++] = static_cast<int32_t>(0u - static_cast<uint32_t>(word)); break;
      // Counts stay out of `values`, so `n` advances only for words that land in a class field.
      case AdvWord::kChoiceCount:
      case AdvWord::kArgCount: count = word; break;
    }
  }
  n = 0;
  // The comma fold runs left to right, so the order in T::values must match the schema's order.
  std::apply([&](auto&... field) { ((field = values[n++]), ...); }, T::values(*r));
  if constexpr (requires { r->q; }) {
    if (count > 0) {
      r->q.emplace();
      for (int32_t k = 0; k < count; ++k) r->q->push_back({w[tail + 2 * k], w[tail + 2 * k + 1]});
    }
  }
  if constexpr (requires { r->argArray; }) r->argArray.assign(w.begin() + tail, w.begin() + tail + count);
  return r;
}

using Builder = std::unique_ptr<ADV_DATA_CLASS> (*)(std::span<const int32_t>);

// The builder of a kept kind; none for the load actions and words that are no kind.
Builder builderOf(int32_t kind) {
  return std::apply(
      [kind](auto... type) {
        // The tuple's instances only carry their types; `!found` keeps the first class whose kind
        // matches.
        Builder found = nullptr;
        ((found = !found && decltype(type)::kKind == kind ? &build<decltype(type)> : found), ...);
        return found;
      },
      AdvRecordTypes{});
}

}  // namespace

AdvParseResult ParseAdvScript(std::span<const uint8_t> data, const AdvLoadActions& actions) {
  AdvParseResult out;
  ParseAdvScript(data, actions, out);
  return out;
}

void ParseAdvScript(std::span<const uint8_t> data, const AdvLoadActions& actions, AdvParseResult& out) {
  out.records.clear();
  out.problem.clear();
  std::vector<int32_t> words = AdvWordsOf(data);
  size_t i = 0;
  while (i < words.size()) {
    std::span<const int32_t> rest(words.data() + i, words.size() - i);
    size_t len = AdvRecordLength(rest);
    int32_t kind = rest[0];
    if (len == 0) {
      out.problem = "word " + std::to_string(i) + ": record of kind " + std::to_string(kind) + " has a negative count";
      break;
    }
    if (len > rest.size()) {
      out.problem = "word " + std::to_string(i) + ": record of kind " + std::to_string(kind) + " needs " +
                    std::to_string(len) + " words, the file ends after " + std::to_string(rest.size());
      break;
    }
    rest = rest.first(len);
    if (kind == ADV_DATA_KIND_LOAD_BG) {
      // rest[1] exists because the length check above has already covered the record's fixed
      // words.
      if (actions.loadBg) actions.loadBg(rest[1]);
    } else if (kind == ADV_DATA_KIND_LOAD_CHARA) {
      if (actions.loadChara) actions.loadChara(rest[1]);
    } else if (Builder b = builderOf(kind)) {
      out.records.push_back(b(rest));
    }
    // At least 1 here, as a length of 0 has left the loop; an unknown word is thus skipped singly
    // and the loop always advances.
    i += len;
  }
}

void BuildAdvStringLists(const std::vector<std::string>& ids, const std::vector<std::string>& texts,
                         std::vector<StringIdData>& names, std::vector<StringIdData>& lines) {
  names.clear();
  lines.clear();
  for (size_t row = 0; row < ids.size(); ++row) {
    const std::string& id = ids[row];
    std::vector<StringIdData>* list = id.starts_with("ST_NAME") ? &names : id.starts_with("ST_TEXT") ? &lines : nullptr;
    if (!list) continue;
    if (id.size() < 11) continue;  // the role prefix (7) and four digits
    std::string_view digits = std::string_view(id).substr(id.size() - 4);
    bool numeric = true;
    for (char c : digits) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
    if (!numeric) continue;
    // "ST_NAME0012" gives id 12. A row beyond the end of `texts` gets an empty text, and duplicate
    // ids are all kept.
    list->push_back({std::stoi(std::string(digits)), row < texts.size() ? texts[row] : std::string()});
  }
}

const std::string& FindAdvString(const std::vector<StringIdData>& list, int32_t id) {
  // Static, so the reference returned for a missing id outlives the call.
  static const std::string kEmpty;
  for (const auto& e : list)
    if (e.id == id) return e.text;
  return kEmpty;
}

AdvConditionTable ReadAdvConditions(std::span<const uint8_t> data) {
  AdvConditionTable out;
  std::vector<int32_t> w = AdvWordsOf(data);
  size_t g = 0;
  while (g < w.size()) {
    int32_t a = w[g];
    if (a < 0) {
      out.problem = "word " + std::to_string(g) + ": negative condition count " + std::to_string(a);
      break;
    }
    // One count word, three words per condition and one result word: 2 conditions take 8 words,
    // with the result at g + 7.
    size_t len = 3 * static_cast<size_t>(a) + 2;
    if (len > w.size() - g) {
      out.problem = "word " + std::to_string(g) + ": group of " + std::to_string(a) + " conditions is cut off by the end of the file";
      break;
    }
    AdvConditionGroup group;
    for (int32_t k = 0; k < a; ++k) group.conditions.push_back({w[g + 1 + 3 * k], w[g + 2 + 3 * k], w[g + 3 + 3 * k]});
    group.result = w[g + len - 1];
    out.groups.push_back(std::move(group));
    g += len;
  }
  return out;
}

int32_t CheckAdvConditions(const AdvConditionTable& table, const std::function<int32_t(const ConditonFuncData&)>& test) {
  // Table order is priority: a group without conditions acts as a fallback, and groups after it
  // are never reached.
  for (const auto& group : table.groups) {
    bool pass = true;
    for (const auto& c : group.conditions)
      if (test(c) == 0) {
        pass = false;
        break;
      }
    if (pass) return group.result;
  }
  return -1;
}

int32_t CheckAdvConditions(std::span<const uint8_t> data, const std::function<int32_t(const ConditonFuncData&)>& test) {
  // Groups read before any damage are still checked; the `problem` text is dropped here.
  return CheckAdvConditions(ReadAdvConditions(data), test);
}
