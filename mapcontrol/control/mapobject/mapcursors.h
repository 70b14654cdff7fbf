#pragma once
// The map object's cursors and its corner picture, drawn in code, and the screen's numbered cursor
// list that the map object sets its cursor from: 0 the system arrow, -3 the cross, -11 the
// hourglass, 1 and 9 the map cursors (9 the default cursor of the zoom mode), 10 to 17 the
// edge-pan arrows (10 north-west, 11 north, 12 north-east, 13 east, 14 south-east, 15 south,
// 16 south-west, 17 west) and 2 the host's own cursor, given as a handle.
#include <QCursor>

#include <cstdint>
#include <optional>

#include "platform/draw/gdibitmap.h"

namespace mapcontrol {

// The cursor of a number; the system arrow for a number without one.
QCursor screenCursor(int number);
// Puts a cursor into the list (the map object loads 1, 9 and 10 to 17 at construction).
void setScreenCursor(int number, const QCursor& cursor);
bool hasScreenCursor(int number);

// Host cursors travel as handles: a cursor registered here gets a handle (never 0, never given
// twice) that the host may pass back, for example to the `Custom` property. Whoever registers a
// cursor owns its handle: it gives the handle another cursor or releases it, so that the table
// does not grow with every cursor written.
intptr_t registerCursorHandle(const QCursor& cursor);
// The owner's one handle (`owned`, 0 before the first call) given `cursor`: registered at the
// first call, the same handle with the new cursor afterwards.
intptr_t holdCursorHandle(intptr_t& owned, const QCursor& cursor);
void releaseCursorHandle(intptr_t handle);
std::optional<QCursor> cursorOfHandle(intptr_t handle);
size_t cursorHandleCount();

// The pictures of the numbered cursors (1, 9, 10 to 17): 32 by 32 with transparent surroundings.
QCursor mapCursorPicture(int number);
// The 16 by 16 corner picture of the design-mode placeholder.
const platform::Bitmap& cornerPicture();

}  // namespace mapcontrol
