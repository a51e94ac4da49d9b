// The input devices of the lock rooms: dials that cycle through symbols on each tap
// (QuizSelectData, four variants fixed at construction) and a lock that remembers the last N
// taps, newest first (QuizRenzokuData).
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/text/label.h"

namespace engine {
class Node;
}

class QuizSelectData {
 public:
  using Labels = std::vector<engine::Ref<engine::Label>>;
  using Pictures = std::vector<engine::Ref<engine::Node>>;

  // Text list: every slot shows an entry of one shared list.
  QuizSelectData(Labels text, std::vector<std::string> q);
  // Digits: every slot shows its index, 0 to 9.
  explicit QuizSelectData(Labels text);
  // Per-slot list: slot i shows entries of list i.
  QuizSelectData(Labels text, std::vector<std::vector<std::string>> qq);
  // Picture: slot i shows child number index of its object and hides the others.
  explicit QuizSelectData(Pictures qImage);

  Labels m_text;
  Pictures m_qImage;
  std::vector<int> m_num;
  std::vector<std::string> m_q;
  std::vector<std::vector<std::string>> m_qq;

  // Advances slot no by one symbol, wrapping to 0.
  void OnClick(int no);
  // Redraws every slot from m_num.
  void Reset();
  // Every value back to 0, without redrawing (the room redraws when it is next shown).
  void NumberReset();
  int SlotCount() const { return int(m_num.size()); }

 private:
  enum class Kind { TextList, Digits, PerSlot, Picture };
  int SymbolCount(int slot) const;
  void Draw(int slot);
  Kind kind_;
};

class QuizRenzokuData {
 public:
  explicit QuizRenzokuData(int max) : m_num(size_t(max > 0 ? max : 0), -1) {}
  std::vector<int> m_num;  // the last taps, newest first; -1 where no tap has come yet

  void OnClick(int no);
  void NumberReset();
};
