/*
 * Holds one shared cursor, and only real changes reach the installed Apply hook.
 */
#include "platform/screen.h"

namespace {
TScreen screenObject;
}

TScreen* Screen = &screenObject;

void TScreen::setCursor(TCursor cursor) {
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    if (Apply)
        Apply(cursor);
}
