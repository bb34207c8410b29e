// Fuzz target: the node-tree engine loading an object with every property kind from any text.
#include "core/base/xml/middlexnode.h"
#include "tests/core/xml_objets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
    try {
        TMiddleXNode n;
        n.SetShortTags(true);
        n.SetXML(texte);
        (void)n.XML();
        (void)n.StoredValue();
    } catch (const std::exception&) {
    }
    try {
        xmltest::TObjetTest o;
        o.SetDataXML("OBJET", texte);
        (void)o.GetDataXML("OBJET");
    } catch (const std::exception&) {
    }
    return 0;
}
