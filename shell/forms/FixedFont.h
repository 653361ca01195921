#pragma once
// The one fixed-pitch font of Tarvik's memos and code fields, so columns line up and every page
// is laid out for the same face.

#include <QFont>

// "Courier New" where the desktop has that face or a fixed-pitch one standing in for it, else
// the desktop's fixed-pitch font; once SetFixedPitchFont was called, the font it was given.
QFont FixedPitchFont();
// Replaces the fixed-pitch font for the controls created from here on (GUI thread only), as
// QApplication::setFont does for the proportional one.
void SetFixedPitchFont(const QFont &Font);
// Back to the desktop's fixed-pitch font.
void ResetFixedPitchFont();
