// The system's 8-bit code page for texts and files ("ANSI"): Windows-1252.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to Windows-1252; a character the code page lacks (or a byte that is not UTF-8) becomes "?".
std::string Utf8VersAnsi(std::string_view utf8);
// Windows-1252 to UTF-8; the five unassigned bytes keep their C1 control meaning.
std::string AnsiVersUtf8(std::string_view ansi);
