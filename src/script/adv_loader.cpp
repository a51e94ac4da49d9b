#include "src/script/adv_loader.h"

#include <cctype>

#include "engine/core/log.h"
#include "src/state/tev_main.h"

namespace {

std::vector<int32_t> toWords(std::span<const uint8_t> data) {
  std::vector<int32_t> words(data.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) words[i] = TevMain::GetByteToInt(data, i * 4);
  return words;
}

// How each kept kind is built from the words after its kind word. Lengths include the kind.
struct RecordShape {
  ADV_DATA_KIND kind;
  size_t words;
  std::unique_ptr<ADV_DATA_CLASS> (*build)(std::span<const int32_t> w);
};

template <class T>
std::unique_ptr<ADV_DATA_CLASS> make(auto fill) {
  auto r = std::make_unique<T>();
  fill(*r);
  return r;
}

const RecordShape kShapes[] = {
    {ADV_DATA_KIND_BG, 2, [](auto w) { return make<TevScriptBg>([&](auto& r) { r.id = w[1]; }); }},
    {ADV_DATA_KIND_CHARA, 5,
     [](auto w) { return make<TevScriptAdvChara>([&](auto& r) { r.id = w[1], r.face = w[2], r.x = w[3], r.y = -w[4]; }); }},
    {ADV_DATA_KIND_JUMP, 2, [](auto w) { return make<TevScriptJump>([&](auto& r) { r.id = w[1]; }); }},
    {ADV_DATA_KIND_MOVE, 2, [](auto w) { return make<TevScriptMove>([&](auto& r) { r.id = w[1]; }); }},
    {ADV_DATA_KIND_BWOI, 3, [](auto w) { return make<TevScriptBwoi>([&](auto& r) { r.flag = w[1], r.time = w[2]; }); }},
    {ADV_DATA_KIND_CHARA_MOVE, 5,
     [](auto w) { return make<TevScriptCharaMove>([&](auto& r) { r.id = w[1], r.time = w[2], r.x = w[3], r.y = -w[4]; }); }},
    {ADV_DATA_KIND_CHARA_OFF, 2, [](auto w) { return make<TevScriptCharaOff>([&](auto& r) { r.id = w[1]; }); }},
    {ADV_DATA_KIND_CHARA_SET_FACE, 3,
     [](auto w) { return make<TevScriptCharaSetFace>([&](auto& r) { r.id = w[1], r.face = w[2]; }); }},
    {ADV_DATA_KIND_SET_FLAG, 3, [](auto w) { return make<TevScriptSetFlag>([&](auto& r) { r.id = w[1], r.flag = w[2]; }); }},
    {ADV_DATA_KIND_CHECK_FLAG, 3,
     [](auto w) { return make<TevScriptCheckFlag>([&](auto& r) { r.id = w[1], r.jump = w[2]; }); }},
    {ADV_DATA_KIND_CHARA_MOVE_WAIT, 1, [](auto) { return make<TevScriptCharaMoveWait>([](auto&) {}); }},
    {ADV_DATA_KIND_CHARA_ROT, 4,
     [](auto w) { return make<TevScriptCharaRot>([&](auto& r) { r.id = w[1], r.time = w[2], r.r = w[3]; }); }},
    {ADV_DATA_KIND_CHARA_SCALE, 5,
     [](auto w) { return make<TevScriptCharaScale>([&](auto& r) { r.id = w[1], r.time = w[2], r.x = w[3], r.y = w[4]; }); }},
};

const RecordShape* shapeOf(int32_t kind) {
  for (const auto& s : kShapes)
    if (s.kind == kind) return &s;
  return nullptr;
}

std::unique_ptr<ADV_DATA_CLASS> buildText(std::span<const int32_t> w) {
  auto r = std::make_unique<TevScriptText>();
  r->name = w[1];
  r->text = w[2];
  r->voice = w[3];
  if (int32_t q = w[4]; q > 0) {
    r->q.emplace();
    for (int32_t k = 0; k < q; ++k) r->q->push_back({w[5 + 2 * k], w[6 + 2 * k]});
  }
  return r;
}

std::unique_ptr<ADV_DATA_CLASS> buildFunction(std::span<const int32_t> w) {
  auto r = std::make_unique<TevScriptFunction>();
  r->funcNo = w[1];
  r->argArray.assign(w.begin() + 3, w.begin() + 3 + w[2]);
  return r;
}

}  // namespace

size_t AdvRecordLength(std::span<const int32_t> w) {
  switch (w[0]) {
    case ADV_DATA_KIND_TEXT:
      if (w.size() < 5) return 5;
      return w[4] > 0 ? 5 + 2 * static_cast<size_t>(w[4]) : 5;
    case ADV_DATA_KIND_FUNCTION:
      if (w.size() < 3) return 3;
      return w[2] < 0 ? 0 : 3 + static_cast<size_t>(w[2]);
    case ADV_DATA_KIND_LOAD_BG:
    case ADV_DATA_KIND_LOAD_CHARA: return 2;
    default: {
      const RecordShape* s = shapeOf(w[0]);
      return s ? s->words : 1;  // LOAD_WAIT and unknown kinds are one word
    }
  }
}

AdvParseResult ParseAdvScript(std::span<const uint8_t> data, const AdvLoadActions& actions) {
  AdvParseResult out;
  ParseAdvScript(data, actions, out);
  return out;
}

void ParseAdvScript(std::span<const uint8_t> data, const AdvLoadActions& actions, AdvParseResult& out) {
  out.records.clear();
  out.problem.clear();
  std::vector<int32_t> words = toWords(data);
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
    if (kind == ADV_DATA_KIND_TEXT) {
      out.records.push_back(buildText(rest));
    } else if (kind == ADV_DATA_KIND_FUNCTION) {
      out.records.push_back(buildFunction(rest));
    } else if (kind == ADV_DATA_KIND_LOAD_BG) {
      if (actions.loadBg) actions.loadBg(rest[1]);
    } else if (kind == ADV_DATA_KIND_LOAD_CHARA) {
      if (actions.loadChara) actions.loadChara(rest[1]);
    } else if (const RecordShape* s = shapeOf(kind)) {
      out.records.push_back(s->build(rest));
    }
    i += len;
  }
  if (!out.problem.empty()) engine::log::warn("script data: ", out.problem, "; the records before it are kept");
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
    list->push_back({std::stoi(std::string(digits)), row < texts.size() ? texts[row] : std::string()});
  }
}

const std::string& FindAdvString(const std::vector<StringIdData>& list, int32_t id) {
  static const std::string kEmpty;
  for (const auto& e : list)
    if (e.id == id) return e.text;
  return kEmpty;
}

AdvConditionTable ReadAdvConditions(std::span<const uint8_t> data) {
  AdvConditionTable out;
  std::vector<int32_t> w = toWords(data);
  size_t g = 0;
  while (g < w.size()) {
    int32_t a = w[g];
    if (a < 0) {
      out.problem = "word " + std::to_string(g) + ": negative condition count " + std::to_string(a);
      break;
    }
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
  if (!out.problem.empty()) engine::log::warn("condition table: ", out.problem);
  return out;
}

int32_t CheckAdvConditions(std::span<const uint8_t> data, const std::function<int32_t(const ConditonFuncData&)>& test) {
  for (const auto& group : ReadAdvConditions(data).groups) {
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
