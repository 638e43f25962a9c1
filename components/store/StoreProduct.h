#pragma once
// One product of the local store's catalogue, as the store hands it back to the game.
#include <string>

#include "engine/core/Fields.h"

namespace sd::comp {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// Result status of every store callback.
enum class StoreStatus { Success = 0, Fail = 1 };
const char* storeStatusName(StoreStatus s);  // "Success" / "Fail"

inline constexpr const char* kProductTypeNames[] = {"consumable", "nonconsumable", "subscription"};

struct StoreProduct {
    std::string productName;     // catalogue name, e.g. "unlockcars"
    ProductType productType = ProductType::Consumable;
    int value = 0;               // what the product is worth (coins of a coin pack)
    std::string localizedTitle;  // shown on the confirmation overlay
    std::string price;           // display price, e.g. "$1.99"

    // As the catalogue file (content/config/store.json) writes a product.
    void describe(sd::Fields& f) {
        f.required({"name", "type", "price"});
        f.field("name", productName);
        f.field("type", productType, kProductTypeNames);
        f.field("title", localizedTitle);
        f.field("price", price);
        f.field("value", value, sd::NumberRule{0, 1'000'000'000});
    }
};

}  // namespace sd::comp
