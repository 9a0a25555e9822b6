#pragma once

class QWidget;

// The focus walk of the forms and panels: an owner's controls in form order
// (its direct children in the order they were added); a control takes the
// focus itself or, a group such as a switch, through its first part that
// takes it (the checked case first).
namespace form {

// The control the walk reaches first from owner itself: its first control
// that takes the focus (forward) or its last (back); null when none does.
QWidget *edgeControl(QWidget *owner, bool forward);

// Moves the focus to the next (or previous) control of owner that takes the
// focus, from the control that holds it; while owner itself holds the focus
// (none of its controls has it yet), to edgeControl. Stops at the last and
// the first control instead of starting over; false when nothing moved, also
// when the focus lies outside owner.
bool moveFocus(QWidget *owner, bool forward);

} // namespace form
