#include "core/base/xml/conversionpourxml.h"

#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/textexml.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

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

    // Element i is read from the first "<" + ATag + i (also the start of a longer name, as a plain
    // search would find it) to the end of the first "</" + ATag + i + ">" after it. Both are found
    // for all elements in one pass over the text, so that a long or damaged list reads in linear time.
    std::unordered_map<std::string, size_t> debuts;
    std::unordered_map<std::string, std::vector<size_t>> fins;
    const std::string ouvrante = "<" + ATag;
    const std::string fermante = "</" + ATag;
    auto chiffres = [&](size_t p) {
        size_t f = p;
        while (f < Value.size() && f - p < 12 && Value[f] >= '0' && Value[f] <= '9')
            ++f;
        return Value.substr(p, f - p);
    };
    for (size_t p = Value.find(ouvrante); p != std::string_view::npos; p = Value.find(ouvrante, p + 1)) {
        std::string_view d = chiffres(p + ouvrante.size());
        for (size_t l = 1; l <= d.size(); ++l)
            debuts.try_emplace(std::string(d.substr(0, l)), p);
    }
    for (size_t p = Value.find(fermante); p != std::string_view::npos; p = Value.find(fermante, p + 1)) {
        std::string_view d = chiffres(p + fermante.size());
        size_t apres = p + fermante.size() + d.size();
        if (!d.empty() && apres < Value.size() && Value[apres] == '>') fins[std::string(d)].push_back(p);
    }
    for (int64_t k = 0; k < n; ++k) {
        std::string numero = std::to_string(k);
        std::string_view element;
        auto d = debuts.find(numero);
        if (d != debuts.end()) {
            auto f = fins.find(numero);
            if (f != fins.end()) {
                auto it = std::lower_bound(f->second.begin(), f->second.end(), d->second);
                if (it != f->second.end())
                    element = Value.substr(d->second, *it + fermante.size() + numero.size() + 1 - d->second);
            }
        }
        NouvelElement(ATag + numero, element);
    }
}
