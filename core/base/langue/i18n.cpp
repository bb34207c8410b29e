#include "core/base/langue/i18n.h"

namespace i18n {
std::string _(std::string_view texteFrancais) { return std::string(texteFrancais); }
} // namespace i18n
