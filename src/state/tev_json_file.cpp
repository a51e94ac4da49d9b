/*
 * Loads a table, parses it and answers lookups by column key and row id. The constructor hands a
 * callback to the installed loader; Complete stores the parsed table and sets m_end, so IsReadEnd
 * turns true for a failed load too, with m_data empty. Whole columns are read through one helper
 * that gives one value per data row, so the lists for ids and for different keys line up by index.
 * TevJsonString adds a list of ids and texts, built once by polling IsInit.
 */
#include "src/state/tev_json_file.h"

#include <nlohmann/json.hpp>

#include "src/state/tev_language.h"

namespace {

TevJsonFile::TextLoader g_loader;

constexpr std::string_view kFallbackLanguage = "EN";

std::optional<size_t> columnOf(const TevJsonTable& table, std::string_view key) {
  if (table.empty()) return std::nullopt;
  const auto& header = table[0];
  // Starts at 1 because column 0 holds the ids; if a key is repeated, the leftmost column wins.
  for (size_t c = 1; c < header.size(); ++c)
    if (header[c] == key) return c;
  return std::nullopt;
}

std::vector<std::string> column(const TevJsonTable& table, size_t c) {
  std::vector<std::string> out;
  // Without this, size() - 1 would wrap to a huge reserve for an empty table.
  if (table.empty()) return out;
  out.reserve(table.size() - 1);
  for (size_t r = 1; r < table.size(); ++r) out.push_back(c < table[r].size() ? table[r][c] : "");
  return out;
}

}  // namespace

void TevJsonFile::SetTextLoader(TextLoader loader) {
  g_loader = std::move(loader);
}

TevJsonFile::TevJsonFile(const std::string& fileName)
    : m_alive(std::make_shared<TevJsonFile*>(this)) {
  if (!g_loader) {
    Complete(std::nullopt);
    return;
  }
  // The callback holds a weak pointer instead of this, so a load that finishes after the table is
  // destroyed does nothing.
  std::weak_ptr<TevJsonFile*> alive = m_alive;
  g_loader(fileName, [alive](std::optional<std::string> text) {
    if (auto self = alive.lock()) (*self)->Complete(text);
  });
}

std::unique_ptr<TevJsonFile> TevJsonFile::FromText(std::string_view text) {
  std::unique_ptr<TevJsonFile> file(new TevJsonFile());
  file->Complete(std::string(text));
  return file;
}

TevJsonFile::~TevJsonFile() = default;

std::optional<TevJsonTable> TevJsonFile::Parse(std::string_view text) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return std::nullopt;
  TevJsonTable table;
  table.reserve(json.size());
  for (const auto& row : json) {
    auto& cells = table.emplace_back();
    // The empty row stays in the table, so the row numbers after it do not shift.
    if (!row.is_array()) continue;
    cells.reserve(row.size());
    for (const auto& cell : row) cells.push_back(cell.is_string() ? cell.get<std::string>() : "");
  }
  return table;
}

void TevJsonFile::Complete(const std::optional<std::string>& text) {
  m_data = text ? Parse(*text) : std::nullopt;
  m_end = true;
}

std::optional<std::vector<std::string>> TevJsonFile::GetKeyArray() const {
  if (!m_data) return std::nullopt;
  if (m_data->empty()) return std::vector<std::string>{};
  const auto& header = (*m_data)[0];
  return std::vector<std::string>(header.size() > 1 ? header.begin() + 1 : header.end(),
                                  header.end());
}

std::optional<std::vector<std::string>> TevJsonFile::GetIdArray() const {
  if (!m_data) return std::nullopt;
  return column(*m_data, 0);
}

std::optional<std::vector<std::string>> TevJsonFile::GetDataArray(std::string_view key) const {
  if (!m_data) return std::nullopt;
  auto c = columnOf(*m_data, key);
  if (!c) return std::nullopt;
  return column(*m_data, *c);
}

std::string TevJsonFile::GetDataOne(std::string_view key, std::string_view id) const {
  if (!m_data) return "";
  auto c = columnOf(*m_data, key);
  if (!c) return "";
  for (size_t r = 1; r < m_data->size(); ++r) {
    const auto& row = (*m_data)[r];
    // The first matching id decides: if its row is too short the answer is "", even when a later
    // row repeats the id.
    if (!row.empty() && row[0] == id) return *c < row.size() ? row[*c] : "";
  }
  return "";
}

std::optional<std::vector<std::string>> TevJsonFile::GetLanguageArray(
    std::string_view languageName) const {
  if (!m_data) return std::nullopt;
  auto wanted = GetDataArray(languageName);
  auto fallback = GetDataArray(kFallbackLanguage);
  if (!wanted) {
    if (fallback) return fallback;
    return column(*m_data, SIZE_MAX);  // neither column: every text reads as ""
  }
  // Both lists have one entry per data row of the same table, so index i fits both.
  if (fallback)
    for (size_t i = 0; i < wanted->size(); ++i)
      if ((*wanted)[i].empty()) (*wanted)[i] = (*fallback)[i];
  return wanted;
}

TevJsonString::TevJsonString(const std::string& fileName, TevJsonStringIndexCheck func)
    : TevJsonFile(fileName), m_func(std::move(func)) {}

bool TevJsonString::IsInit() {
  if (m_initEnd) return true;
  if (!IsReadEnd()) return false;
  auto ids = GetIdArray();
  auto values = GetLanguageArray(TevLanguage::GetLanguageName());
  if (ids && values) {
    for (size_t r = 0; r < ids->size(); ++r) {
      // r counts data rows from 0, so r = 0 is table row 1, just below the header.
      if (m_func && m_func(*ids, *values, static_cast<int>(r))) continue;
      m_stringData.push_back({(*ids)[r], -1, (*values)[r]});
    }
  }
  // Set after a failed load too, leaving the list empty. A later language change does not rebuild
  // the list.
  m_initEnd = true;
  return true;
}

std::string TevJsonString::GetStringData(std::string_view id) const {
  for (const auto& entry : m_stringData)
    if (entry.id == id) return entry.data;
  return "";
}
