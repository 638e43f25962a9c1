#pragma once
// The products the game asks the store for, by their catalogue names.
#include <array>

namespace game {

enum class ShopProductNames { unlockcars = 0 };

inline constexpr std::array<const char*, 1> kShopProductNames = {"unlockcars"};

// A product of the catalogue the game never asks for itself but acts on when the store reports it.
inline constexpr const char* kNoAdsProductName = "noads";

inline const char* shopProductName(ShopProductNames p) {
    const auto i = static_cast<std::size_t>(p);
    return i < kShopProductNames.size() ? kShopProductNames[i] : "";
}

}  // namespace game
