/*
 * Gives the image button a hit test bounded by the layout's hit box, which lives in parent
 * coordinates.
 */
#include "GrellmoorImageButton.h"

GrellmoorImageButton::~GrellmoorImageButton() = default;

bool GrellmoorImageButton::hitTest (int x, int y)
{
    if (hitbox.getWidth() > 0)
        return hitbox.contains (x + getX(), y + getY());
    return getLocalBounds().contains (x, y);
}
