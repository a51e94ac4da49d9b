// The record model of story-script data: the record classes the loader keeps (their names and
// field order come from the schema, src/script/adv_schema.h) and the callback type scenes
// register for scripts.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include "src/script/adv_schema.h"

enum TEV_SCRIPT_FUNCTION_RETURN : int32_t {
  ADV_FUNCTION_RETURN_STOP = -1,      // call the function again on the next frame
  ADV_FUNCTION_RETURN_CONTINUE = -2,  // go on with the next record
  // any result of 0 or more is a label id to jump to
};

// A script callback: the data of the call, then the data given when it was registered.
using TevScriptFunc = std::function<int32_t(std::any callData, std::any setData)>;

// A record's fields by name, in declaration order, for tools and logs.
using AdvFieldList = std::vector<std::pair<const char*, int32_t>>;

class ADV_DATA_CLASS {
 public:
  explicit ADV_DATA_CLASS(ADV_DATA_KIND k) : kind(k) {}
  virtual ~ADV_DATA_CLASS() = default;
  virtual const char* className() const = 0;
  virtual AdvFieldList fields() const = 0;

  ADV_DATA_KIND kind;
};

// A kept record of kind `Kind`. `Self::values(r)` ties its value fields in schema order.
template <class Self, ADV_DATA_KIND Kind>
class AdvRecord : public ADV_DATA_CLASS {
 public:
  static constexpr ADV_DATA_KIND kKind = Kind;
  static constexpr const AdvRecordSchema& kSchema = *AdvSchemaOf(Kind);

  AdvRecord() : ADV_DATA_CLASS(Kind) {}
  const char* className() const override { return kSchema.className; }
  AdvFieldList fields() const override {
    AdvFieldList out;
    auto values = Self::values(static_cast<const Self&>(*this));
    static_assert(std::tuple_size_v<decltype(values)> == kSchema.valueCount(), "the class's fields follow its schema");
    std::array<const char*, 4> names{};
    size_t n = 0;
    for (const AdvField& f : kSchema.fields())
      if (f.word == AdvWord::kValue || f.word == AdvWord::kNegated) names[n++] = f.name;
    n = 0;
    std::apply([&](const auto&... v) { (out.emplace_back(names[n++], v), ...); }, values);
    return out;
  }
};

class TevScriptBg : public AdvRecord<TevScriptBg, ADV_DATA_KIND_BG> {
 public:
  int32_t id = 0;
  static auto values(auto& r) { return std::tie(r.id); }
};

class TevScriptAdvChara : public AdvRecord<TevScriptAdvChara, ADV_DATA_KIND_CHARA> {
 public:
  int32_t id = 0, face = 0, x = 0, y = 0;
  static auto values(auto& r) { return std::tie(r.id, r.face, r.x, r.y); }
};

struct TevScriptTextQ {
  int32_t text = 0;
  int32_t jump = 0;
};

class TevScriptText : public AdvRecord<TevScriptText, ADV_DATA_KIND_TEXT> {
 public:
  int32_t name = 0, text = 0, voice = 0;
  std::optional<std::vector<TevScriptTextQ>> q;  // absent when the line offers no choice
  static auto values(auto& r) { return std::tie(r.name, r.text, r.voice); }
};

class TevScriptJump : public AdvRecord<TevScriptJump, ADV_DATA_KIND_JUMP> {
 public:
  int32_t id = 0;
  static auto values(auto& r) { return std::tie(r.id); }
};

class TevScriptMove : public AdvRecord<TevScriptMove, ADV_DATA_KIND_MOVE> {
 public:
  int32_t id = 0;
  static auto values(auto& r) { return std::tie(r.id); }
};

class TevScriptBwoi : public AdvRecord<TevScriptBwoi, ADV_DATA_KIND_BWOI> {
 public:
  int32_t flag = 0, time = 0;
  static auto values(auto& r) { return std::tie(r.flag, r.time); }
};

class TevScriptCharaMove : public AdvRecord<TevScriptCharaMove, ADV_DATA_KIND_CHARA_MOVE> {
 public:
  int32_t id = 0, time = 0, x = 0, y = 0;
  static auto values(auto& r) { return std::tie(r.id, r.time, r.x, r.y); }
};

class TevScriptCharaOff : public AdvRecord<TevScriptCharaOff, ADV_DATA_KIND_CHARA_OFF> {
 public:
  int32_t id = 0;
  static auto values(auto& r) { return std::tie(r.id); }
};

class TevScriptCharaSetFace : public AdvRecord<TevScriptCharaSetFace, ADV_DATA_KIND_CHARA_SET_FACE> {
 public:
  int32_t id = 0, face = 0;
  static auto values(auto& r) { return std::tie(r.id, r.face); }
};

class TevScriptSetFlag : public AdvRecord<TevScriptSetFlag, ADV_DATA_KIND_SET_FLAG> {
 public:
  int32_t id = 0, flag = 0;
  static auto values(auto& r) { return std::tie(r.id, r.flag); }
};

class TevScriptCheckFlag : public AdvRecord<TevScriptCheckFlag, ADV_DATA_KIND_CHECK_FLAG> {
 public:
  int32_t id = 0, jump = 0;
  static auto values(auto& r) { return std::tie(r.id, r.jump); }
};

class TevScriptFunction : public AdvRecord<TevScriptFunction, ADV_DATA_KIND_FUNCTION> {
 public:
  int32_t funcNo = 0;
  std::vector<int32_t> argArray;
  static auto values(auto& r) { return std::tie(r.funcNo); }
};

class TevScriptCharaMoveWait : public AdvRecord<TevScriptCharaMoveWait, ADV_DATA_KIND_CHARA_MOVE_WAIT> {
 public:
  static auto values(auto&) { return std::tie(); }
};

class TevScriptCharaRot : public AdvRecord<TevScriptCharaRot, ADV_DATA_KIND_CHARA_ROT> {
 public:
  int32_t id = 0, time = 0, r = 0;
  static auto values(auto& s) { return std::tie(s.id, s.time, s.r); }
};

class TevScriptCharaScale : public AdvRecord<TevScriptCharaScale, ADV_DATA_KIND_CHARA_SCALE> {
 public:
  int32_t id = 0, time = 0, x = 0, y = 0;
  static auto values(auto& r) { return std::tie(r.id, r.time, r.x, r.y); }
};

// Every kept record class, for the loader to pick by kind.
using AdvRecordTypes = std::tuple<TevScriptBg, TevScriptAdvChara, TevScriptText, TevScriptJump, TevScriptMove,
                                  TevScriptBwoi, TevScriptCharaMove, TevScriptCharaOff, TevScriptCharaSetFace,
                                  TevScriptSetFlag, TevScriptCheckFlag, TevScriptFunction, TevScriptCharaMoveWait,
                                  TevScriptCharaRot, TevScriptCharaScale>;

// One entry of a script's name or text list.
struct StringIdData {
  int32_t id = 0;
  std::string text;
};

// One condition of a condition group, handed to the scene's condition function.
struct ConditonFuncData {
  int32_t f = 0;  // what is tested (the scene's meaning)
  int32_t c = 0;  // the comparison (ADV_CONDITON)
  int32_t n = 0;  // the value compared with
};

using AdvRecordList = std::vector<std::unique_ptr<ADV_DATA_CLASS>>;
