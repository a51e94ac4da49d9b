// The table parser and the string and outfit list builders on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/state/global_data.h"
#include "src/state/tev_json_file.h"

// Pushes arbitrary bytes through the table parser, its readers and the two list builders. Nothing
// is compared, so a run fails only by crashing or tripping a sanitizer; the lookups come last,
// after both builds on that input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto table = TevJsonFile::FromText(text);
  (void)table->GetKeyArray();
  (void)table->GetIdArray();
  (void)table->GetDataArray("EN");
  (void)table->GetDataOne("EN", "ST_TITLE001");
  GlobalData::BuildStringLists(*table);
  GlobalData::BuildKigaeLists(*table);
  (void)GlobalData::GetStringData("ST_TITLE001");
  (void)GlobalData::GetHelpStringData(12);
  for (int kind = 0; kind < 5; ++kind) (void)GlobalData::GetKigaeData(kind);
  return 0;
}
