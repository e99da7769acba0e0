// Pictures of option panels: the controls a panel shows, laid out the way
// the panel service lays them out, written as a PNG file.
#pragma once

#include <string>
#include <vector>

#include "hostsim/panels/panel_text.h"

namespace hostsim {

// Draws a title bar with `title`, then one row per control, labels right
// aligned before their controls: number fields, three fields for a vector,
// a percentage, a check box for a switch, a row of buttons for a choice, a
// drop-down button for a pop-up choice. Controls hinted side by side share
// a row; an etched line ends a group. A ghosted control is drawn grey and
// empty. Label suffixes after the byte 3 are layout words and not drawn.
// False with `error` naming the file and the reason.
bool writePanelPng(const std::vector<PanelControlView>& controls, const std::string& title,
                   const std::string& path, std::string* error);

}  // namespace hostsim
