/*
 * Converts between colour references and QColor by their 8-bit channels, without alpha.
 */
#include "platform/draw/gdicolor.h"

#include <QColor>

namespace platform {

ColorRef ColorRef::fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

QColor ColorRef::toQColor() const { return QColor(red(), green(), blue()); }

}  // namespace platform
