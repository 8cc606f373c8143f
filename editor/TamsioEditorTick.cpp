#include "editor/TamsioEditor.h"

void TamsioEditor::timerCallback()
{
    if (restoreSizeStep())
        return;

    repaint();
}
