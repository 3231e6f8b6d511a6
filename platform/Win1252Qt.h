#pragma once
#include <QString>
#include <string>

// Windows-1252 text (module strings, device names, received bytes) as the
// text Qt shows. Lives beside the resource-module loader, the one Qt part of
// this layer, so every window-side folder converts the same way.
QString ToQString(const std::string& str);
