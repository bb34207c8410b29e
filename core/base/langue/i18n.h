// Translation of user texts: the French text is the message id.
#pragma once

#include <string>
#include <string_view>

namespace i18n {
// The current language's text for a French text (the French text itself when untranslated).
std::string _(std::string_view texteFrancais);
} // namespace i18n
