/*
 * Opens an editor through the test helper and checks that it is a TamsioEditor, is on screen and
 * can write a snapshot.
 */
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"

#include "editor/TamsioEditor.h"

#include <gtest/gtest.h>

TEST (EditorWindow, OpensAsTheProcessorsOwnEditorAndWritesASnapshot)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    testing_support::OpenEditor open;
    EXPECT_NE (dynamic_cast<TamsioEditor*> (&open.editor()), nullptr);
    EXPECT_TRUE (open.editor().isShowing());
    EXPECT_TRUE (open.writeSnapshot ("frame-default-1140x652").existsAsFile());
}
