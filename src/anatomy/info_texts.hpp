#pragma once
// The content of the six body-system panels, one table per panel, indexed by the number of the
// button on the drawing. Each table lives in its own file (skeleton_texts.cpp, ...).

#include <span>

#include "anatomy/info_entry.hpp"

namespace nw {

std::span<const InfoEntryText> skeletonTexts();
std::span<const InfoEntryText> muscleTexts();
std::span<const InfoEntryText> heartTexts();
std::span<const InfoEntryText> lungsTexts();
std::span<const InfoEntryText> stomachTexts();
std::span<const InfoEntryText> circulatoryTexts();

// The finished entries of each table, built on first use and kept for the life of the process.
const InfoEntryTable& skeletonEntries();
const InfoEntryTable& muscleEntries();
const InfoEntryTable& heartEntries();
const InfoEntryTable& lungsEntries();
const InfoEntryTable& stomachEntries();
const InfoEntryTable& circulatoryEntries();

}  // namespace nw
