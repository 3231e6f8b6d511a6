#pragma once

// Closes every modal window of the application, the innermost first, the
// way its close box would; a dialog that refuses to close (a message box
// without an escape button) is rejected instead. True when one was open.
bool CloseModalWindows();
