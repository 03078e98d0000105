#pragma once

class QWidget;

// Switches every control of `form` off (enable false) or on (enable true):
// its buttons, labels, panels and everything inside them, lists, panes,
// combo boxes, check boxes, the toolbar as one control (its buttons keep
// their own states) and every menu title and item of its menu bar,
// separators included. Other windows (a progress dialog owned by the form)
// are left alone.
//
// Locking remembers the control that has the focus in the one slot of the
// program; unlocking gives the focus back to it when it can take it.
// Always returns true: a control that cannot be changed is skipped.
bool LockForm(QWidget *form, bool enable);
