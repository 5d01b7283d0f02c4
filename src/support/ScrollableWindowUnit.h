#pragma once
// Windows that fit small screens: the window's content moves into a scroll area, so the window can be made
// smaller than its content, and it opens no larger than the screen.

class QWidget;

// Moves window's layout and controls into a scroll area filling the window; the window opens at its content's
// size, kept inside the available screen. Does nothing for a window without a layout.
void MakeWindowScrollable(QWidget* window);
