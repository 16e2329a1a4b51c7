/*
 * Connects the buttons of the six panels to their texts. Each infoButtons passes its own entry
 * table, the pressed button's index and the panel's text box to showInfoEntry, which does the
 * lookup and replaces the text. The components differ just in the table and the text box they
 * pass.
 */
#include "anatomy/info_text_components.hpp"

#include "anatomy/info_texts.hpp"
#include "anatomy/screen_ui.hpp"

namespace nw {

void detail::showInfoEntry(const InfoEntryTable& table, int index, ObjectRef textBox) {
    // A null result means the index is negative or past the end of the table; returning then
    // leaves the previous entry on display.
    const std::string* entry = table.at(index);
    if (!entry) return;
    // The object is asked for its MarkupTextBox at each press, and a null result skips the
    // assignment.
    if (MarkupTextBox* box = textBox.get<MarkupTextBox>()) box->text = *entry;
}

void Skeleton::infoButtons(int index) {
    detail::showInfoEntry(skeletonEntries(), index, skeletonText);
}

void muscleScripts::infoButtons(int index) {
    detail::showInfoEntry(muscleEntries(), index, MuscleText);
}

void HeartScript::infoButtons(int index) {
    detail::showInfoEntry(heartEntries(), index, HeartText);
}

void LungsScripts::infoButtons(int index) {
    detail::showInfoEntry(lungsEntries(), index, LungsText);
}

void StomchScripts::infoButtons(int index) {
    detail::showInfoEntry(stomachEntries(), index, StmochText);
}

void CirculaoryScripts::infoButtons(int index) {
    detail::showInfoEntry(circulatoryEntries(), index, CirculatoryText);
}

}  // namespace nw
