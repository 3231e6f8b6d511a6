#pragma once
#include <QString>

// The folder a file chooser opens in: strLast, the folder the user last
// confirmed in such a chooser, while it exists; else the user's home folder.
// Never the folder the program happened to be started from, nor the hidden
// folder of the settings.
QString FileChooserFolder(const QString& strLast);
