#include "src/state/table_assets.h"

#include "engine/assets/assets.h"
#include "src/state/tev_json_file.h"

namespace state {

void UseAssetsForTables(engine::Assets& assets) {
  TevJsonFile::SetTextLoader([&assets](const std::string& key, auto done) {
    engine::AssetHandle load = assets.loadData(key);
    std::weak_ptr<engine::AssetLoad> weak = load;
    load->onDone = [&assets, done, weak](engine::AssetLoad& finished) {
      std::optional<std::string> text;
      if (!finished.failed && finished.bytes) text = std::string(finished.text());
      // The table keeps its parsed form; the asset's bytes are not needed past this point.
      if (auto handle = weak.lock()) assets.release(handle);
      done(text);
    };
  });
}

}  // namespace state
