#pragma once
// The tool bar's button pictures, drawn in code on button-face silver (16 by 16).
#include <string>

#include "platform/draw/gdibitmap.h"

namespace mapcontrol {

// By the button's name ("Asp1" zoom in, "altsp2" zoom out, "altsp3" last view, "Altsp4" the USA,
// "spdbtn3" North America, "AltspG" grid, "altsp7" street, "altsp6" place, "sp5" area code,
// "altsp8" ZIP code, "Altsp9" longitude/latitude, "AltspPr" print, "Altspx" route, "spdhelp"
// about); an empty silver square for another name.
platform::Bitmap toolbarGlyph(const std::string& name);

}  // namespace mapcontrol
