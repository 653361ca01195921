#pragma once
// Small shared set-ups of the wizard pages' input controls.

class QLineEdit;

namespace morwen {

// Only digits can be typed (pasting checks the same).
void SetDigitsOnly(QLineEdit *AEdit);
// Enabled the edit shows the window colour, disabled the button face.
void SetButtonFaceWhenDisabled(QLineEdit *AEdit);

} // namespace morwen
