#pragma once
// One product of the local store's catalogue, as the store hands it back to the game.
#include <string>

namespace sd::comp {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// Result status of every store callback.
enum class StoreStatus { Success = 0, Fail = 1 };
const char* storeStatusName(StoreStatus s);  // "Success" / "Fail"

struct StoreProduct {
    std::string productName;     // catalogue name, e.g. "unlockcars"
    ProductType productType = ProductType::Consumable;
    int value = 0;               // what the product is worth (coins of a coin pack)
    std::string localizedTitle;  // shown on the confirmation overlay
    std::string price;           // display price, e.g. "$1.99"
};

}  // namespace sd::comp
