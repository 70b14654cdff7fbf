#pragma once
// The control's four property pages: "Screen", "Paths", "Overlays" and "&Underlay". Each reaches
// the control only by property name through the dispatch object the frame gives it, so a change
// takes the same path as a host's property write. Controls carry the names of the fields they
// stand for (object names "Edgepan", "rb2", "ed0", "ComboBox1", "edSh", ...).
#include <string>
#include <vector>

#include "platform/comlite/server.h"

namespace mapcontrol {

// The maker of page `index` (0 "Screen", 1 "Paths", 2 "Overlays", 3 "&Underlay").
comlite::ClassEntry::Creator propertyPageCreator(int index);

// The four data folders a volume gives: "<mount>/vexel40/states", ".../data1", ".../data2",
// ".../data3".
std::vector<std::string> dataFoldersOn(const std::string& mount);

// The contrast after a step of the spin button: 5 up (at most 100) or down (at least 0); a text
// that is no number counts as 0.
int steppedContrast(const std::string& text, bool up);

}  // namespace mapcontrol
