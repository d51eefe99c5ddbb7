#pragma once

class QWidget;

namespace screenfit {

// Keeps a box that takes its size only as it is shown (a message box, an input box, the
// font chooser) inside the screen's work area: once it is up it is moved inside, and a box
// other than a message box that is bigger than the area is made to fit (its content scrolls).
// Message boxes wrap their text to the screen's width by themselves; only the place is theirs
// to lose.
void keepInsideWorkArea(QWidget *box);

} // namespace screenfit
