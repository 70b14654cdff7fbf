#pragma once
// Building the companion's dialog templates: one line per control, as the resources list them.
#include <QRect>
#include <QString>

#include "platform/gui/dialogtemplate.h"

namespace companion {

inline platform::DialogTemplate pageTemplate(int resourceId, const char* caption, int width, int height) {
  platform::DialogTemplate t;
  t.resourceId = resourceId;
  t.caption = caption;
  t.fontName = "MS Shell Dlg";
  t.fontPoints = 8;
  t.size = QSize(width, height);
  return t;
}

inline void addControl(platform::DialogTemplate& t, int id, platform::ControlKind kind, const QString& text,
                       uint32_t style, int x, int y, int w, int h) {
  t.controls.push_back(platform::ControlTemplate{id, kind, text, style, QRect(x, y, w, h)});
}

}  // namespace companion
