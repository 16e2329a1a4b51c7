#pragma once
// The info-text components of the six body-system panels. Each panel's buttons on the parts of
// its drawing call infoButtons with their own index; the entry of that index is shown in the
// panel's text box (an object carrying a MarkupTextBox).

#include <vector>

#include "platform/component.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class InfoEntryTable;

namespace detail {
// Shows the entry `index` of `table` in the text box on `textBox`; an index outside the table,
// or a missing text box, leaves everything as it was.
void showInfoEntry(const InfoEntryTable& table, int index, ObjectRef textBox);
}  // namespace detail

class Skeleton : public Component {
  public:
    std::vector<ObjectRef> SkeletonButtons;
    ObjectRef skeletonText;
    void infoButtons(int index);
};

class muscleScripts : public Component {
  public:
    std::vector<ObjectRef> MuscleButtons;
    ObjectRef MuscleText;
    void infoButtons(int index);
};

class HeartScript : public Component {
  public:
    std::vector<ObjectRef> HeartButtons;
    ObjectRef HeartText;
    void infoButtons(int index);
};

class LungsScripts : public Component {
  public:
    std::vector<ObjectRef> LungsButtons;
    ObjectRef LungsText;
    void infoButtons(int index);
};

class StomchScripts : public Component {
  public:
    std::vector<ObjectRef> StmochButtons;
    ObjectRef StmochText;
    void infoButtons(int index);
};

class CirculaoryScripts : public Component {
  public:
    std::vector<ObjectRef> CirculatoryButtons;
    ObjectRef CirculatoryText;
    void infoButtons(int index);
};

}  // namespace nw
