// TevJsonFile and TevJsonString: one table asset in the shared tabular shape, a JSON array of
// rows, each row an array of strings. Row 0 is the header (its column 0 ignored, columns 1.. the
// keys); rows 1.. are data rows with their id in column 0. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A table as read: every row kept, cells that are not strings read as "" (a row that is not
// an array reads as a row of no cells), so a damaged table never breaks a lookup.
using TevJsonTable = std::vector<std::vector<std::string>>;

class TevJsonFile {
 public:
  // Loads a text asset by key and calls done, later on the main thread, with its text or none.
  using TextLoader =
      std::function<void(const std::string& key, std::function<void(std::optional<std::string>)>)>;
  // Installs how table assets are loaded (the asset layer; tests). Without a loader every load
  // ends at once with no data.
  static void SetTextLoader(TextLoader loader);

  // Starts loading the asset `fileName`; returns at once.
  explicit TevJsonFile(const std::string& fileName);
  // A table from text already at hand (parsed at once).
  static std::unique_ptr<TevJsonFile> FromText(std::string_view text);
  virtual ~TevJsonFile();
  TevJsonFile(const TevJsonFile&) = delete;
  TevJsonFile& operator=(const TevJsonFile&) = delete;

  // Parses `text` (none: the asset is missing) and ends the load.
  void Complete(const std::optional<std::string>& text);
  // Parses a table; none when the text is not JSON or not an array.
  static std::optional<TevJsonTable> Parse(std::string_view text);

  bool IsReadEnd() const { return m_end; }
  const std::optional<TevJsonTable>& GetData() const { return m_data; }
  std::optional<std::vector<std::string>> GetKeyArray() const;
  std::optional<std::vector<std::string>> GetIdArray() const;
  // The column under `key`, one value per data row ("" where a row is short).
  std::optional<std::vector<std::string>> GetDataArray(std::string_view key) const;
  // The value under `key` in the first row with id `id`; "" when there is none.
  std::string GetDataOne(std::string_view key, std::string_view id) const;

  // The column of language `languageName`, falling back to the "EN" column when the table has
  // none, and cell by cell to the "EN" cell where a cell is empty; none without data.
  std::optional<std::vector<std::string>> GetLanguageArray(std::string_view languageName) const;

  bool m_end = false;
  std::optional<TevJsonTable> m_data;

 protected:
  TevJsonFile() = default;

 private:
  // Lets a late loader completion find out that this table is gone.
  std::shared_ptr<TevJsonFile*> m_alive;
};

// One string of a table: the id (a text, or for help strings an integer) and its text.
struct StringData {
  std::string id;
  int helpId = -1;  // the help number for help strings, else -1
  std::string data;
};

// A row filter: given the ids, the values and a row number, true leaves that row out.
using TevJsonStringIndexCheck =
    std::function<bool(const std::vector<std::string>&, const std::vector<std::string>&, int)>;

class TevJsonString : public TevJsonFile {
 public:
  TevJsonString(const std::string& fileName, TevJsonStringIndexCheck func = nullptr);

  // False while loading; the first call after the load builds the list in the current language.
  bool IsInit();
  // The first entry with that id; "" when none.
  std::string GetStringData(std::string_view id) const;

  std::vector<StringData> m_stringData;
  bool m_initEnd = false;
  TevJsonStringIndexCheck m_func;
};
