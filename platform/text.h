#pragma once

#include <QString>

#include <string>

// UTF-8 bytes to a control's text; text that is not valid UTF-8 is read as Windows-1252.
QString ToQString(const std::string& bytes);
// The character a byte of Windows-1252 text stands for.
char16_t FromWindows1252(unsigned char byte);
// A control's text back to bytes (UTF-8).
std::string FromQString(const QString& text);
