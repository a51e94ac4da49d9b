// The outfit catalogue, owned outfits, favourites and buying.
#pragma once

#include <cstdint>
#include <vector>

#include "server/store/database.h"

namespace server {

struct Outfit {
  int64_t id = 0;
  int kind = 0;  // 1 head, 2 neck, 3 tops, 4 bottoms, 5 hand
  int no = 0;    // piece number within the kind
  int64_t coin = 0;
};

DbResult<std::vector<Outfit>> listOutfits(Session& s);
DbResult<bool> upsertOutfit(Session& s, const Outfit& o);
DbResult<bool> removeOutfit(Session& s, int64_t id);  // stays owned by whoever bought it

enum class BuyStatus { Bought, AlreadyOwned, NotEnoughCoins, NotForSale };

struct BuyResult {
  BuyStatus status = BuyStatus::NotForSale;
  int64_t coins = 0;  // balance afterwards
  int64_t price = 0;
};

// One transaction: the account row is locked first, so parallel purchases by one account run
// one after the other, each seeing the balance and the ownership the previous one left.
DbResult<BuyResult> buyOutfit(Session& s, int64_t account, int64_t outfit);

DbResult<std::vector<int64_t>> ownedOutfits(Session& s, int64_t account);
DbResult<std::vector<int64_t>> favouriteOutfits(Session& s, int64_t account);
// False when the outfit is not in the catalogue.
DbResult<bool> setFavourite(Session& s, int64_t account, int64_t outfit, bool on);

// Owned outfits and favourites in one read, for a batch.
Statement outfitsOfAccountQuery(int64_t account);
void outfitsOfAccountFrom(const Rows& rows, std::vector<int64_t>& owned,
                          std::vector<int64_t>& favourites);

}  // namespace server
