/*
 * Keeps the values behind the lock inputs. A dial holds one index per slot in m_num, and the kind
 * fixed by its constructor decides how many symbols a slot has and whether the index is drawn as
 * text or as the one active child. A tap on a dial changes the index and redraws that slot; the
 * tap recorder only stores numbers and draws nothing.
 */
#include "src/game/quiz_devices.h"

#include <algorithm>

#include "engine/core/node.h"

// m_num takes its size from the member m_text, since the parameter has been moved from by then;
// this relies on m_text being declared before m_num.
QuizSelectData::QuizSelectData(Labels text, std::vector<std::string> q)
    : m_text(std::move(text)), m_num(m_text.size(), 0), m_q(std::move(q)), kind_(Kind::TextList) {}

QuizSelectData::QuizSelectData(Labels text) : m_text(std::move(text)), m_num(m_text.size(), 0), kind_(Kind::Digits) {}

QuizSelectData::QuizSelectData(Labels text, std::vector<std::vector<std::string>> qq)
    : m_text(std::move(text)), m_num(m_text.size(), 0), m_qq(std::move(qq)), kind_(Kind::PerSlot) {}

QuizSelectData::QuizSelectData(Pictures qImage)
    : m_qImage(std::move(qImage)), m_num(m_qImage.size(), 0), kind_(Kind::Picture) {}

int QuizSelectData::SymbolCount(int slot) const {
  switch (kind_) {
    case Kind::TextList: return int(m_q.size());
    case Kind::Digits: return 10;
    // A slot without a list has no symbols: its index stays at 0 and its label is blank.
    case Kind::PerSlot: return size_t(slot) < m_qq.size() ? int(m_qq[size_t(slot)].size()) : 0;
    case Kind::Picture: {
      engine::Node* obj = m_qImage[size_t(slot)].get();
      return obj ? int(obj->children().size()) : 0;
    }
  }
  return 0;
}

void QuizSelectData::OnClick(int no) {
  if (no < 0 || no >= SlotCount()) return;
  int& v = m_num[size_t(no)];
  ++v;
  // Digits go from 9 to 10 and so back to 0.
  if (v >= SymbolCount(no)) v = 0;
  Draw(no);
}

void QuizSelectData::Reset() {
  for (int i = 0; i < SlotCount(); ++i) Draw(i);
}

void QuizSelectData::NumberReset() { std::fill(m_num.begin(), m_num.end(), 0); }

void QuizSelectData::Draw(int slot) {
  int v = m_num[size_t(slot)];
  if (kind_ == Kind::Picture) {
    engine::Node* obj = m_qImage[size_t(slot)].get();
    if (!obj) return;
    const auto& pictures = obj->children();
    for (size_t i = 0; i < pictures.size(); ++i) pictures[i]->setActive(int(i) == v);
    return;
  }
  engine::Label* label = m_text[size_t(slot)].get();
  if (!label) return;
  const std::vector<std::string>* list = kind_ == Kind::TextList ? &m_q
                                         : kind_ == Kind::PerSlot && size_t(slot) < m_qq.size() ? &m_qq[size_t(slot)]
                                                                                                : nullptr;
  if (kind_ == Kind::Digits) label->SetText(std::to_string(v));
  else label->SetText(list && size_t(v) < list->size() ? (*list)[size_t(v)] : "");
}

void QuizRenzokuData::OnClick(int no) {
  if (m_num.empty()) return;
  // Shifts from the back so that no value is overwritten before it is copied: 5, 2, -1 becomes 7,
  // 5, 2 after a tap on 7, and the oldest tap drops out.
  std::move_backward(m_num.begin(), m_num.end() - 1, m_num.end());
  m_num[0] = no;
}

void QuizRenzokuData::NumberReset() { std::fill(m_num.begin(), m_num.end(), -1); }
