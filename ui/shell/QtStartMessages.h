#pragma once

// Qt's messages while the application object connects to the display are
// held back: without a display Qt ends with a fatal message and advice to
// reinstall, which helps no one, so the program says one line on standard
// error instead and exits with status 1, having written nothing.
void HoldQtStartMessages();
// Passes the held messages on, once the application object exists.
void ReleaseQtStartMessages();
