#include "editor/TamsioEditor.h"

void TamsioEditor::startAutomaticUpdateCheck() {}

void TamsioEditor::checkForUpdatesRequested() {}
