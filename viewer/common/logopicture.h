#pragma once
// The maker's logo that the viewer's KML shows in a corner of Google Earth: a small picture drawn
// here (a globe with a track and a pin), encoded as PNG. Same bytes on every run.
#include <QByteArray>

namespace viewer {

QByteArray LogoPng();

}  // namespace viewer
