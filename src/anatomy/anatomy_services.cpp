/*
 * Keeps one shared services object, built on first use, and routes debug lines through it.
 */
#include "anatomy/anatomy_services.hpp"

#include <cstdio>

namespace nw {

AnatomyServices& anatomyServices() {
    static AnatomyServices services;
    return services;
}

void writeDebugLine(std::string_view line) {
    const AnatomyServices& services = anatomyServices();
    if (services.debugLine) {
        services.debugLine(line);
        return;
    }
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[debug] %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace nw
