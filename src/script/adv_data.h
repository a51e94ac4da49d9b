// The record model of story-script data: record kinds, fade codes, condition codes, the record
// classes the loader keeps, and the callback type scenes register for scripts.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum ADV_DATA_KIND : int32_t {
  ADV_DATA_KIND_BG = 1,
  ADV_DATA_KIND_CHARA = 2,
  ADV_DATA_KIND_TEXT = 3,
  ADV_DATA_KIND_JUMP = 4,
  ADV_DATA_KIND_MOVE = 5,
  ADV_DATA_KIND_BWOI = 6,
  ADV_DATA_KIND_CHARA_MOVE = 7,
  ADV_DATA_KIND_CHARA_OFF = 8,
  ADV_DATA_KIND_CHARA_SET_FACE = 9,
  ADV_DATA_KIND_SET_FLAG = 10,
  ADV_DATA_KIND_CHECK_FLAG = 11,
  ADV_DATA_KIND_LOAD_BG = 12,
  ADV_DATA_KIND_LOAD_CHARA = 13,
  ADV_DATA_KIND_LOAD_WAIT = 14,
  ADV_DATA_KIND_FUNCTION = 15,
  ADV_DATA_KIND_CHARA_MOVE_WAIT = 16,
  ADV_DATA_KIND_CHARA_ROT = 17,
  ADV_DATA_KIND_CHARA_SCALE = 18,
};

enum ADV_BWOI : int32_t {
  ADV_BLACK_OUT = 0,
  ADV_BLACK_IN = 1,
  ADV_WHITE_OUT = 2,
  ADV_WHITE_IN = 3,
};

enum ADV_CONDITON : int32_t {
  ADV_CONDITION_EQ = 1,
  ADV_CONDITION_NOT_EQ = 2,
  ADV_CONDITION_ABOVE = 3,
  ADV_CONDITION_ABOVE_EQ = 4,
  ADV_CONDITION_BELOW = 5,
  ADV_CONDITION_BELOW_EQ = 6,
};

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

#define WARDROBE_ADV_RECORD(Class, Kind)                        \
  Class() : ADV_DATA_CLASS(Kind) {}                              \
  const char* className() const override { return #Class; }

class TevScriptBg : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptBg, ADV_DATA_KIND_BG)
  AdvFieldList fields() const override { return {{"id", id}}; }
  int32_t id = 0;
};

class TevScriptAdvChara : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptAdvChara, ADV_DATA_KIND_CHARA)
  AdvFieldList fields() const override { return {{"id", id}, {"face", face}, {"x", x}, {"y", y}}; }
  int32_t id = 0, face = 0, x = 0, y = 0;
};

struct TevScriptTextQ {
  int32_t text = 0;
  int32_t jump = 0;
};

class TevScriptText : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptText, ADV_DATA_KIND_TEXT)
  AdvFieldList fields() const override { return {{"name", name}, {"text", text}, {"voice", voice}}; }
  int32_t name = 0, text = 0, voice = 0;
  std::optional<std::vector<TevScriptTextQ>> q;  // absent when the line offers no choice
};

class TevScriptJump : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptJump, ADV_DATA_KIND_JUMP)
  AdvFieldList fields() const override { return {{"id", id}}; }
  int32_t id = 0;
};

class TevScriptMove : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptMove, ADV_DATA_KIND_MOVE)
  AdvFieldList fields() const override { return {{"id", id}}; }
  int32_t id = 0;
};

class TevScriptBwoi : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptBwoi, ADV_DATA_KIND_BWOI)
  AdvFieldList fields() const override { return {{"flag", flag}, {"time", time}}; }
  int32_t flag = 0, time = 0;
};

class TevScriptCharaMove : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptCharaMove, ADV_DATA_KIND_CHARA_MOVE)
  AdvFieldList fields() const override { return {{"id", id}, {"time", time}, {"x", x}, {"y", y}}; }
  int32_t id = 0, time = 0, x = 0, y = 0;
};

class TevScriptCharaOff : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptCharaOff, ADV_DATA_KIND_CHARA_OFF)
  AdvFieldList fields() const override { return {{"id", id}}; }
  int32_t id = 0;
};

class TevScriptCharaSetFace : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptCharaSetFace, ADV_DATA_KIND_CHARA_SET_FACE)
  AdvFieldList fields() const override { return {{"id", id}, {"face", face}}; }
  int32_t id = 0, face = 0;
};

class TevScriptSetFlag : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptSetFlag, ADV_DATA_KIND_SET_FLAG)
  AdvFieldList fields() const override { return {{"id", id}, {"flag", flag}}; }
  int32_t id = 0, flag = 0;
};

class TevScriptCheckFlag : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptCheckFlag, ADV_DATA_KIND_CHECK_FLAG)
  AdvFieldList fields() const override { return {{"id", id}, {"jump", jump}}; }
  int32_t id = 0, jump = 0;
};

class TevScriptFunction : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptFunction, ADV_DATA_KIND_FUNCTION)
  AdvFieldList fields() const override { return {{"funcNo", funcNo}}; }
  int32_t funcNo = 0;
  std::vector<int32_t> argArray;
};

class TevScriptCharaMoveWait : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptCharaMoveWait, ADV_DATA_KIND_CHARA_MOVE_WAIT)
  AdvFieldList fields() const override { return {}; }
};

class TevScriptCharaRot : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptCharaRot, ADV_DATA_KIND_CHARA_ROT)
  AdvFieldList fields() const override { return {{"id", id}, {"time", time}, {"r", r}}; }
  int32_t id = 0, time = 0, r = 0;
};

class TevScriptCharaScale : public ADV_DATA_CLASS {
 public:
  WARDROBE_ADV_RECORD(TevScriptCharaScale, ADV_DATA_KIND_CHARA_SCALE)
  AdvFieldList fields() const override { return {{"id", id}, {"time", time}, {"x", x}, {"y", y}}; }
  int32_t id = 0, time = 0, x = 0, y = 0;
};

#undef WARDROBE_ADV_RECORD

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
