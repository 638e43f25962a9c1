#pragma once
// The run-long purchase object: starts the store once, turns a button's product index into a
// purchase, and applies a completed purchase to the game (coins counter, all vehicles, no ads).
#include <string>
#include <vector>

#include "components/store/StoreProduct.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/services/ShopProductNames.h"

namespace game {

class IAP : public sd::Behaviour {
    SD_BEHAVIOUR(IAP)
public:
    std::vector<ShopProductNames> consumeableProducts;
    std::vector<ShopProductNames> nonConsumeableProducts;
    static sd::BehaviourRef<IAP> Instance;

    void describe(sd::Fields& f) override;
    void start() override;

    void BuyConsumableProduct(int productID);
    void BuyNonConsumableProduct(int productID);

    // The store's results.
    void ProductBought(sd::comp::StoreStatus status, const std::string& message, const sd::comp::StoreProduct* product);
    void InitializeResult(sd::comp::StoreStatus status, const std::string& message,
                          const std::vector<sd::comp::StoreProduct>& products);

    static void methods(sd::Methods<IAP>& m) {
        m.add("BuyConsumableProduct", &IAP::BuyConsumableProduct);
        m.add("BuyNonConsumableProduct", &IAP::BuyNonConsumableProduct);
    }

private:
    void buy(const std::vector<ShopProductNames>& products, int productID, const char* listName);
    void debugLine(const std::string& line);
};

}  // namespace game
