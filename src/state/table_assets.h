// Connects the table loads of TevJsonFile to the engine's assets by key. Call once at start-up,
// on the main thread, with the asset service that outlives every table.
#pragma once

namespace engine {
class Assets;
}

namespace state {

void UseAssetsForTables(engine::Assets& assets);

}  // namespace state
