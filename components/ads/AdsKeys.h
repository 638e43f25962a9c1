#pragma once
// The ad component's own key in the save store.
namespace sd::ads {
// The remove-ads flag: ads are allowed while it is absent or 0. Read by the allows-ads test; written
// by nothing in the game.
inline constexpr const char* kRemoveAdsKey = "RemoveAds";
}  // namespace sd::ads
