/*
 * Builds the addresses of the two outside pages, asking the settings store anew on each call and
 * using the built-in defaults when the store pointer is null.
 */
#include "anatomy/outside_pages.hpp"

#include "platform/settings_store.hpp"

namespace nw {

std::string storePageAddress(const SettingsStore* settings) {
    const std::string id =
        settings ? settings->getString(kPackageIdentifierKey, kDefaultPackageIdentifier)
                 : std::string(kDefaultPackageIdentifier);
    return "market://details?id=" + id;
}

std::string privacyPolicyAddress(const SettingsStore* settings) {
    return settings ? settings->getString(kPrivacyPolicyAddressKey, kDefaultPrivacyPolicyAddress)
                    : std::string(kDefaultPrivacyPolicyAddress);
}

}  // namespace nw
