/*
 * Builds the finished entries of each panel from its plain texts. Every accessor holds its table
 * in a local static, so the first call formats all entries of that panel and later calls return
 * the same object; panels that are never asked for cost nothing.
 */
#include "anatomy/info_texts.hpp"

namespace nw {

const InfoEntryTable& skeletonEntries() {
    static const InfoEntryTable table(skeletonTexts());
    return table;
}

const InfoEntryTable& muscleEntries() {
    static const InfoEntryTable table(muscleTexts());
    return table;
}

const InfoEntryTable& heartEntries() {
    static const InfoEntryTable table(heartTexts());
    return table;
}

const InfoEntryTable& lungsEntries() {
    static const InfoEntryTable table(lungsTexts());
    return table;
}

const InfoEntryTable& stomachEntries() {
    static const InfoEntryTable table(stomachTexts());
    return table;
}

const InfoEntryTable& circulatoryEntries() {
    static const InfoEntryTable table(circulatoryTexts());
    return table;
}

}  // namespace nw
