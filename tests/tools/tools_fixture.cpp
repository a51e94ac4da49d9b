/*
 * Moves the memo pages between their files and the pad's buffers, using a single TevFile job that
 * each update lets finish before starting another. Loading comes first. A save asked for by
 * StartMemoSave waits until the last page has been read, then starts one page per free update.
 */
#include "tests/tools/tools_fixture.h"

#include "src/tools/memo_file.h"

void ToolsHost::AnswerStart() {
  ++answerStart;
  if (Answer* answer = m_answer.get()) answer->Open();
}

void ToolsHost::StartMemoSave() {
  ++memoSaves;
  m_saveMemoData = true;
  m_memoSaveNo = 0;
}

void ToolsHost::update(float) {
  Memo* memo = m_memo.get();
  if (!memo || !memo->GetBuffer(0)) return;  // no pad, or it has not started yet
  if (m_job && !m_job->IsEnd()) return;
  if (!memoLoaded) {
    if (!m_job) {
      m_job = std::make_unique<TevFile>();
      m_job->LoadFileData(MemoFileName(m_loadNo));
      return;
    }
    // A file that yields no data leaves its buffer as it was, but still counts towards MEMO_MAX,
    // so loading ends anyway.
    if (const auto& data = m_job->GetData()) ReadMemoFile(*data, *memo->GetBuffer(m_loadNo));
    m_job.reset();
    if (++m_loadNo == MEMO_MAX) {
      memo->SetBuffer();
      memoLoaded = true;
    }
    return;
  }
  if (!m_saveMemoData) return;
  m_job = std::make_unique<TevFile>();
  m_job->SaveFileData(MemoFileName(m_memoSaveNo), MemoFileBytes(*memo->GetBuffer(m_memoSaveNo)));
  if (++m_memoSaveNo == MEMO_MAX) m_saveMemoData = false;
}

WARDROBE_COMPONENT(ToolsHost, "ToolsHost") {
  t.base("ParentScene");
  t.field("m_menu", &ToolsHost::m_menu);
  t.field("m_answer", &ToolsHost::m_answer);
  t.field("m_memo", &ToolsHost::m_memo);
  t.method("ToTitle", &ToolsHost::ToTitle);
  t.method("AnswerStart", &ToolsHost::AnswerStart);
  t.method("StartMemoSave", &ToolsHost::StartMemoSave);
}
