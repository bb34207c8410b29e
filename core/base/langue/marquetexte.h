// Marks a French text for the catalogues where it is translated later, by the code that shows it or
// by the windows' translation pass (tables, helpers' arguments, widgets' texts).
#pragma once

constexpr const char* N_(const char* texteFrancais) { return texteFrancais; }
