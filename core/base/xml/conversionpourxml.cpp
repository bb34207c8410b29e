#include "core/base/xml/conversionpourxml.h"

#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/textexml.h"

#include <charconv>

std::string TConversionpourXML::From_InterfaceList(
    size_t Nb, const std::function<std::string(size_t, const std::string&)>& TexteElement,
    const std::string& ATag) {
    std::string s = "<" + ATag + " Nb=\"" + std::to_string(Nb) + "\">";
    for (size_t k = 0; k < Nb; ++k) {
        s += TexteElement(k, ATag + std::to_string(k));
        s += "\r\n";
    }
    s += "</" + ATag + ">";
    return s;
}

void TConversionpourXML::To_InterfaceList(
    const std::function<void()>& Vider,
    const std::function<void(const std::string&, std::string_view)>& NouvelElement, const std::string& ATag,
    std::string_view Value, bool aClear) {
    size_t q1 = Value.find('"');
    size_t q2 = q1 == std::string_view::npos ? q1 : Value.find('"', q1 + 1);
    std::string_view texteNb;
    if (q1 != std::string_view::npos)
        texteNb = Value.substr(q1 + 1, q2 == std::string_view::npos ? q2 : q2 - q1 - 1);
    texteNb = textexml::Trim(texteNb);
    if (texteNb.empty()) return;
    int64_t n = 0;
    auto r = std::from_chars(texteNb.data(), texteNb.data() + texteNb.size(), n);
    if (r.ec != std::errc() || r.ptr != texteNb.data() + texteNb.size() || n < 0) n = 0;
    // Every element takes more than one character of the text: a bigger count is a damaged text.
    if (static_cast<uint64_t>(n) > Value.size())
        throw EErreurXML(i18n::_("Liste d'éléments endommagée : nombre d'éléments annoncé trop grand (") +
                         std::string(texteNb) + ")");
    if (aClear) Vider();
    for (int64_t k = 0; k < n; ++k)
        NouvelElement(ATag + std::to_string(k), Value);
}
