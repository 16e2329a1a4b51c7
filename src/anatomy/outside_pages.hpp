#pragma once
// The two outside pages of the viewer. Both addresses come from the settings store, so a build
// for another store or a moved policy page needs no code change; the defaults live here.

#include <string>
#include <string_view>

namespace nw {

class SettingsStore;

inline constexpr std::string_view kPackageIdentifierKey = "packageIdentifier";
inline constexpr std::string_view kPrivacyPolicyAddressKey = "privacyPolicyAddress";
inline constexpr std::string_view kDefaultPackageIdentifier = "org.neuroweave.anatomy";
inline constexpr std::string_view kDefaultPrivacyPolicyAddress =
    "https://neuroweave.org/privacy-policy";

// "market://details?id=" followed by the package identifier. A missing store reads as defaults.
std::string storePageAddress(const SettingsStore* settings);
std::string privacyPolicyAddress(const SettingsStore* settings);

}  // namespace nw
