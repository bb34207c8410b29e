// A list of document elements as one text: numbered child elements under the list's tag.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TConversionpourXML {
public:
    // «<ATag Nb="n">», then the text of each element i (tag ATag + i) followed by CR LF, then «</ATag>».
    // TexteElement(i, tag) gives element i's XML under that tag.
    static std::string
    From_InterfaceList(size_t Nb, const std::function<std::string(size_t, const std::string&)>& TexteElement,
                       const std::string& ATag);
    // Reads the count in the first double quotes of Value; nothing when blank. Vider empties the list
    // (when aClear); NouvelElement(tag, texte) makes a new element with the class's constructor, lets it
    // read itself from texte under that tag (SetDataXML) and appends it; texte is the part of Value
    // where the element's own search finds it, empty when the element is missing.
    static void
    To_InterfaceList(const std::function<void()>& Vider,
                     const std::function<void(const std::string&, std::string_view)>& NouvelElement,
                     const std::string& ATag, std::string_view Value, bool aClear);

    // The same over a container of counted pointers (or pointers) to objects with GetDataXML.
    template <class Liste> static std::string From_InterfaceList(const Liste& Data, const std::string& ATag) {
        return From_InterfaceList(
            Data.size(), [&](size_t k, const std::string& tag) { return Data[k]->GetDataXML(tag); }, ATag);
    }
    // G() makes a new element (held as the container's value type) that has SetDataXML.
    template <class Liste, class Fabrique>
    static void To_InterfaceList(Liste& Data, Fabrique G, const std::string& ATag, std::string_view Value,
                                 bool aClear) {
        To_InterfaceList([&] { Data.clear(); },
                         [&](const std::string& tag, std::string_view texte) {
                             auto e = G();
                             e->SetDataXML(tag, texte);
                             Data.push_back(std::move(e));
                         },
                         ATag, Value, aClear);
    }
};
