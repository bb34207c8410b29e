// Fuzz target: the string-search engine loading an object with every property kind from any text.
#include "tests/core/xml_objets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
    try {
        xmltest::TObjetTest o(CreateSpeed);
        o.SetDataXML("OBJET", texte);
        (void)o.GetDataXML("OBJET");
    } catch (const std::exception&) {
    }
    try {
        xmltest::TNoms n(CreateSpeed);
        n.SetDataXML("N", texte);
    } catch (const std::exception&) {
    }
    return 0;
}
